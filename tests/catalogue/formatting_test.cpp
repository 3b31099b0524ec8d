/*
 * Checks the exact text the catalogue shows and reports: numbers grouped by spaces, byte sizes in
 * binary units with a decimal comma, dates as day.month.year hour:minute, record dates shaped by
 * their precision, and the defaults of a new MediaRecord.
 */
#include "catalogue/formatting.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

TEST(FormatNumber, GroupsDigitsInThrees) {
    // INT64_MIN has no positive counterpart in int64, so this case checks the sign and the
    // grouping at the very end of the range.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}, {-1234, "-1 234"},
        {-999, "-999"}, {INT64_MIN, "-9 223 372 036 854 775 808"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(format_number(number), QString::fromUtf8(text)) << number;
}

TEST(FormatBytes, ChoosesUnitBeforeRoundingAndRoundsTiesToEven) {
    const std::int64_t tib = 1LL << 40;
    // Negative sizes show as 0 B. The unit is picked from the unrounded value: 1048575 / 1024 ≈
    // 1023.999 stays in Kt and only then rounds to 1024,0. 1280 / 1024 = 1.25 is a tie and goes to
    // the even 1,2. Tt is the largest unit, so 5 × 1024 TiB reads 5120,0 Tt.
    const std::pair<std::int64_t, const char*> cases[] = {
        {-5, "0 B"},          {0, "0 B"},           {1023, "1023 B"},
        {1024, "1,0 Kt"},     {1280, "1,2 Kt"},     {1536, "1,5 Kt"},
        {1331, "1,3 Kt"},     {1408, "1,4 Kt"},  // 1.375 rounds up to 1.4
        {1048575, "1024,0 Kt"}, {1073741824, "1,0 Gt"}, {5 * 1024 * tib, "5120,0 Tt"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(format_bytes(number), QString::fromUtf8(text)) << number;
}

TEST(FormatDate, WritesDayMonthYearHourMinute) {
    EXPECT_EQ(format_date(LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55)), "23.06.2024 14:28");
    EXPECT_EQ(format_date(std::nullopt), QString::fromUtf8("—"));
}

TEST(RecordDates, FollowThePrecision) {
    MediaRecord record{"/a.jpg", MEDIA_IMAGE, LocalDateTime::from_parts(2024, 6, 1), DATE_SOURCE_MANUAL, ""};
    struct Case { QString precision; const char* shown; const char* reported; };
    const Case cases[] = {{PRECISION_MONTH, "06/2024", "2024-06"},
                          {PRECISION_YEAR, "2024", "2024"},
                          {PRECISION_DAY, "01.06.2024 00:00", "2024-06-01 00:00:00"}};
    for (const auto& c : cases) {
        record.date_precision = c.precision;
        EXPECT_EQ(format_record_date(record), QString::fromUtf8(c.shown));
        EXPECT_EQ(report_record_date(record), QString::fromUtf8(c.reported));
    }
    record.capture_date.reset();
    // With no capture date, every precision shows a dash and reports an empty string.
    for (const auto& precision : {PRECISION_DAY, PRECISION_MONTH, PRECISION_YEAR, PRECISION_UNKNOWN}) {
        record.date_precision = precision;
        EXPECT_EQ(format_record_date(record), QString::fromUtf8("—"));
        EXPECT_EQ(report_record_date(record), "");
    }
}

TEST(MediaRecordDefaults, NewRecordHasUnknownDeviceAndNoIssues) {
    // Only five values are given, so every field checked below comes from the record's defaults.
    MediaRecord record{"/a.jpg", MEDIA_IMAGE, std::nullopt, DATE_SOURCE_MISSING, ""};
    EXPECT_EQ(record.device_name, QString::fromUtf8("Tuntematon laite"));
    EXPECT_EQ(record.device_source, "Tuntematon");
    EXPECT_EQ(record.date_precision, "day");
    EXPECT_TRUE(record.issues.isEmpty());
    EXPECT_EQ(record.size_bytes, 0);
    EXPECT_FALSE(record.excluded_from_run);
    EXPECT_FALSE(record.device_known());
}

}  // namespace
}  // namespace arkistomo
