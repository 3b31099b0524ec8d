/*
 * Checks that LocalDateTime refuses impossible dates and times and keeps microseconds through
 * formatting and arithmetic, and that casefold applies full case folding.
 */
#include "common/casefold.h"
#include "common/local_datetime.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

TEST(LocalDateTime, RejectsImpossibleDatesAndKeepsMicroseconds) {
    EXPECT_FALSE(LocalDateTime::from_parts(2024, 2, 30));
    // 2023 is not a leap year, so February 29 fails there, while the next line accepts it for
    // 2024.
    EXPECT_FALSE(LocalDateTime::from_parts(2023, 2, 29));
    EXPECT_TRUE(LocalDateTime::from_parts(2024, 2, 29));
    EXPECT_FALSE(LocalDateTime::from_parts(2024, 13, 1));
    EXPECT_FALSE(LocalDateTime::from_parts(2024, 1, 1, 24));
    auto value = LocalDateTime::from_parts(1969, 12, 31, 23, 59, 58, 123456);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->iso_format(), "1969-12-31T23:59:58.123456");
    EXPECT_EQ(value->file_stamp_us(), "19691231_235958_123456");
    // Adding 2 s to 23:59:58 rolls over the day, month and year into 1970, and the .123456
    // fraction is kept.
    EXPECT_EQ((*value + std::chrono::seconds(2)).iso_format(), "1970-01-01T00:00:00.123456");
}

TEST(Casefold, FoldsFullyIncludingSharpS) {
    EXPECT_EQ(casefold(QString::fromUtf8("Straße")), "strasse");
    EXPECT_EQ(casefold(QString::fromUtf8("ÄÖÅ")), QString::fromUtf8("äöå"));
    EXPECT_TRUE(casefold_equal(QString::fromUtf8("STRASSE"), QString::fromUtf8("straße")));
}

}  // namespace
}  // namespace arkistomo
