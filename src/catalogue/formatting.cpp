/*
 * Writes counts, byte sizes and dates as the user sees them. Counts get space-separated groups of
 * three, and sizes get binary units with one comma decimal rounded exactly. A record's date is
 * written only as far as its precision allows: the year, the month and year, or the full time.
 * Reports use year-first forms, and "" stands for no date.
 */
#include "catalogue/formatting.h"

#include <array>

namespace arkistomo {

QString format_number(std::int64_t number) {
    const bool negative = number < 0;
    // Work on the unsigned magnitude so that the smallest value does not overflow.
    std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(number) + 1 : static_cast<std::uint64_t>(number);
    QString digits = QString::number(magnitude);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Puts a space before digit i when the digits left from i are a multiple of three. For
        // "1234567", that is before i = 1 (6 left) and i = 4 (3 left), giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QLatin1Char(' ');
        grouped += digits[i];
    }
    return negative ? QLatin1Char('-') + grouped : grouped;
}

namespace {

// Rounds value / 1024^power to one decimal, ties to even, on the exact
// value: 1280 bytes is exactly 1.25 Kt and becomes "1,2 Kt".
QString one_decimal(std::uint64_t value, int power) {
    // tenths = value * 10 / 1024^power, rounded half to even, in exact integers.
    const unsigned __int128 divisor = static_cast<unsigned __int128>(1) << (10 * power);
    // value * 10 can pass 64 bits, so the division is done in 128 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(value) * 10;
    unsigned __int128 tenths = scaled / divisor;
    const unsigned __int128 remainder = scaled % divisor;
    const unsigned __int128 twice = remainder * 2;
    // Rounds half to even on the exact remainder. For 1280 at power 1: 12800 / 1024 gives tenths
    // 12 with remainder 512, so twice equals the divisor, 12 is even, and the result is "1,2".
    // 1536 divides exactly to 15, giving "1,5".
    if (twice > divisor || (twice == divisor && (tenths % 2) == 1)) ++tenths;
    const auto whole = static_cast<std::uint64_t>(tenths / 10);
    const auto fraction = static_cast<int>(tenths % 10);
    return QString::number(whole) + QLatin1Char(',') + QString::number(fraction);
}

}  // namespace

QString format_bytes(std::int64_t number) {
    static const std::array<QString, 5> units = {
        QStringLiteral("B"), QStringLiteral("Kt"), QStringLiteral("Mt"), QStringLiteral("Gt"),
        QStringLiteral("Tt")};
    // A negative size is written as "0 B".
    const std::uint64_t value = number < 0 ? 0 : static_cast<std::uint64_t>(number);
    int power = 0;
    // The unit is chosen on the exact value, before any rounding.
    while (power < 4 && (value >> (10 * power)) >= 1024) ++power;
    if (power == 0) return QString::number(value) + QStringLiteral(" B");
    return one_decimal(value, power) + QLatin1Char(' ') + units[power];
}

QString format_date(const std::optional<LocalDateTime>& value) {
    // Fields are zero-padded, with the year to four digits: "05.06.2024 09:07".
    if (!value) return QStringLiteral("—");
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(value->day(), 2, 10, QLatin1Char('0'))
        .arg(value->month(), 2, 10, QLatin1Char('0'))
        .arg(value->year(), 4, 10, QLatin1Char('0'))
        .arg(value->hour(), 2, 10, QLatin1Char('0'))
        .arg(value->minute(), 2, 10, QLatin1Char('0'));
}

QString format_record_date(const MediaRecord& record) {
    const auto& date = record.capture_date;
    if (!date) return QStringLiteral("—");
    // A year-precision date shows only "2024", and a month-precision date shows "06/2024". Any
    // other precision gets the full date and time.
    if (record.date_precision == PRECISION_YEAR) return QString::number(date->year());
    if (record.date_precision == PRECISION_MONTH)
        return QStringLiteral("%1/%2")
            .arg(date->month(), 2, 10, QLatin1Char('0'))
            .arg(date->year(), 4, 10, QLatin1Char('0'));
    return format_date(date);
}

QString report_record_date(const MediaRecord& record) {
    const auto& date = record.capture_date;
    if (!date) return QString();
    const QString year = QStringLiteral("%1").arg(date->year(), 4, 10, QLatin1Char('0'));
    if (record.date_precision == PRECISION_YEAR) return year;
    const QString month = QStringLiteral("%1").arg(date->month(), 2, 10, QLatin1Char('0'));
    if (record.date_precision == PRECISION_MONTH) return year + QLatin1Char('-') + month;
    // The full case takes the date's iso_seconds text with its "T" replaced by a space.
    return QString::fromStdString(date->iso_seconds()).replace(QLatin1Char('T'), QLatin1Char(' '));
}

}  // namespace arkistomo
