#pragma once
// What a killed run or undo leaves in the report folder, and how the next
// holder of the destination's lock puts it right: the undo it finishes,
// the temporaries and half-written files it removes, the history entry a
// completed run had not yet written, and the state and journal of a run
// that had completed.

#include "transfer/run_journal.h"

#include <QString>

namespace arkistomo {

/// Finishes a killed undo, removes every leftover of the program's own
/// names in the report folder (and the temporaries the journals name),
/// writes into the history the entries that the killed run wrote down and
/// the history lacks, and removes the state and journal of a run that has
/// nothing left to resume or recover. `run_journal` is the destination's
/// run journal as read by the caller. Only for a holder of the lock.
void clean_up_after_killed_runs(const QString& destination, const JournalContents& run_journal);

/// The same for a destination where nothing is to be resumed: takes the
/// lock for the time of the clean-up. Does nothing when another run holds
/// the lock or the destination has no report folder (a folder only typed
/// in must not appear on the disk). Never throws.
void clean_up_destination(const QString& destination);

}  // namespace arkistomo
