#pragma once
// Running a sort run (new or resumed) from the command line.

#include "transfer/sort_worker.h"

namespace arkistomo::cli {

/// Runs the request with a progress line on standard error; the run
/// records itself in the history with these settings. Prints the closing
/// texts and gives the exit code.
int run_sort_and_report(SortRequest request, const nlohmann::ordered_json& settings, bool timing);

}  // namespace arkistomo::cli
