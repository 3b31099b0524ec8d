/*
 * Turns a tag document of ffprobe's shape into a capture date and a device name. tag_maps collects
 * the format's tag map and then each stream's, skipping members of the wrong type. date_of and
 * device_of scan those maps in that order and stop at the first map that yields a result.
 * ffprobe_tag is the case-insensitive lookup that the device search uses.
 */
#include "catalogue/video_tags.h"

#include "catalogue/capture_dates.h"
#include "common/casefold.h"

#include <QHash>
#include <vector>

namespace arkistomo {
namespace {

using Json = nlohmann::ordered_json;

// A value that is not a string is kept as its JSON text, so 42 gives "42"; null gives empty, which
// callers treat as absent.
QString text_form(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

std::vector<const Json*> tag_maps(const Json& document) {
    std::vector<const Json*> maps;
    if (!document.is_object()) return maps;
    const auto format = document.find("format");
    if (format != document.end() && format->is_object()) {
        const auto tags = format->find("tags");
        if (tags != format->end() && tags->is_object()) maps.push_back(&*tags);
    }
    const auto streams = document.find("streams");
    if (streams == document.end() || !streams->is_array()) return maps;
    for (const Json& stream : *streams) {
        if (!stream.is_object()) continue;
        const auto tags = stream.find("tags");
        if (tags != stream.end() && tags->is_object()) maps.push_back(&*tags);
    }
    return maps;
}

// Date keys are matched exactly as written: "Creation_Time" is not one.
std::optional<LocalDateTime> date_of(const std::vector<const Json*>& maps) {
    for (const Json* tags : maps)
        for (const char* key : {"creation_time", "com.apple.quicktime.creationdate", "date"}) {
            const auto value = tags->find(key);
            if (value == tags->end() || !value->is_string()) continue;
            // A string that does not parse does not end the search: the next key, then the next
            // map, is tried.
            if (auto date = parse_datetime(QString::fromStdString(value->get<std::string>())))
                return date;
        }
    return std::nullopt;
}

// The make is left out when the model already contains it ("Apple" with
// "Apple iPhone 15" gives "Apple iPhone 15").
QString device_of(const std::vector<const Json*>& maps) {
    for (const Json* tags : maps) {
        const QString model = ffprobe_tag(
            *tags, {"make_and_model", "com.apple.quicktime.model", "com.android.model", "model"});
        const QString make =
            ffprobe_tag(*tags, {"com.apple.quicktime.make", "com.android.manufacturer", "make"});
        // With make "apple" and model "Apple iPhone 15", the folded model contains the folded
        // make, so the model alone is returned.
        if (!make.isEmpty() && !model.isEmpty() && !casefold(model).contains(casefold(make)))
            return make + QLatin1Char(' ') + model;
        // A map with only a model or only a make still ends the search; a later map is never
        // combined with it.
        if (!model.isEmpty()) return model;
        if (!make.isEmpty()) return make;
    }
    return {};
}

}  // namespace

QString ffprobe_tag(const Json& tags, std::initializer_list<const char*> names) {
    if (!tags.is_object()) return {};
    QHash<QString, const Json*> by_folded_key;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        by_folded_key.insert(casefold(QString::fromStdString(it.key())), &it.value());
    for (const char* name : names) {
        const Json* value = by_folded_key.value(casefold(QString::fromUtf8(name)), nullptr);
        if (!value || value->is_null()) continue;
        const QString text = text_form(*value);
        // A value whose text is empty lets the next name be tried.
        if (!text.isEmpty()) return string_value(text);
    }
    return {};
}

VideoMetadata video_metadata_from_document(const Json& document) {
    const std::vector<const Json*> maps = tag_maps(document);
    return {date_of(maps), device_of(maps)};
}

}  // namespace arkistomo
