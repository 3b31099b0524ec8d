#include "storage/json_stream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "storage/atomic_json.h"
#include "support/fixtures.h"

namespace arkistomo {
namespace {

using Json = nlohmann::ordered_json;

// Streams an object whose array members are given element by element and
// whose object members (every other one: both ways must give the same
// text) field by field.
void stream(JsonObjectStream& out, const Json& document) {
    bool stream_objects = false;
    for (const auto& [key, value] : document.items()) {
        if (value.is_array()) {
            out.begin_array(key);
            for (const Json& element : value) out.element(element);
            out.end_array();
        } else if (value.is_object() && (stream_objects = !stream_objects)) {
            out.begin_object(key);
            for (const auto& [name, field] : value.items()) out.field(name, field);
            out.end_object();
        } else {
            out.member(key, value);
        }
    }
    out.finish();
}

QByteArray read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The streamed text must be the very text of the whole document, so that
// a script reading the plan sees no difference.
TEST(JsonObjectStream, WritesTheSameBytesAsTheWholeDocument) {
    const Json record = Json::parse(R"({
        "source": "/kuvat/kesä \"loma\"/IMG_0001.JPG", "capture_date": "2024-06-23T14:28:55",
        "size_bytes": 123456, "width": null, "issues": ["Laite tuntematon", "rivi\nvaihto"],
        "empty_list": [], "empty_object": {}, "nested": {"a": [1, [2, {"b": 3.5}]], "c": true}})");
    const Json documents[] = {
        Json::object(),
        Json::parse(R"({"summary": "Löydetty: 0 tiedostoa.\nToinen rivi.", "records": [],
                        "skipped_missing_date": []})"),
        Json{{"summary", "yksi"}, {"records", Json::array({record, record})},
             {"skipped_missing_date", Json::array({record})}},
        Json{{"records", Json::array({Json::array(), 1, "x", Json::object()})}, {"after", record}},
        Json{{"items", Json::array({record})}, {"existing_folders", {{"/kohde/2024/06", 2}, {"ä \"b\"", 0}}},
             {"source_collisions", {{"/kohde/x.jpg", {"/a/x.jpg", "/b/x.jpg"}}}}, {"empty", Json::object()},
             {"also_empty", Json::object()}, {"scanned", 2}},
    };
    test::TempFolder tmp;
    int n = 0;
    for (const Json& document : documents) {
        const QString path = tmp.file(QStringLiteral("kansio/suunnitelma%1.json").arg(++n));
        JsonObjectStream out(path);
        stream(out, document);
        EXPECT_EQ(read(path).toStdString(), json_text(document)) << n;
        EXPECT_FALSE(QFile::exists(path + ".tmp")) << n;
    }
}

// Until the stream is finished, an older file at the path stays whole.
TEST(JsonObjectStream, AnUnfinishedStreamLeavesTheOldFile) {
    test::TempFolder tmp;
    const QString path = tmp.file("suunnitelma.json");
    test::write_file(path, "{}");
    {
        JsonObjectStream out(path);
        out.begin_array("records");
        out.element(Json{{"source", "a.jpg"}});
    }
    EXPECT_EQ(read(path), QByteArray("{}"));
}

// A writer that fails half-way (a value that cannot be written) leaves
// neither a half-written file nor its ".tmp", and its failure goes on.
TEST(JsonObjectStream, AFailedWriterLeavesTheOldFileAndNoTemporary) {
    test::TempFolder tmp;
    const QString path = tmp.file("ristiriidat.json");
    test::write_file(path, "{}");
    EXPECT_ANY_THROW(write_json_object(path, [](JsonObjectStream& out) {
        out.begin_object("existing_folders");
        out.field("a", 1);
        out.field("b", "\xff");
    }));
    EXPECT_EQ(read(path), QByteArray("{}"));
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
    write_json_object(path, [](JsonObjectStream& out) { out.member("scanned", 2); });
    EXPECT_EQ(read(path), QByteArray("{\n  \"scanned\": 2\n}"));
}

}  // namespace
}  // namespace arkistomo
