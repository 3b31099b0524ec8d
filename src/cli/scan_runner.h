#pragma once
// Running a scan from the command line with a progress bar and Ctrl+C.

#include "catalogue/scan_worker.h"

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

}  // namespace arkistomo::cli
