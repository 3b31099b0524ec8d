/*
 * Validates a typed year with a chosen month and day, giving either a ManualDate with its
 * precision or the Finnish warning of the first check that fails; date_part_number turns combo box
 * texts into those month and day numbers.
 */
#include "catalogue/manual_date.h"

#include <QRegularExpression>

#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

ManualDateCheck refuse(const char* text) { return {std::nullopt, QString::fromUtf8(text)}; }

}  // namespace

ManualDateCheck check_manual_date(const ManualDateEntry& entry, int current_year) {
    const QString year_text = entry.year_text.trimmed();
    static const QRegularExpression whole_number(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole_number.match(year_text).hasMatch()) return refuse("Anna vuosi nelinumeroisena.");
    // A whole number too long for any integer is still a whole number, just
    // far outside the years that make sense.
    bool fits = false;
    const qlonglong year = year_text.toLongLong(&fits);
    // Both ends are inclusive: with current_year 2024, years 1800 to 2025 pass.
    if (!fits || year < 1800 || year > current_year + 1)
        return refuse("Vuoden pitää olla välillä 1800 ja ensi vuosi.");
    if (entry.day != 0 && entry.month == 0)
        return refuse("Valitse kuukausi ennen päivän asettamista.");

    // Precision follows the finest part given, and absent parts become 1, so month 2 and day 0 in
    // 2023 gives 1 February with month precision.
    const QString precision = entry.day != 0     ? PRECISION_DAY
                              : entry.month != 0 ? PRECISION_MONTH
                                                 : PRECISION_YEAR;
    const auto date = LocalDateTime::from_parts(static_cast<int>(year),
                                                entry.month != 0 ? entry.month : 1,
                                                entry.day != 0 ? entry.day : 1);
    if (!date) return refuse("Valittu päivä ei ole mahdollinen tässä kuukaudessa.");
    return {ManualDate{*date, precision}, QString()};
}

int date_part_number(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    // Any text that is not a whole number, such as "Ei tiedossa", maps to 0.
    return ok ? number : 0;
}

}  // namespace arkistomo
