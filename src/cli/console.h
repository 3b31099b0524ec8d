#pragma once
// Writing Finnish text to the terminal.

#include <QString>

namespace arkistomo::cli {

/// Exit codes of every command.
enum ExitCode { EXIT_DONE = 0, EXIT_FAILURES = 1, EXIT_REFUSED = 2, EXIT_CANCELLED = 3 };

void print_out(const QString& text);  ///< standard output, with a line break
void print_err(const QString& text);  ///< standard error, with a line break

}  // namespace arkistomo::cli
