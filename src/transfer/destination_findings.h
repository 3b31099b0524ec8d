#pragma once
// What a destination folder holds from earlier runs: a run history, an
// interrupted run that can be resumed, a move that can be undone. The
// window's history, resume and undo buttons follow these.
//
// Finding out reads the disk (the history file, the run state, the report
// folder's listing), which on a network share or a drive that has gone
// away can take seconds; the window therefore asks off its own thread.
// Any thread may call these.

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace arkistomo {

struct DestinationFindings {
    bool has_history = false;
    bool has_resumable_run = false;
    bool has_undoable_move = false;
    /// The line offering to resume the interrupted run; empty without one.
    QString resume_offer;
    /// Another run or undo holds the destination's lock right now.
    bool in_use = false;
};

/// False when nothing is found or it cannot be read.
bool has_undoable_move(const QString& destination);

/// All of them at once, and the offer to resume.
DestinationFindings look_at_destination(const QString& destination);

}  // namespace arkistomo
