#include "catalogue/capture_dates.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <chrono>

#include "common/utf8.h"

namespace arkistomo {
namespace {

// White space as metadata writers mean it: Unicode white space and the
// ASCII information separators U+001C to U+001F, which trimming elsewhere
// (and the writers' own tools) count as white space too.
bool is_white_space(QChar c) { return c.isSpace() || (c.unicode() >= 0x1C && c.unicode() <= 0x1F); }

QString trim_white_space(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_white_space(text.at(begin))) ++begin;
    while (end > begin && is_white_space(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

// Qt's regular expressions match nothing in text with an unpaired surrogate
// (possible in Windows file names), so such a unit becomes U+FFFD: it was
// no digit or separator either way.
QString with_paired_surrogates(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// --- ISO 8601 ---------------------------------------------------------------

// A calendar date in extended or basic form, optionally one separator
// character of any kind and a time (hours, hours and minutes, or with
// seconds and a fraction; the time's own ":" used throughout or not at all),
// optionally a UTC offset in the same shape. An offset is allowed only after
// a time.
const QRegularExpression& iso_pattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(
            R"((?<y>\d{4})(?|-(?<mo>\d{2})-(?<d>\d{2})|(?<mo>\d{2})(?<d>\d{2})))"
            R"((?:.(?<h>\d{2})(?:(?<ts>:?)(?<mi>\d{2})(?:\k<ts>(?<s>\d{2})(?:[.,](?<f>\d+))?)?)?)"
            R"((?:[+-](?<oh>\d{2})(?:(?<os>:?)(?<om>\d{2})(?:\k<os>(?<osec>\d{2})(?:[.,]\d+)?)?)?)?)?)")),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

int group_int(const QRegularExpressionMatch& m, const char* name) {
    return m.captured(QLatin1String(name)).toInt();  // absent gives 0
}

// Digits of a fraction of a second to microseconds; digits past the sixth
// are cut off.
int fraction_to_us(const QString& digits) {
    return digits.left(6).leftJustified(6, QLatin1Char('0')).toInt();
}

// An offset must stay below one day, as any real UTC offset does.
bool offset_valid(const QRegularExpressionMatch& m) {
    const int seconds = group_int(m, "oh") * 3600 + group_int(m, "om") * 60 + group_int(m, "osec");
    return seconds < 24 * 3600;
}

std::optional<LocalDateTime> parse_iso(const QString& text) {
    const QRegularExpressionMatch m = iso_pattern().match(text);
    if (!m.hasMatch() || !offset_valid(m)) return std::nullopt;
    return LocalDateTime::from_parts(group_int(m, "y"), group_int(m, "mo"), group_int(m, "d"),
                                     group_int(m, "h"), group_int(m, "mi"), group_int(m, "s"),
                                     fraction_to_us(m.captured(QStringLiteral("f"))));
}

// --- Fixed forms ------------------------------------------------------------

// Value of a run of decimal digits of any script: the forms and the file-name
// pattern match Unicode digits, as "\\d" does in most regex engines' text mode.
int digits_value(QStringView digits) {
    int value = 0;
    for (char32_t c : digits.toUcs4()) value = value * 10 + QChar::digitValue(c);
    return value;
}

// The EXIF form first, then the other forms that cameras and programs write.
// Year four digits, the other fields one or two; the space of a form stands
// for any run of white space.
const std::array<QRegularExpression, 5>& fixed_forms() {
    const auto form = [](const char* pattern) {
        return QRegularExpression(
            QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::UseUnicodePropertiesOption);
    };
    static const std::array<QRegularExpression, 5> forms = {
        form(R"((\d{4}):(\d{1,2}):(\d{1,2})[\s\x{1C}-\x{1F}]+(\d{1,2}):(\d{1,2}):(\d{1,2}))"),
        form(R"((\d{4})-(\d{1,2})-(\d{1,2})[\s\x{1C}-\x{1F}]+(\d{1,2}):(\d{1,2}):(\d{1,2}))"),
        form(R"((\d{4})-(\d{1,2})-(\d{1,2})T(\d{1,2}):(\d{1,2}):(\d{1,2}))"),
        form(R"((\d{4}):(\d{1,2}):(\d{1,2}))"),
        form(R"((\d{4})-(\d{1,2})-(\d{1,2}))"),
    };
    return forms;
}

std::optional<LocalDateTime> parse_fixed_forms(const QString& head) {
    for (const QRegularExpression& form : fixed_forms()) {
        const QRegularExpressionMatch m = form.match(head);
        if (!m.hasMatch()) continue;
        const auto part = [&m](int n) { return digits_value(m.capturedView(n)); };  // absent: 0
        if (auto value = LocalDateTime::from_parts(part(1), part(2), part(3), part(4), part(5),
                                                   part(6)))
            return value;
    }
    return std::nullopt;
}

// The first 19 characters, counted in code points as a reader would: a
// character outside the Basic Multilingual Plane counts once.
QString first_characters(const QString& text, qsizetype count) {
    qsizetype units = 0;
    for (qsizetype seen = 0; units < text.size() && seen < count; ++seen)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                  text.at(units + 1).isLowSurrogate())
                     ? 2
                     : 1;
    return text.left(units);
}

// The name without its last extension. A leading dot alone does not start
// an extension (".hidden" stays whole), nor does a trailing one ("name.").
QString base_name(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 && dot < name.size() - 1) ? name.left(dot) : name;
}

}  // namespace

std::optional<LocalDateTime> parse_datetime(const QString& value) {
    // Trim before removing NULs: white space in front of a NUL stays.
    QString text = with_paired_surrogates(trim_white_space(value));
    text.remove(QChar(u'\0'));
    if (text.endsWith(QLatin1Char('Z'))) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    if (auto value_iso = parse_iso(text)) return value_iso;
    return parse_fixed_forms(first_characters(text, 19));
}

std::optional<LocalDateTime> parse_datetime(const QByteArray& value) {
    return parse_datetime(decode_utf8_dropping_invalid(value));
}

QString string_value(const QString& value) { return trim_white_space(value); }

const QString FILENAME_DATE_PATTERN = QStringLiteral(
    R"((?<!\d)(?P<year>19\d{2}|20\d{2})[-_. ]?(?P<month>0[1-9]|1[0-2])[-_. ]?)"
    R"((?P<day>0[1-9]|[12]\d|3[01]))"
    R"((?:[T _.-]?(?P<hour>[01]\d|2[0-3])[:_. -]?(?P<minute>[0-5]\d)(?:[:_. -]?(?P<second>[0-5]\d))?)?)");

std::optional<LocalDateTime> get_filename_datetime(const QString& path) {
    static const QRegularExpression pattern(FILENAME_DATE_PATTERN,
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = pattern.match(with_paired_surrogates(base_name(path)));
    if (!m.hasMatch()) return std::nullopt;
    const auto part = [&m](QStringView name) { return digits_value(m.capturedView(name)); };
    return LocalDateTime::from_parts(part(u"year"), part(u"month"), part(u"day"), part(u"hour"),
                                     part(u"minute"), part(u"second"));  // absent parts give 0
}

bool is_suspicious_date(const std::optional<LocalDateTime>& value, LocalDateTime now) {
    if (!value) return false;
    return value->year() < 1980 || *value > now + std::chrono::days(366);
}

QString string_value(const QByteArray& value) {
    return trim_white_space(decode_utf8_dropping_invalid(value));
}

}  // namespace arkistomo
