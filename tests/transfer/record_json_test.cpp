/*
 * Tests the mapping between MediaRecord and an ordered JSON object: record_to_data writes fields
 * in a fixed order, record_from_data reads them back, and record_paths_from_data reads only the
 * source and relative target. The tests cover the exact output text, round trips with and without
 * dates, and defaults for missing keys. They also cover loose conversion of mistyped values, which
 * values make a reading fail, and how stored group keys come back.
 */
#include "transfer/record_json.h"

#include <gtest/gtest.h>

#include "catalogue/capture_dates.h"
#include "catalogue/media_discovery.h"
#include "storage/atomic_json.h"

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

// Every field the JSON carries is compared, with the group key compared through group_key() rather
// than through its stored parts.
void expect_same_record(const MediaRecord& a, const MediaRecord& b) {
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.media_type, b.media_type);
    EXPECT_EQ(a.capture_date, b.capture_date);
    EXPECT_EQ(a.date_source, b.date_source);
    EXPECT_EQ(a.relative_target, b.relative_target);
    EXPECT_EQ(a.size_bytes, b.size_bytes);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.issues, b.issues);
    EXPECT_EQ(a.date_precision, b.date_precision);
    EXPECT_EQ(a.device_raw, b.device_raw);
    EXPECT_EQ(a.device_name, b.device_name);
    EXPECT_EQ(a.device_source, b.device_source);
    EXPECT_EQ(a.group_key(), b.group_key());
    EXPECT_EQ(a.excluded_from_run, b.excluded_from_run);
}

// Every field is set away from its default, so a key that is lost or misread shows in a round
// trip. The size 5,000,000,000 needs more than 32 bits, and 120 microseconds tests the fraction.
// Height is left unset to produce a null.
MediaRecord full_record() {
    MediaRecord r{"/kuvat/Äiti/IMG_0001.CR2", MEDIA_RAW,
                  LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55, 120), DATE_SOURCE_PAIRED,
                  "2024/06/Canon EOS R6"};
    r.size_bytes = 5'000'000'000LL;
    r.width = 6000;
    r.issues = {ISSUE_PAIR_METADATA, ISSUE_DUPLICATE_NAME};
    r.date_precision = PRECISION_MONTH;
    r.device_raw = "Canon EOS R6";
    r.device_name = "Canon EOS R6";
    r.device_source = DEVICE_SOURCE_PAIRED;
    r.set_group_key("/kuvat/äiti/img_0001");
    r.excluded_from_run = true;
    return r;
}

// Enumerations are written as their display texts, and the unset height is written as null. The
// microsecond fraction is written as six digits, so 120 becomes ".000120".
TEST(RecordJson, WritesFifteenKeysInFieldOrder) {
    json data = record_to_data(full_record());
    EXPECT_EQ(json_text(data), std::string(R"({
  "source": "/kuvat/Äiti/IMG_0001.CR2",
  "media_type": "RAW",
  "capture_date": "2024-06-23T14:28:55.000120",
  "date_source": "Paritettu RAW/JPG/XMP-tiedoston metatiedoista",
  "relative_target": "2024/06/Canon EOS R6",
  "size_bytes": 5000000000,
  "width": 6000,
  "height": null,
  "issues": [
    "Päiväys tai laite peritty RAW/JPG/XMP-parilta",
    "Sama tiedostonimi lähteessä"
  ],
  "date_precision": "month",
  "device_raw": "Canon EOS R6",
  "device_name": "Canon EOS R6",
  "device_source": "Paritettu kuvan metatieto",
  "group_key": "/kuvat/äiti/img_0001",
  "excluded_from_run": true
})"));
}

// A stored key comes back exactly, whether or not it is the one the
// source makes; only the source's own is held without a text of its own,
// so that a large preview does not keep every path twice.
TEST(RecordJson, GroupKeysComeBackAsStored) {
    const MediaRecord base = full_record();
    const QString own = media_group_key_resolved(base.source);
    // The keys are the source's own key, an empty key, the source path itself, an unrelated text,
    // and the own key upper-cased. Only an exact match counts as the source's own, so the
    // upper-cased one is kept as text.
    const QString keys[] = {own, QString(), base.source, QString::fromUtf8("muu ryhmä"), own.toUpper()};
    for (const QString& key : keys) {
        MediaRecord record = base;
        record.set_group_key(key);
        const std::optional<MediaRecord> back = record_from_data(record_to_data(record));
        ASSERT_TRUE(back) << key.toStdString();
        EXPECT_EQ(back->group_key(), key) << key.toStdString();
        EXPECT_EQ(back->group_key_from_source, key == own) << key.toStdString();
        EXPECT_EQ(back->group_key_text, key == own ? QString() : key) << key.toStdString();
    }
    MediaRecord scanned = base;
    // A key taken from the source is still written out in full under "group_key".
    scanned.set_group_key_from_source();
    EXPECT_EQ(scanned.group_key(), own);
    EXPECT_EQ(record_to_data(scanned)["group_key"], own.toStdString());
}

TEST(RecordJson, RoundTripsRecordsWithAndWithoutDates) {
    MediaRecord undated{"/a.mov", MEDIA_VIDEO, std::nullopt, DATE_SOURCE_MISSING, ""};
    MediaRecord whole_second{"/b.jpg", MEDIA_IMAGE, LocalDateTime::from_parts(2020, 1, 2, 3, 4, 5),
                             DATE_SOURCE_EXIF, "2020/01"};
    // A missing date is written as an empty string, and a whole-second date is written without a
    // fraction.
    EXPECT_EQ(record_to_data(undated)["capture_date"], "");
    EXPECT_EQ(record_to_data(whole_second)["capture_date"], "2020-01-02T03:04:05");
    for (const MediaRecord& record : {full_record(), undated, whole_second}) {
        std::optional<MediaRecord> back = record_from_data(record_to_data(record));
        ASSERT_TRUE(back);
        expect_same_record(*back, record);
    }
}

TEST(RecordJson, MissingKeysTakeTheDefaults) {
    // An empty object still reads; each missing key takes its default, such as image type and
    // missing date source.
    std::optional<MediaRecord> r = record_from_data(json::object());
    ASSERT_TRUE(r);
    MediaRecord expected{"", MEDIA_IMAGE, std::nullopt, DATE_SOURCE_MISSING, ""};
    expect_same_record(*r, expected);
}

struct ReadCase {
    const char* label;
    const char* data;
    bool readable;
};

TEST(RecordJson, ReadsLooseValuesAndRejectsUnreadableOnes) {
    // Numbers as text, null, empty text and fractions are accepted. Text that is not a number,
    // lists and flags for a size, a width beyond int, fractional text for a height, and issues
    // that are not a list all make the whole record unreadable.
    const ReadCase cases[] = {
        {"size as text", R"({"size_bytes": "123"})", true},
        {"size null", R"({"size_bytes": null})", true},
        {"size empty text", R"({"size_bytes": ""})", true},
        {"size a fraction", R"({"size_bytes": 12.9})", true},
        {"size abc", R"({"size_bytes": "abc"})", false},
        {"size a list", R"({"size_bytes": [1]})", false},
        {"size a flag", R"({"size_bytes": true})", false},
        {"width as text", R"({"width": "640"})", true},
        {"width empty text", R"({"width": ""})", true},
        {"width not a number", R"({"width": "leveä"})", false},
        {"width beyond int", R"({"width": 99999999999})", false},
        {"height text fraction", R"({"height": "1.5"})", false},
        {"issues not a list", R"({"issues": "Laite tuntematon"})", false},
        {"issues with non-texts", R"({"issues": ["a", 1, null, "b"]})", true},
        {"unreadable date", R"({"capture_date": "eilen"})", true},
        {"text fields of other types", R"({"source": 12, "device_name": true})", true},
        {"paths of other types", R"({"source": "/a/b.jpg", "relative_target": 2024})", true},
    };
    for (const ReadCase& c : cases) {
        const json data = json::parse(c.data);
        const std::optional<MediaRecord> record = record_from_data(data);
        EXPECT_EQ(record.has_value(), c.readable) << c.label;
        // The damage check's short reading agrees with the whole one.
        const std::optional<StoredRecordPaths> paths = record_paths_from_data(data);
        // The paths-only reading must fail on exactly the inputs the full reading fails on.
        ASSERT_EQ(paths.has_value(), record.has_value()) << c.label;
        if (!paths) continue;
        EXPECT_EQ(paths->source, record->source) << c.label;
        EXPECT_EQ(paths->relative_target, record->relative_target) << c.label;
    }
}

TEST(RecordJson, ReadsStoredDatesAsTheGeneralParserDoes) {
    for (const char* text :
         {"2012-01-05T10:20:30", "2012-01-05T10:20:30.000001", "1969-12-31T23:59:59.999999",
          "0001-01-01T00:00:00", "2012-02-30T10:00:00", "2012-01-05T24:00:00", "2012-01-05T10:20:30.5",
          "2012-01-05 10:20:30", "2012:01:05 10:20:30", "2012-01-05T10:20:30+02:00", "2012-01-05T10:20",
          "2012-1-05T10:20:30", "2012-01-05T10:20:30.12345x", " 2012-01-05T10:20:30", "", "eilen"}) {
        // Whatever parse_datetime gives, including no date for unreadable text, is what the record
        // gets; a bad date never makes the record unreadable.
        const std::optional<MediaRecord> record = record_from_data(json{{"capture_date", text}});
        ASSERT_TRUE(record) << text;
        EXPECT_EQ(record->capture_date, parse_datetime(QString::fromUtf8(text))) << text;
    }
}

TEST(RecordJson, ConvertsTheReadableValues) {
    auto r = record_from_data(json::parse(R"({"size_bytes": 12.9, "width": "640", "height": 480.7,
        "issues": ["a", 1, "b"], "capture_date": "eilen", "source": 12, "excluded_from_run": "x"})"));
    ASSERT_TRUE(r);
    // Fractions are truncated, so 12.9 becomes 12 and 480.7 becomes 480. Non-text items are
    // dropped from issues, and the number 12 as source becomes the text "12".
    EXPECT_EQ(r->size_bytes, 12);
    EXPECT_EQ(r->width, 640);
    EXPECT_EQ(r->height, 480);
    EXPECT_EQ(r->issues, QStringList({"a", "b"}));
    EXPECT_FALSE(r->capture_date);
    EXPECT_EQ(r->source, "12");
    EXPECT_TRUE(r->excluded_from_run);
}

TEST(RecordJson, ExcludedFlagFollowsTruthiness) {
    // Nonzero numbers and non-empty text count as true; zero, empty text and null count as false.
    const std::pair<json, bool> cases[] = {{true, true}, {false, false},  {1, true},
                                           {0, false},   {0.5, true},     {"x", true},
                                           {"", false},  {nullptr, false}};
    for (const auto& [value, expected] : cases) {
        auto r = record_from_data(json{{"excluded_from_run", value}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->excluded_from_run, expected) << value.dump();
    }
}

TEST(RecordJson, ValuesThatAreNotObjectsGiveNoRecord) {
    // Numbers, strings, arrays and null are not objects, so both readers give no result.
    for (const json& value : {json(5), json("x"), json::array(), json(nullptr)}) {
        EXPECT_FALSE(record_from_data(value)) << value.dump();
        EXPECT_FALSE(record_paths_from_data(value)) << value.dump();
    }
}

}  // namespace
}  // namespace arkistomo
