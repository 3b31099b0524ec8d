#pragma once
// The --json files of the commands: findings for scripts.

#include <QString>
#include <exception>
#include <functional>

#include "storage/json_stream.h"

namespace arkistomo::cli {

/// Writes a document to the path (relative to the working folder) piece by
/// piece: `write` gives its members, which may grow with the library, and
/// the file is put in place whole once they are all written. Prints the
/// reason and gives false when that fails, leaving no file of its own.
bool write_json_output(const QString& path, const std::function<void(JsonObjectStream&)>& write);

/// "JSON-tiedostoa ei voitu kirjoittaa: {reason}"
QString json_write_failed_text(const std::exception& error);

}  // namespace arkistomo::cli
