/*
 * Checks the pure path-building functions: the month folder name, the relative date, device and
 * media folder path, the folder path for records with an uncertain date, and the planned file
 * name. Each test runs a table of cases through one function and compares the result with expected
 * text. Expected paths are written with backslashes and turned into the native separator, so one
 * table holds on every platform. Records come from a helper that fills in an image with an EXIF
 * date and lets each case set precision and device.
 */
#include "planning/target_layout.h"

#include <QDir>
#include <gtest/gtest.h>

namespace arkistomo {
namespace {

// Every literal goes through fromUtf8, so expected names holding ä or ö compare as the same
// characters the functions produce.
QString u8(const char* text) { return QString::fromUtf8(text); }

/// A relative target written with "\" as in the examples, in native form.
QString native(const char* text) { return u8(text).replace(u'\\', QDir::separator()); }

// The optional from from_parts is dereferenced unchecked, so only parts it accepts may be passed;
// every call here gives a real calendar date, with the time defaulting to midnight.
LocalDateTime date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *LocalDateTime::from_parts(year, month, day, hour, minute, second);
}

// The day 23 differs from the month 06, so a case shows which of the two landed in a folder; the
// time of day appears in no expected path or name.
const LocalDateTime JUNE_23 = date(2024, 6, 23, 14, 28, 55);

// An unrecognised format such as "muu" gives the two-digit number, as "number" does.
TEST(MonthFolderName, FollowsTheMonthFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"name", "Kesäkuu"}, {"number_name", "06 Kesäkuu"}, {"number", "06"}, {"muu", "06"}};
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(month_folder_name(JUNE_23, u8(format)), u8(expected)) << format;
    // FINNISH_MONTHS is indexed from zero, so month 1 is compared with element 0 and month 12 with
    // element 11.
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(month_folder_name(date(2024, month, 1), u8("name")),
                  FINNISH_MONTHS[static_cast<std::size_t>(month - 1)]);
    // The first and last months check the zero padding ("01") and the end of the table.
    EXPECT_EQ(month_folder_name(date(2024, 1, 5), u8("number_name")), u8("01 Tammikuu"));
    EXPECT_EQ(month_folder_name(date(2024, 12, 5), u8("name")), u8("Joulukuu"));
}

TEST(BuildRelativeTarget, LaysOutDateDeviceAndMediaFolders) {
    // The fields follow the order of build_relative_target's parameters, from the date through to
    // the media type.
    struct Case {
        LocalDateTime date;
        const char* structure;
        const char* precision;
        const char* month_format;
        const char* grouping;
        const char* device;
        bool separate;
        const char* type;
        const char* expected;
    };
    // A precision coarser than the structure cuts folders: "month" under year_month_day gives only
    // "2024\06", "year" puts "Tuntematon kuukausi" in place of the month, and "unknown" keeps the
    // month but drops the day. ':' and '/' leave device names ("Canon: EOS/R5" becomes "Canon EOS
    // R5"), and an empty device becomes "Tuntematon laite". With separate on, Video goes under
    // "Videot", RAW and Oheistiedosto under "Kuvat", and any other type keeps its name. An unknown
    // grouping adds no device folder, and the year 987 stays unpadded.
    const Case cases[] = {
        {JUNE_23, "year_month", "day", "number", "none", "Sony a6700", false, "Kuva", "2024\\06"},
        {JUNE_23, "year_month", "day", "number_name", "none", "Sony a6700", false, "Kuva",
         "2024\\06 Kesäkuu"},
        {JUNE_23, "year_month", "day", "name", "none", "Sony a6700", false, "Kuva", "2024\\Kesäkuu"},
        {JUNE_23, "year_month_day", "day", "number", "none", "Sony a6700", false, "Kuva",
         "2024\\06\\23"},
        {date(2024, 1, 5), "year_month_day", "day", "number_name", "none", "Sony a6700", false,
         "Kuva", "2024\\01 Tammikuu\\05"},
        {JUNE_23, "year_month_day", "month", "number", "none", "Sony a6700", false, "Kuva",
         "2024\\06"},
        {JUNE_23, "year_month_day", "year", "name", "none", "Sony a6700", false, "Kuva",
         "2024\\Tuntematon kuukausi"},
        {JUNE_23, "year_month", "year", "number_name", "none", "Sony a6700", false, "Kuva",
         "2024\\Tuntematon kuukausi"},
        {JUNE_23, "year_month_day", "unknown", "number", "date_device", "Sony a6700", false,
         "Kuva", "2024\\06\\Sony a6700"},  // no day folder without a known day
        {JUNE_23, "year_month_day", "day", "number", "date_device", "Sony a6700", false, "Kuva",
         "2024\\06\\23\\Sony a6700"},
        {JUNE_23, "year_month", "day", "number_name", "device_date", "Sony a6700", false, "Kuva",
         "Sony a6700\\2024\\06 Kesäkuu"},
        {JUNE_23, "year_month", "day", "number", "none", "Sony a6700", true, "Video",
         "2024\\06\\Videot"},
        {JUNE_23, "year_month", "day", "number", "none", "Sony a6700", true, "RAW", "2024\\06\\Kuvat"},
        {JUNE_23, "year_month", "day", "number", "date_device", "Sony a6700", true, "Video",
         "2024\\06\\Sony a6700\\Videot"},
        {JUNE_23, "year_month", "day", "number", "device_date", "Sony a6700", true, "Oheistiedosto",
         "Sony a6700\\2024\\06\\Kuvat"},
        {JUNE_23, "year_month", "day", "number", "date_device", "Canon: EOS/R5", false, "Kuva",
         "2024\\06\\Canon EOS R5"},
        {JUNE_23, "year_month", "day", "number", "date_device", "", false, "Kuva",
         "2024\\06\\Tuntematon laite"},
        {JUNE_23, "year_month", "day", "number", "jotain", "Sony a6700", true, "Muu",
         "2024\\06\\Muu"},  // a type of its own keeps its name
        {date(987, 3, 4), "year_month_day", "day", "number", "none", "", false, "Kuva",
         "987\\03\\04"},
    };
    // Streaming the expected path names the failing row, since every row shares the same EXPECT
    // line.
    for (const Case& c : cases) {
        EXPECT_EQ(build_relative_target(c.date, u8(c.structure), u8(c.precision), u8(c.month_format),
                                        u8(c.grouping), u8(c.device), c.separate, u8(c.type)),
                  native(c.expected))
            << c.expected;
    }
}

// Both calls match the explicit rows with precision "day", format "number", grouping "none" and no
// separation, which shows those are the defaults.
TEST(BuildRelativeTarget, DefaultsToDayNumberNoGroupingAndImages) {
    EXPECT_EQ(build_relative_target(JUNE_23, u8("year_month_day")), native("2024\\06\\23"));
    EXPECT_EQ(build_relative_target(JUNE_23, u8("year_month")), native("2024\\06"));
}

// No date folders appear here. Either grouping puts the device directly under the uncertain
// folder, the media folder follows it, and a '<' in a device name becomes a space.
TEST(BuildUncertainTarget, PutsTheUncertainFolderFirst) {
    struct Case {
        const char* grouping;
        const char* device;
        bool separate;
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        {"none", "Sony a6700", false, "Kuva", "Päivämäärä epävarma"},
        {"date_device", "Sony a6700", false, "Kuva", "Päivämäärä epävarma\\Sony a6700"},
        {"device_date", "Sony a6700", false, "Kuva", "Päivämäärä epävarma\\Sony a6700"},
        {"none", "Sony a6700", true, "Video", "Päivämäärä epävarma\\Videot"},
        {"device_date", "Tuntematon laite", true, "Video",
         "Päivämäärä epävarma\\Tuntematon laite\\Videot"},
        {"date_device", "a<b", true, "Oheistiedosto", "Päivämäärä epävarma\\a b\\Kuvat"},
        {"date_device", "", false, "Kuva", "Päivämäärä epävarma\\Tuntematon laite"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build_uncertain_target(u8(c.grouping), u8(c.device), c.separate, u8(c.type)),
                  native(c.expected))
            << c.expected;
    }
}

MediaRecord record(const char* source, std::optional<LocalDateTime> capture_date,
                   const char* precision = "day", const char* device = "Sony a6700") {
    // Only the source and capture date vary between records: each is an image with an EXIF date
    // source. Precision and device are set after construction.
    MediaRecord r{u8(source), MEDIA_IMAGE, capture_date, DATE_SOURCE_EXIF, QString()};
    r.date_precision = u8(precision);
    r.device_name = u8(device);
    return r;
}

TEST(PlannedFilename, PutsTheDateAndDeviceBeforeTheOwnName) {
    // On platforms other than Windows, a POSIX path is used instead, so the last component is
    // "IMG_0001.JPG" under each platform's path rules.
    const char* source = "C:\\Kuvat\\IMG_0001.JPG";
#ifndef Q_OS_WIN
    source = "/Kuvat/IMG_0001.JPG";
#endif
    struct Case {
        MediaRecord record;
        const char* policy;
        const char* expected;
    };
    // The date prefix follows precision ("2024-06-23", "2024-06", "2024"), yet "unknown" still
    // writes the full day. With no date, the own name is kept even under date_device, and spaces
    // in a device name become hyphens. Renamed files get space runs collapsed and trimmed before
    // the extension, while "original" keeps them. An unknown policy acts as "date", and only the
    // last suffix counts as extension. A name of only dots becomes "tiedosto", '?' becomes a
    // space, and the year 999 is padded to "0999", unlike folders.
    const Case cases[] = {
        {record(source, JUNE_23), "original", "IMG_0001.JPG"},
        {record(source, JUNE_23), "date", "2024-06-23_IMG_0001.JPG"},
        {record(source, JUNE_23), "date_device", "2024-06-23_Sony-a6700_IMG_0001.JPG"},
        {record(source, JUNE_23, "month"), "date", "2024-06_IMG_0001.JPG"},
        {record(source, JUNE_23, "year"), "date_device", "2024_Sony-a6700_IMG_0001.JPG"},
        {record(source, JUNE_23, "unknown"), "date", "2024-06-23_IMG_0001.JPG"},
        {record(source, std::nullopt), "date", "IMG_0001.JPG"},
        {record(source, std::nullopt), "date_device", "IMG_0001.JPG"},
        {record(source, JUNE_23, "day", "Tuntematon laite"), "date_device",
         "2024-06-23_Tuntematon-laite_IMG_0001.JPG"},
        {record(source, JUNE_23, "day", ""), "date_device",
         "2024-06-23_Tuntematon-laite_IMG_0001.JPG"},
        {record("/k/IMG  0001 .jpg", JUNE_23, "day", "Google Pixel 7 Pro"), "date_device",
         "2024-06-23_Google-Pixel-7-Pro_IMG 0001.jpg"},
        {record("/k/IMG  0001 .jpg", JUNE_23), "original", "IMG  0001 .jpg"},
        {record(source, JUNE_23), "muu", "2024-06-23_IMG_0001.JPG"},
        {record("/k/IMG_0001.CR2.xmp", JUNE_23), "date", "2024-06-23_IMG_0001.CR2.xmp"},
        {record("/k/.jpg", JUNE_23), "date", "2024-06-23_.jpg"},
        {record("/k/...", JUNE_23), "date", "2024-06-23_tiedosto"},
        {record("/k/...jpg", JUNE_23), "date", "2024-06-23_...jpg"},
        {record("/k/a?b.Mov", JUNE_23), "date", "2024-06-23_a b.Mov"},
        {record("/k/IMG_1", date(999, 1, 2)), "date", "0999-01-02_IMG_1"},
        {record("/k/IMG_1.jpg", date(999, 1, 2), "year"), "date", "0999_IMG_1.jpg"},
    };
    // Each case is keyed by its expected name so a failure shows which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(planned_filename(c.record, u8(c.policy)), u8(c.expected)) << c.expected;
}

}  // namespace
}  // namespace arkistomo
