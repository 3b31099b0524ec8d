#pragma once
// The JSON form of a media record, as the run-state file and the move
// manifests keep it: one object of fifteen keys in the record's field order.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "catalogue/media_record.h"

namespace arkistomo {

/// The record as a JSON object. "capture_date" is ISO 8601 with the
/// microseconds only when they are not zero, or "" for no date; "width" and
/// "height" are null when unknown.
nlohmann::ordered_json record_to_data(const MediaRecord& record);

/// The text of record_to_data(record) as json_text would print it inside a
/// value indented by `indentation` spaces: the same bytes, written without
/// building the object first (a large run's state holds every record).
std::string record_json_text(const MediaRecord& record, unsigned indentation);

/// The record stored in `value`, or none when `value` is not an object or
/// one of its values cannot be read as its field (a "width" of "abc", an
/// "issues" that is not a list). Missing keys take the record's defaults;
/// never throws.
std::optional<MediaRecord> record_from_data(const nlohmann::ordered_json& value);

/// Where a stored record comes from and goes to.
struct StoredRecordPaths {
    QString source;
    QString relative_target;
};

/// The record's two paths exactly as record_from_data reads them, and none
/// where it reads no record; without reading the other fields, for a check
/// of every record of a large state.
std::optional<StoredRecordPaths> record_paths_from_data(const nlohmann::ordered_json& value);

/// A record object packed into a JSON binary value (MessagePack), as a run
/// state read from its file holds each of its records: a state lists every
/// record of its run, and as a tree of objects that of a 100 000-file run
/// takes some hundreds of megabytes, packed a fifth of that.
nlohmann::ordered_json packed_record(const nlohmann::ordered_json& record);

/// The stored record as an object again; any other value (an object, or
/// what a damaged state holds instead of a record) as it is.
nlohmann::ordered_json unpacked_record(const nlohmann::ordered_json& stored);

}  // namespace arkistomo
