/*
 * Turns the device text of a file's metadata into a name that can stand as one folder or file name
 * component, and decides which device name a file gets. clean_folder_component is the shared first
 * step: normalize_device_name, device_alias_key and resolve_device_name all clean their input with
 * it, so an alias key and the lookup in resolve_device_name fold a raw text the same way.
 * resolve_device_name tries the user's alias, then the metadata text, then the file name, then the
 * folder's default device, and finally the unknown device. DeviceAliases keeps its keys unique in
 * a vector, so it holds insertion order and each lookup is a linear search.
 */
#include "catalogue/device_names.h"

#include "catalogue/media_discovery.h"
#include "common/casefold.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace arkistomo {

namespace {

// first_characters counts a surrogate pair as one character, so a name of emoji may hold up to 200
// UTF-16 units.
constexpr qsizetype MAX_COMPONENT_LENGTH = 100;  // characters, not UTF-16 units

/// Removes dots and white space from the end. Windows drops both from the
/// end of a name when it creates a folder, so a planned folder "Sony a6700 "
/// would exist on disk as "Sony a6700" and every path through it would miss.
QString strip_trailing_dots_and_spaces(QString text) {
    // Walks back over any mix of dots and white space: "a. . " becomes "a", and "..." becomes "".
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u'.' || text[end - 1].isSpace())) --end;
    text.truncate(end);
    return text;
}

/// The first `count` characters, never cutting a surrogate pair in half.
QString first_characters(const QString& text, qsizetype count) {
    qsizetype index = 0;
    // Steps two units over a whole surrogate pair and one unit otherwise. With count 2, "a😀b"
    // stops at index 3 and gives "a😀". A lone surrogate counts as one character.
    for (qsizetype seen = 0; index < text.size() && seen < count; ++seen)
        index += (text[index].isHighSurrogate() && index + 1 < text.size() &&
                  text[index + 1].isLowSurrogate())
                     ? 2
                     : 1;
    return text.left(index);
}

const QHash<QString, QString>& known_models() {
    // Keys are written as normalize_device_name builds them: upper case, each run of other
    // characters a single space. "Sony ILCE-6700" becomes "SONY ILCE 6700" and maps to "Sony
    // a6700".
    static const QHash<QString, QString> models = {
        {QStringLiteral("SONY ILCE 6700"), QStringLiteral("Sony a6700")},
        {QStringLiteral("ILCE 6700"), QStringLiteral("Sony a6700")},
        {QStringLiteral("SONY DSC RX10M4"), QStringLiteral("Sony RX10 IV")},
        {QStringLiteral("DSC RX10M4"), QStringLiteral("Sony RX10 IV")},
        {QStringLiteral("GOOGLE PIXEL 7 PRO"), QStringLiteral("Google Pixel 7 Pro")},
        {QStringLiteral("PIXEL 7 PRO"), QStringLiteral("Google Pixel 7 Pro")},
    };
    return models;
}

// The base name arrives case-folded, so lower-case literals match any case. "capture" counts only
// at the start.
bool looks_like_screenshot(const QString& base) {
    return base.contains(QStringLiteral("screenshot")) ||
           base.contains(QStringLiteral("screen shot")) ||
           base.startsWith(QStringLiteral("capture"));
}

bool looks_like_whatsapp(const QString& base) {
    // WhatsApp names its files IMG-20240623-WA0001.jpg and the like.
    static const QRegularExpression wa_number(QStringLiteral("(?:^|[-_])wa\\d{3,}(?:$|[-_])"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    return base.contains(QStringLiteral("whatsapp")) || wa_number.match(base).hasMatch();
}

}  // namespace

// Trace of "  Canon:EOS  R5.. ": the colon becomes a space, trimming gives "Canon EOS  R5..",
// stripping gives "Canon EOS  R5", and collapsing gives "Canon EOS R5". A text with nothing left
// gives the fallback.
QString clean_folder_component(const QString& value, const QString& fallback) {
    static const QRegularExpression forbidden(
        QStringLiteral("[<>:\"/\\\\|?*\\x{0}-\\x{1f}]+"));
    static const QRegularExpression white_space(QStringLiteral("\\s+"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    QString text = value;
    text.replace(forbidden, QStringLiteral(" "));
    text = strip_trailing_dots_and_spaces(text.trimmed());
    text.replace(white_space, QStringLiteral(" "));
    // The cut may end the name with a space or a dot again.
    text = strip_trailing_dots_and_spaces(first_characters(text, MAX_COMPONENT_LENGTH));
    return text.isEmpty() ? fallback : text;
}

QString normalize_device_name(const QString& raw) {
    // Only A–Z and 0–9 survive, because the key is upper-cased first. Any other letter, accented
    // ones included, becomes a space.
    static const QRegularExpression not_alphanumeric(QStringLiteral("[^A-Z0-9]+"));
    const QString cleaned = clean_folder_component(raw, QString());
    if (cleaned.isEmpty()) return QString();
    const QString key = cleaned.toUpper().replace(not_alphanumeric, QStringLiteral(" ")).trimmed();
    // A key that is not listed gives back the cleaned text with its own letter case.
    return known_models().value(key, cleaned);
}

DeviceName device_from_filename(const QString& path) {
    const QString base = casefold(name_without_extension(path));
    if (looks_like_screenshot(base)) return {SCREENSHOT_DEVICE, DEVICE_SOURCE_FILENAME};
    if (looks_like_whatsapp(base)) return {WHATSAPP_DEVICE, DEVICE_SOURCE_FILENAME};
    return {};
}

QString device_alias_key(const QString& raw) {
    return casefold(clean_folder_component(raw, QString()));
}

DeviceAliases::DeviceAliases(std::initializer_list<Entry> entries) {
    // Goes through set, so when the list holds a key twice the later name wins and the first place
    // is kept.
    for (const auto& [key, name] : entries) set(key, name);
}

void DeviceAliases::set(const QString& key, const QString& name) {
    // A linear search keeps each key at most once and its first position unchanged.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& entry) { return entry.first == key; });
    if (it != entries_.end())
        it->second = name;
    else
        entries_.emplace_back(key, name);
}

bool DeviceAliases::remove(const QString& key) {
    // erase_if returns how many entries it removed. Since set stores a key at most once, this is 0
    // or 1.
    return std::erase_if(entries_, [&](const Entry& entry) { return entry.first == key; }) > 0;
}

const QString* DeviceAliases::find(const QString& key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& entry) { return entry.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
}

bool DeviceAliases::operator==(const DeviceAliases& other) const {
    // Keys are unique, so equal sizes plus every entry found in the other with the same name means
    // the same set of pairs, whatever the order.
    return size() == other.size() &&
           std::all_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
               const QString* name = other.find(entry.first);
               return name != nullptr && *name == entry.second;
           });
}

DeviceName resolve_device_name(const QString& raw, const QString& path,
                               const QString& default_device, const DeviceAliases& aliases) {
    const QString cleaned = clean_folder_component(raw, QString());
    if (!cleaned.isEmpty()) {
        // casefold(cleaned) is exactly device_alias_key(raw), so a key saved from the same raw
        // text is found.
        const QString* alias = aliases.find(casefold(cleaned));
        // An alias with an empty name is ignored, and the metadata text is used instead.
        if (alias != nullptr && !alias->isEmpty())
            return {clean_folder_component(*alias, UNKNOWN_DEVICE), DEVICE_SOURCE_ALIAS};
        return {normalize_device_name(cleaned), DEVICE_SOURCE_METADATA};
    }
    // The file name is asked only when the metadata gives nothing folder-safe. A screenshot whose
    // metadata names a phone gets the phone.
    if (DeviceName from_name = device_from_filename(path); !from_name.device_name.isEmpty())
        return from_name;
    const QString fallback = clean_folder_component(default_device, QString());
    if (!fallback.isEmpty()) return {fallback, DEVICE_SOURCE_DEFAULT};
    return {UNKNOWN_DEVICE, DEVICE_SOURCE_UNKNOWN};
}

}  // namespace arkistomo
