#pragma once
// The one way every JSON state file (run state, run history, move
// manifests) is written: readers see either the old or the new complete
// file, also after a crash or a power cut.

#include <QString>
#include <nlohmann/json.hpp>

namespace arkistomo {

/// The JSON text as the state files keep it: 2-space indentation, keys in
/// insertion order, non-ASCII characters as they are, no final line break.
std::string json_text(const nlohmann::ordered_json& value);

/// Writes the value to "{file name}.tmp" beside `path`, flushes it to the
/// disk, renames it over `path` in one step (replacing an old file) and
/// flushes the folder. Parent folders are created first. Throws
/// std::system_error or nlohmann::json::exception, after removing the
/// ".tmp"; a leftover ".tmp" of an earlier crash is simply overwritten,
/// never read.
void atomic_json_write(const QString& path, const nlohmann::ordered_json& value);

/// The same for a JSON text that is already rendered.
void atomic_text_write(const QString& path, const std::string& text);

}  // namespace arkistomo
