#include "storage/json_element_packing.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

using Json = nlohmann::ordered_json;

Json packed(const Json& element) { return Json::binary({static_cast<std::uint8_t>(element.size())}); }

// The tree a plain parse gives, with the chosen elements packed afterwards.
Json expected(const std::string& text) {
    Json document = Json::parse(text);
    if (document.is_object() && document.contains("records") && document["records"].is_array())
        for (Json& element : document["records"])
            if (element.is_object()) element = packed(element);
    return document;
}

TEST(ParseJsonPackingElements, PacksExactlyTheObjectsOfTheChosenArray) {
    const std::vector<std::string> documents = {
        // Arrays and objects inside an element leave it to be packed whole.
        R"({"version": "2", "records": [{"a": [1, [2]], "b": {"c": []}}, {"d": 1}, {}], "next_index": 3})",
        // Only objects directly in the array; a nested array's objects stay.
        R"({"records": [1, "x", null, [{"e": 1}], {"f": 2.5, "g": -3, "h": 18446744073709551615}]})",
        // The name counts only on the top object, and only for an array.
        R"({"other": [{"a": 1}], "nested": {"records": [{"a": 1}]}, "records": {"a": {"b": 1}}})",
        R"({"records": []})",
        R"([{"records": [{"a": 1}]}])",
        R"("records")",
        R"({"a": "ä\n\u00e4", "records": [{"path": "C:\\Kuvat\\äiti.jpg", "issues": ["x", "y"]}], "z": true})",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        const std::optional<Json> parsed =
            parse_json_packing_elements(QByteArray::fromStdString(text), "records", packed);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, expected(text));
        EXPECT_EQ(parsed->dump(), expected(text).dump());  // member order too
    }
}

TEST(ParseJsonPackingElements, TextThatIsNotJsonGivesNothing) {
    for (const char* text : {"", "{", R"({"records": [{"a": 1},)", R"({"records": [{"a": 1}]} x)", "{'a': 1}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_json_packing_elements(QByteArray(text), "records", packed));
    }
}

}  // namespace
}  // namespace arkistomo
