#pragma once
// The --json files of the commands: findings for scripts.

#include <QString>
#include <exception>
#include <nlohmann/json.hpp>

namespace arkistomo::cli {

/// Writes the document to the path (relative to the working folder) the way
/// every JSON file of the program is written; prints the reason and gives
/// false when that fails.
bool write_json_output(const QString& path, const nlohmann::ordered_json& document);

/// "JSON-tiedostoa ei voitu kirjoittaa: {reason}"
QString json_write_failed_text(const std::exception& error);

}  // namespace arkistomo::cli
