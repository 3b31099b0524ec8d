/*
 * Checks check_manual_date, which takes a year text, a month and a day together with the current
 * year and returns a ManualDateCheck. Each bad entry must give its own warning and no date. Good
 * entries give midnight with the precision of the finest part chosen. date_part_number turns the
 * combo texts into the month and day numbers used here.
 */
#include "catalogue/manual_date.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

// Passed as the current year, so the upper bound is kThisYear + 1. That is why " 2027 " is
// accepted below and "2028" is refused.
constexpr int kThisYear = 2026;

// The warnings are compared as exact strings, so each must match the text check_manual_date
// returns character for character.
const QString kNotFourDigits = QString::fromUtf8("Anna vuosi nelinumeroisena.");
const QString kOutOfRange = QString::fromUtf8("Vuoden pitää olla välillä 1800 ja ensi vuosi.");
const QString kDayWithoutMonth = QString::fromUtf8("Valitse kuukausi ennen päivän asettamista.");
const QString kNoSuchDay = QString::fromUtf8("Valittu päivä ei ole mahdollinen tässä kuukaudessa.");

TEST(ManualDate, RefusesEachBadEntryWithItsWarning) {
    struct Case {
        const char* year;
        int month;
        int day;
        QString warning;
    };
    // A year that parses as a number but lies outside 1800 to next year gets kOutOfRange rather
    // than kNotFourDigits; this covers "999", "-2024" and a value too large for an integer. Only
    // text that is not a plain number gets the format warning. Month 0 means no month, so a day
    // without one is refused. 1900 has no 29 February because a century year must divide by 400,
    // unlike 2000 below.
    const Case cases[] = {
        {"abc", 0, 0, kNotFourDigits},
        {"", 0, 0, kNotFourDigits},
        {"20 24", 0, 0, kNotFourDigits},
        {"2024.5", 0, 0, kNotFourDigits},
        {"999", 0, 0, kOutOfRange},
        {"1799", 0, 0, kOutOfRange},
        {"-2024", 0, 0, kOutOfRange},
        {"2028", 0, 0, kOutOfRange},  // next year plus one
        {"99999999999999999999999", 0, 0, kOutOfRange},
        {"2024", 0, 5, kDayWithoutMonth},
        {"2023", 2, 29, kNoSuchDay},
        {"1900", 2, 29, kNoSuchDay},
        {"2024", 4, 31, kNoSuchDay},
        // The year is checked before the day.
        {"abc", 0, 5, kNotFourDigits},
        {"1799", 2, 30, kOutOfRange},
    };
    for (const Case& c : cases) {
        const ManualDateCheck check =
            check_manual_date({QString::fromUtf8(c.year), c.month, c.day}, kThisYear);
        EXPECT_FALSE(check.date) << c.year << " " << c.month << " " << c.day;
        EXPECT_EQ(check.warning, c.warning) << c.year << " " << c.month << " " << c.day;
    }
}

TEST(ManualDate, GivesMidnightWithThePrecisionOfWhatWasChosen) {
    struct Case {
        const char* year;
        int month;
        int day;
        int want_year, want_month, want_day;
        QString precision;
    };
    // Month 0 gives year precision with month 1 and day 1. Day 0 gives month precision with day 1.
    // Surrounding spaces and a leading plus sign are accepted.
    const Case cases[] = {
        {"2024", 2, 29, 2024, 2, 29, PRECISION_DAY},  // leap year
        {"2000", 2, 29, 2000, 2, 29, PRECISION_DAY},
        {"2023", 6, 0, 2023, 6, 1, PRECISION_MONTH},
        {"1800", 0, 0, 1800, 1, 1, PRECISION_YEAR},
        {" 2027 ", 12, 31, 2027, 12, 31, PRECISION_DAY},  // next year, trimmed
        {"+2026", 0, 0, 2026, 1, 1, PRECISION_YEAR},
    };
    for (const Case& c : cases) {
        const ManualDateCheck check =
            check_manual_date({QString::fromUtf8(c.year), c.month, c.day}, kThisYear);
        ASSERT_TRUE(check.date) << c.year << " " << check.warning.toStdString();
        EXPECT_TRUE(check.warning.isEmpty());
        EXPECT_EQ(check.date->date, *LocalDateTime::from_parts(c.want_year, c.want_month, c.want_day))
            << c.year;
        EXPECT_EQ(check.date->precision, c.precision) << c.year;
    }
}

TEST(ManualDate, ReadsTheComboTexts) {
    // UNKNOWN_PART maps to 0, the value that means no month or day in check_manual_date. A leading
    // zero as in "05" is read as decimal 5.
    EXPECT_EQ(date_part_number(UNKNOWN_PART), 0);
    EXPECT_EQ(date_part_number(QStringLiteral("05")), 5);
    EXPECT_EQ(date_part_number(QStringLiteral("31")), 31);
}

}  // namespace
}  // namespace arkistomo
