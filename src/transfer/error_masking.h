#pragma once
// Masking of error texts that are stored or shown outside the running
// program (run-state file, update check, error report): no full folder
// paths and no home folder leave the machine.

#include <QString>

namespace arkistomo {

/// Longest masked text, in characters.
inline constexpr int SANITIZED_ERROR_LIMIT = 1000;

/// Windows paths to the end of their line and POSIX paths of three or more
/// components become "<polku>", the user's home folder "<kotikansio>";
/// the result is cut to 1000 characters. Never fails.
QString sanitize_error(const QString& value);

/// The same with the home folder given, for tests and callers that know it.
QString sanitize_error(const QString& value, const QString& home_folder);

}  // namespace arkistomo
