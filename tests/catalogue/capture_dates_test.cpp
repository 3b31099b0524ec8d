#include "catalogue/capture_dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arkistomo {
namespace {

// "" means the text gives no date.
struct DateCase {
    std::string text;
    std::string expected;  ///< LocalDateTime::iso_format()
};

std::string parsed(const QString& text) {
    const auto value = parse_datetime(text);
    return value ? value->iso_format() : std::string();
}

std::string from_name_q(const QString& path) {
    const auto value = get_filename_datetime(path);
    return value ? value->iso_format() : std::string();
}

std::string parsed_bytes(const QByteArray& bytes) {
    const auto value = parse_datetime(bytes);
    return value ? value->iso_format() : std::string();
}

QString text_of(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

TEST(ParseDatetime, ReadsEveryForm) {
    const std::vector<DateCase> cases = {
        // The EXIF form and its relatives, one or two digit fields.
        {"2024:06:23 14:28:55", "2024-06-23T14:28:55"},
        {"2024:6:3 4:8:5", "2024-06-03T04:08:05"},
        {"2024:6:3 \t 4:8:5", "2024-06-03T04:08:05"},
        // A run of white space can push the seconds past the 19 characters.
        {"2024:06:23    14:28:55", ""},
        {"2024-06-23 14:28:55", "2024-06-23T14:28:55"},
        {"2024-6-23T14:28:55", "2024-06-23T14:28:55"},
        {"2024-6-23t14:28:55", "2024-06-23T14:28:55"},
        {"2024:06:23", "2024-06-23T00:00:00"},
        {"2024-6-3", "2024-06-03T00:00:00"},
        // Only the first 19 characters count once the ISO reading fails.
        {"2024-06-23 14:28:55 kesäpäivä", "2024-06-23T14:28:55"},
        {"2024:06:23 14:28:55.123", "2024-06-23T14:28:55"},
        {"2024:06:23 14:28:55+03:00", "2024-06-23T14:28:55"},
        {"  2024:06:23 14:28:55\n", "2024-06-23T14:28:55"},
        // The ASCII information separators count as white space.
        {"\x1c"
         "2024:06:23 14:28:55\x1f",
         "2024-06-23T14:28:55"},
        {"\x1d"
         "2024-06-23T14:28:55Z\x1e",
         "2024-06-23T14:28:55"},
        {"2024:06:23\x1f"
         "14:28:55",
         "2024-06-23T14:28:55"},
        // ISO 8601, extended and basic, fraction kept, offset dropped.
        {"2024-06-23", "2024-06-23T00:00:00"},
        {"20240623", "2024-06-23T00:00:00"},
        {"2024-06-23T14", "2024-06-23T14:00:00"},
        {"2024-06-23T14:28", "2024-06-23T14:28:00"},
        {"2024-06-23T1428", "2024-06-23T14:28:00"},
        {"20240623T142855", "2024-06-23T14:28:55"},
        {"2024-06-23 14:28:55.5", "2024-06-23T14:28:55.500000"},
        {"2024-06-23T14:28:55,25", "2024-06-23T14:28:55.250000"},
        {"2024-06-23T14:28:55.1234569", "2024-06-23T14:28:55.123456"},
        {"2024-06-23T14:28:55.000000Z", "2024-06-23T14:28:55"},
        {"2024-06-23T14:28:55Z", "2024-06-23T14:28:55"},
        {"2024-06-23T14:28:55+03:00", "2024-06-23T14:28:55"},
        {"2024-06-23T23:30:00-0930", "2024-06-23T23:30:00"},
        {"2024-06-23T14:28:55+03", "2024-06-23T14:28:55"},
        {"2024-06-23T14:28:55.5+05:30:15.25", "2024-06-23T14:28:55.500000"},
        {"2024-06-23x14:28:55", "2024-06-23T14:28:55"},
        // Not dates.
        {"", ""},
        {"   ", ""},
        {"0000:00:00 00:00:00", ""},
        {"2024", ""},
        {"42", ""},
        {"2024-02-30", ""},
        {"2023:02:29 10:00:00", ""},
        {"2024:06:23 24:00:00", ""},
        {"2024:06:23 14:60:00", ""},
        {"2024:06:23 14:28:61", ""},
        {"2024:13:01", ""},
        {"2024:06:23 kello 14", ""},
        {"2024-06-23T14:2855", ""},  // separator used for minutes but not seconds
        // A broken ISO text can still start with a form's 19 characters.
        {"2024-06-23T14:28:55+24:00", "2024-06-23T14:28:55"},
        {"2024-06-23T14:28:55.", "2024-06-23T14:28:55"},
        {"2024-06-23T", ""},
        {"2024/06/23", ""},
        {"Z", ""},
        // The forms read digits of any script; ISO 8601 only ASCII ones.
        {"٢٠٢٤:٠٦:٢٣", "2024-06-23T00:00:00"},
        {"２０２４-０６-２３T１４:２８:５５", "2024-06-23T14:28:55"},
        {"２０２４０６２３", ""},
    };
    for (const DateCase& c : cases) EXPECT_EQ(parsed(text_of(c.text)), c.expected) << c.text;
}

TEST(ParseDatetime, BytesAreDecodedWithInvalidBytesDropped) {
    EXPECT_EQ(parsed_bytes(QByteArray("2024:06:23 14:28:55")), "2024-06-23T14:28:55");
    EXPECT_EQ(parsed_bytes(QByteArray("2024:06:23 14:28:55\0", 20)), "2024-06-23T14:28:55");
    EXPECT_EQ(parsed_bytes(QByteArray("2024:06:\xff" "23 14:28:55")), "2024-06-23T14:28:55");
    EXPECT_EQ(parsed_bytes(QByteArray("\xc3" "2024-06-23")), "2024-06-23T00:00:00");
    EXPECT_EQ(parsed_bytes(QByteArray()), "");
    EXPECT_EQ(parsed_bytes(QByteArray("\xff\xfe")), "");
}

TEST(ParseDatetime, NulCharactersGoAfterTrimming) {
    const QChar nul(u'\0');
    EXPECT_EQ(parsed(QStringLiteral("2024:06:23 14:28:55") + nul), "2024-06-23T14:28:55");
    EXPECT_EQ(parsed(QStringLiteral("2024:06:") + nul + QStringLiteral("23")), "2024-06-23T00:00:00");
    // The space stood before a NUL when trimming ran, so it stays and
    // spoils a form that must fill its whole text.
    EXPECT_EQ(parsed(QStringLiteral("2024-06-23 ") + nul), "");
    EXPECT_EQ(parsed(QStringLiteral("2024-06-23") + nul + QStringLiteral(" ")), "2024-06-23T00:00:00");
    // The EXIF form still reads its first 19 characters.
    EXPECT_EQ(parsed(QStringLiteral("2024:06:23 14:28:55 ") + nul), "2024-06-23T14:28:55");
}

TEST(ParseDatetime, CountsTheFirst19CharactersAsCodePoints) {
    // The emoji stands outside the Basic Multilingual Plane (two UTF-16
    // units) and must not push the date out of the 19 characters.
    EXPECT_EQ(parsed(QString::fromUtf8("2024:06:23 14:28:55\xF0\x9F\x93\xB7")),
              "2024-06-23T14:28:55");
    EXPECT_EQ(parsed(QString::fromUtf8("2024-06-23\xF0\x9F\x93\xB7" "14:28:55")),
              "2024-06-23T14:28:55");
}

TEST(ParseDatetime, AnUnpairedSurrogateDoesNotHideTheDate) {
    const QString lone(QChar(0xDC80));
    EXPECT_EQ(parsed(QStringLiteral("2024-06-23") + lone + QStringLiteral("14:28:55")),
              "2024-06-23T14:28:55");
    EXPECT_EQ(parsed(lone + QStringLiteral("2024:06:23")), "");
    EXPECT_EQ(from_name_q(QStringLiteral("IMG_20240623_142855") + lone + QStringLiteral(".jpg")),
              "2024-06-23T14:28:55");
}

TEST(ParseDatetime, LiteralIsUtf8Text) {
    EXPECT_EQ(parse_datetime("2024:06:23 14:28:55"), LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55));
}

TEST(StringValue, TrimsTextAndDropsInvalidBytes) {
    EXPECT_EQ(string_value(QStringLiteral("  Canon \t")), "Canon");
    EXPECT_EQ(string_value(QString()), "");
    EXPECT_EQ(string_value(QStringLiteral("\x1c\x1d Canon\x1e\x1f")), "Canon");
    EXPECT_EQ(string_value(QByteArray("\x1f"
                                      "Canon")),
              "Canon");
    EXPECT_EQ(string_value(QByteArray(" Nikon\xff Z6 \n")), "Nikon Z6");
    EXPECT_EQ(string_value(QByteArray("\xc3\xa4iti")), QString::fromUtf8("äiti"));
    EXPECT_EQ(string_value(QByteArray("a\xe2\x82" "b")), "ab");       // cut-off sequence
    EXPECT_EQ(string_value(QByteArray("a\xed\xa0\x80" "b")), "ab");    // encoded surrogate
    EXPECT_EQ(string_value(QByteArray("a\xc0\xaf" "b")), "ab");        // overlong
    EXPECT_EQ(string_value(QByteArray("a\xf4\x90\x80\x80" "b")), "ab"); // above U+10FFFF
    EXPECT_EQ(string_value(QByteArray("\xf0\x9f\x93\xb7")), QString::fromUtf8("\xF0\x9F\x93\xB7"));
    EXPECT_EQ(string_value(QByteArray("x\xf0\x9f\x93")), "x");          // truncated at the end
    EXPECT_EQ(string_value(QByteArray("A\0B", 3)), QString::fromUtf8("A\0B", 3));
    EXPECT_EQ(string_value("  Apple "), "Apple");
}

std::string from_name(const std::string& path) { return from_name_q(text_of(path)); }

TEST(FilenameDatetime, FindsTheFirstDateInTheBaseName) {
    const std::vector<DateCase> cases = {
        {"IMG_20240623_142855.jpg", "2024-06-23T14:28:55"},
        {"PXL_20240623_142855123.jpg", "2024-06-23T14:28:55"},
        {"Screenshot_2024-06-23-14-28-55.png", "2024-06-23T14:28:55"},
        {"IMG-20240623-WA0001.jpg", "2024-06-23T00:00:00"},
        {"VID_20240623_1428.mp4", "2024-06-23T14:28:00"},
        {"2024062312.jpg", "2024-06-23T00:00:00"},  // an hour without minutes is no time
        {"1999 12 31.jpg", "1999-12-31T00:00:00"},
        {"WhatsApp Image 2024-06-23 at 14.28.55.jpeg", "2024-06-23T00:00:00"},
        {"img_20240623t142855.JPG", "2024-06-23T14:28:55"},
        {"2024.06.23 14.28.jpg", "2024-06-23T14:28:00"},
        {"/kuvat/2019/loma_20190704.jpg", "2019-07-04T00:00:00"},  // folders are not searched
        {"20240623_142855.tar.gz", "2024-06-23T14:28:55"},
        {"kesä 2024-06-23.heic", "2024-06-23T00:00:00"},
        {".20240623", "2024-06-23T00:00:00"},  // a leading dot starts no extension
        // Without a date.
        {"DSC_2019.jpg", ""},
        {"120240623.jpg", ""},
        {"20241305.jpg", ""},
        {"18990101.jpg", ""},
        {"20240231.jpg", ""},
        {"20240231_20240623.jpg", ""},  // the first match decides, even when it is no date
        {"IMG_0001.jpg", ""},
        {"2024.jpg", ""},
        {"photo.20240623", ""},  // the date is the extension
        {"", ""},
        {"١20240623.jpg", ""},  // an Arabic-Indic digit in front also guards
    };
    for (const DateCase& c : cases) EXPECT_EQ(from_name(c.text), c.expected) << c.text;
}

TEST(SuspiciousDate, Before1980OrMoreThanAYearAhead) {
    const LocalDateTime now = *LocalDateTime::from_parts(2024, 6, 23, 12, 0, 0);
    const auto day = std::chrono::days(1);
    EXPECT_FALSE(is_suspicious_date(std::nullopt, now));
    EXPECT_TRUE(is_suspicious_date(LocalDateTime::from_parts(1979, 12, 31, 23, 59, 59), now));
    EXPECT_FALSE(is_suspicious_date(LocalDateTime::from_parts(1980, 1, 1), now));
    EXPECT_FALSE(is_suspicious_date(now + 366 * day, now));
    EXPECT_TRUE(is_suspicious_date(now + 366 * day + std::chrono::microseconds(1), now));
    EXPECT_TRUE(is_suspicious_date(now + 367 * day, now));
    EXPECT_FALSE(is_suspicious_date(now, now));
    // The default is the current local time.
    EXPECT_FALSE(is_suspicious_date(LocalDateTime::now() + 365 * day));
    EXPECT_TRUE(is_suspicious_date(LocalDateTime::now() + 367 * day));
}

}  // namespace
}  // namespace arkistomo
