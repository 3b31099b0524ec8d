/*
 * Checks how video capture dates and device names are drawn from documents shaped like ffprobe's
 * JSON. A table of cases runs through video_metadata_from_document: each document is parsed, and
 * its date and device are compared with the expected text, with the case's label printed on a
 * failure. The table covers key priority between the format and the streams, letter case in key
 * names, blank and non-text values, and documents with the wrong shape, which give empty results
 * rather than errors. A second test calls the single-map lookup ffprobe_tag directly.
 */
#include "catalogue/video_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arkistomo {
namespace {

// A missing capture date becomes the empty string, so the table's "" entries can mean "no date"
// and be compared like any other date.
std::string date_of(const VideoMetadata& m) {
    return m.capture_date ? m.capture_date->iso_format() : std::string();
}

// The documents have the shape of ffprobe's JSON output, which is what the
// in-process reader builds.
struct JsonCase {
    const char* what;
    const char* json;
    // The "+0300" case expects 14:28:55, so an offset is not converted to UTC: the clock time is
    // kept as written.
    const char* date;    ///< iso_format, "" for none
    // Expected device text, compared after UTF-8 conversion to QString; "" means no device was
    // found.
    const char* device;
};

TEST(VideoMetadataFromDocument, ReadsDatesAndDevicesFromTheTagMaps) {
    // The later cases pin down priority. A bare year such as "2024" is rejected, and the next key
    // or the stream is tried. creation_time beats "date" even when "date" is written first.
    // make_and_model beats model and com.android.model, but a value of only spaces ends the model
    // lookup.
    const std::vector<JsonCase> cases = {
        {"UTC time kept as written", R"({"format":{"tags":{"creation_time":"2024-06-23T21:30:00.000000Z"}}})",
         "2024-06-23T21:30:00", ""},
        {"stream date when the format has none",
         R"({"streams":[{"tags":{"creation_time":"2024-06-22T10:00:00Z"}}],"format":{"tags":{"make":"Sony"}}})",
         "2024-06-22T10:00:00", "Sony"},
        {"format date wins over a stream's",
         R"({"streams":[{"tags":{"creation_time":"2024-06-22T10:00:00Z"}}],"format":{"tags":{"creation_time":"2024-06-23T11:00:00Z"}}})",
         "2024-06-23T11:00:00", ""},
        {"a year alone is no date; the next key is tried",
         R"({"format":{"tags":{"date":"2024","com.apple.quicktime.creationdate":"2024-06-23T14:28:55+0300"}}})",
         "2024-06-23T14:28:55", ""},
        {"key order within a map: creation_time first",
         R"({"format":{"tags":{"date":"2020-01-01","creation_time":"2024-06-23T11:00:00Z"}}})",
         "2024-06-23T11:00:00", ""},
        {"a year alone, then the stream",
         R"({"format":{"tags":{"date":"2024"}},"streams":[{"tags":{"date":"2023-05-01"}}]})",
         "2023-05-01T00:00:00", ""},
        {"date keys are matched exactly", R"({"format":{"tags":{"Creation_Time":"2024-06-23T11:00:00Z"}}})",
         "", ""},
        {"a date that is not text", R"({"format":{"tags":{"creation_time":20240623}}})", "", ""},
        {"Apple keys",
         R"({"format":{"tags":{"com.apple.quicktime.make":"Apple","com.apple.quicktime.model":"iPhone 15 Pro"}}})",
         "", "Apple iPhone 15 Pro"},
        {"make inside the model is left out", R"({"format":{"tags":{"make":"Apple","model":"Apple iPhone 15"}}})",
         "", "Apple iPhone 15"},
        {"containment ignores letter case", R"({"format":{"tags":{"make":"SAMSUNG","model":"Galaxy S24 samsung"}}})",
         "", "Galaxy S24 samsung"},
        {"Android keys",
         R"({"format":{"tags":{"com.android.manufacturer":"Google","com.android.model":"Pixel 7 Pro"}}})",
         "", "Google Pixel 7 Pro"},
        {"device keys in any letter case", R"({"format":{"tags":{"Make":"DJI","MODEL":"Osmo Pocket 3"}}})",
         "", "DJI Osmo Pocket 3"},
        {"make alone", R"({"format":{"tags":{"make":"GoPro"}}})", "", "GoPro"},
        {"model preference order",
         R"({"format":{"tags":{"model":"m","com.android.model":"a","make_and_model":"Canon EOS R5 C"}}})",
         "", "Canon EOS R5 C"},
        {"a stream's model when the format has no device",
         R"({"format":{"tags":{"creation_time":"2024-06-23T11:00:00Z"}},"streams":[{"tags":{}},{"tags":{"model":"HERO12"}}]})",
         "2024-06-23T11:00:00", "HERO12"},
        {"spaces end the model lookup with the empty text",
         R"({"format":{"tags":{"make_and_model":"   ","model":"ignored"}},"streams":[{"tags":{"model":"Stream"}}]})",
         "", "Stream"},
        {"an empty value is passed over", R"({"format":{"tags":{"make_and_model":"","model":" Pixel 8 "}}})",
         "", "Pixel 8"},
        {"the later of two keys that fold alike wins", R"({"format":{"tags":{"Model":"first","model":"second"}}})",
         "", "second"},
        {"full case folding of keys", R"({"format":{"tags":{"MAKE":"Leica"}}})", "", "Leica"},
        {"a number is taken in its text form", R"({"format":{"tags":{"model":5}}})", "", "5"},
        {"null is no value", R"({"format":{"tags":{"model":null,"make":"Nikon"}}})", "", "Nikon"},
        // Shapes that are ignored.
        {"format not an object", R"({"format":[1,2],"streams":[{"tags":{"make":"S"}}]})", "", "S"},
        {"tags not an object", R"({"format":{"tags":"make=Canon"}})", "", ""},
        {"streams not a list", R"({"streams":{"tags":{"make":"Canon"}}})", "", ""},
        {"stream elements that are not objects", R"({"streams":[7,"x",null,{"tags":{"make":"Ok"}}]})", "", "Ok"},
        {"root not an object", R"([{"format":{"tags":{"make":"Canon"}}}])", "", ""},
    };
    for (const JsonCase& c : cases) {
        // parse throws on malformed JSON, so every table entry must be valid JSON. ordered_json
        // keeps the keys in written order, which the case where the later of two look-alike keys
        // wins depends on.
        const VideoMetadata m = video_metadata_from_document(nlohmann::ordered_json::parse(c.json));
        // The case label is streamed after the check, so a failure names which table row broke.
        EXPECT_EQ(date_of(m), c.date) << c.what;
        EXPECT_EQ(m.device, QString::fromUtf8(c.device)) << c.what;
    }
}

TEST(FfprobeTag, LooksUpNamesInOrder) {
    const auto tags = nlohmann::ordered_json::parse(R"({"Make":"Canon","model":"  EOS R5  "})");
    // "com.apple.quicktime.make" is absent, so the second name is tried. "make" finds "Make"
    // because the key match ignores case.
    EXPECT_EQ(ffprobe_tag(tags, {"com.apple.quicktime.make", "make"}), "Canon");
    // The names are tried in the order given, so "model" wins over "make". Its value "  EOS R5  "
    // comes back trimmed to "EOS R5".
    EXPECT_EQ(ffprobe_tag(tags, {"model", "make"}), "EOS R5");
    EXPECT_EQ(ffprobe_tag(tags, {"com.android.model"}), "");
    // An array or a bare string where a tag map belongs gives the empty text rather than an error.
    EXPECT_EQ(ffprobe_tag(nlohmann::ordered_json::array({"make"}), {"make"}), "");
    EXPECT_EQ(ffprobe_tag(nlohmann::ordered_json("make"), {"make"}), "");
}

}  // namespace
}  // namespace arkistomo
