#pragma once
// Running a scan from the command line with a progress bar and Ctrl+C.

#include "cli/arguments.h"
#include "preview/scan_worker.h"

#include <memory>
#include <optional>

namespace arkistomo::cli {

struct ScanOutcome {
    std::shared_ptr<ScanResult> result;  ///< empty when cancelled or failed
    bool cancelled = false;
    QString error;
};

/// Scans with the options, drawing progress on standard error.
ScanOutcome run_scan(const ScanOptions& options);

/// A validated folder pair and the preview made of it.
struct ValidatedScan {
    ScanOptions options;  ///< with the validated folders
    std::shared_ptr<ScanResult> result;
};

/// Checks the two folders of the command, then scans the source with Ctrl+C
/// installed. On any stop the message is printed and `exit_code` is set.
std::optional<ValidatedScan> validate_and_scan(const CommandLine& command, const QString& usage, int& exit_code);

/// The same for a command that only reads: the one positional argument is
/// the source, and the scan runs without a destination.
std::optional<ValidatedScan> validate_source_and_scan(const CommandLine& command, const QString& usage,
                                                      int& exit_code);

}  // namespace arkistomo::cli
