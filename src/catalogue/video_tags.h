#pragma once
// The capture date and device of a video from its tag maps, by the rules
// that apply to ffprobe's JSON output: the document has the shape that
// `ffprobe -show_entries format_tags=…:stream_tags=… -of json` prints, the
// format's "tags" first and then each stream's, in stream order.
//
// Stateless; any thread may call these.

#include "common/local_datetime.h"

#include <QString>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>

namespace arkistomo {

struct VideoMetadata {
    std::optional<LocalDateTime> capture_date;
    QString device;  ///< raw device text, possibly empty
};

/// The tags that the probe's command line asks for (-show_entries), the
/// only ones read.
inline constexpr const char* VIDEO_TAG_NAMES[] = {
    "creation_time", "com.apple.quicktime.creationdate", "date",
    "make", "model", "make_and_model",
    "com.apple.quicktime.make", "com.apple.quicktime.model", "com.android.manufacturer",
    "com.android.model"};

/// The date is the first value of "creation_time",
/// "com.apple.quicktime.creationdate", "date" (exact spelling) in the first
/// tag map that has one that parses; the device comes from the first map
/// that has a model or a make (any letter case), the make left out when the
/// model contains it. Members of the wrong type are ignored.
VideoMetadata video_metadata_from_document(const nlohmann::ordered_json& document);

/// The value of the first of `names` present in the tag map with a
/// non-empty value, keys compared after case folding (of two keys that fold
/// alike the later wins), trimmed. Empty when none is, or when `tags` is
/// not an object.
QString ffprobe_tag(const nlohmann::ordered_json& tags, std::initializer_list<const char*> names);

}  // namespace arkistomo
