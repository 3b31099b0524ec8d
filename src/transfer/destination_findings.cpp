#include "transfer/destination_findings.h"

#include "transfer/move_manifest.h"
#include "transfer/resume_plan.h"
#include "transfer/run_history.h"
#include "transfer/run_lock.h"
#include "transfer/run_state.h"

namespace arkistomo {

// A file-system error while searching counts as no manifest.
bool has_undoable_move(const QString& destination) {
    try {
        return find_latest_move_manifest(destination).has_value();
    } catch (...) {
        return false;
    }
}

DestinationFindings look_at_destination(const QString& destination) {
    const std::optional<std::int64_t> remaining = resumable_remaining(destination);
    DestinationFindings findings{history_has_entries(destination), remaining.has_value(),
                                 has_undoable_move(destination),
                                 remaining ? resume_offer_text(*remaining) : QString()};
    try {
        findings.in_use = destination_in_use(destination);
    } catch (...) {
        // A lock file that cannot be opened is the run's own business; it
        // refuses then with the system's reason.
    }
    return findings;
}

}  // namespace arkistomo
