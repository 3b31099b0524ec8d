#include "transfer/destination_findings.h"

#include "transfer/move_manifest.h"
#include "transfer/run_history.h"
#include "transfer/run_state.h"

namespace arkistomo {

bool has_run_history(const QString& destination) { return !load_history(destination).empty(); }

bool has_resumable_run(const QString& destination) {
    try {
        return load_resume_state(destination).has_value();
    } catch (...) {
        return false;
    }
}

// A file-system error while searching counts as no manifest.
bool has_undoable_move(const QString& destination) {
    try {
        return find_latest_move_manifest(destination).has_value();
    } catch (...) {
        return false;
    }
}

DestinationFindings look_at_destination(const QString& destination) {
    return {destination, has_run_history(destination), has_resumable_run(destination),
            has_undoable_move(destination)};
}

}  // namespace arkistomo
