#pragma once
// Running a sort run (new or resumed) from the command line.

#include "transfer/sort_worker.h"

namespace arkistomo::cli {

/// Runs the request with a progress line on standard error; prints the
/// closing texts and records the run in the history. Gives the exit code.
int run_sort_and_report(const SortRequest& request, const nlohmann::ordered_json& settings, bool timing);

}  // namespace arkistomo::cli
