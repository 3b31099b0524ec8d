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

/// How much of a preview a command needs.
enum class ScanDepth {
    full,        ///< every file read: dates, devices, issues, targets
    files_only,  ///< only which files the preview holds and their sizes
};

/// A validated folder pair and the preview made of it.
struct ValidatedScan {
    ScanOptions options;  ///< with the validated folders
    std::shared_ptr<ScanResult> result;
};

/// Checks the two folders of the command, then scans the source with Ctrl+C
/// installed. On any stop the message is printed and `exit_code` is set.
/// With ScanDepth::files_only the files are only listed, not read, when the
/// options keep every file in the preview whatever its date; their records
/// then hold the path, the media type and the size alone.
std::optional<ValidatedScan> validate_and_scan(const CommandLine& command, const QString& usage, int& exit_code,
                                               ScanDepth depth = ScanDepth::full);

/// The same for a command that only reads: the one positional argument is
/// the source, and the scan runs without a destination.
std::optional<ValidatedScan> validate_source_and_scan(const CommandLine& command, const QString& usage,
                                                      int& exit_code, ScanDepth depth = ScanDepth::full);

}  // namespace arkistomo::cli
