#include "transfer/leftover_cleanup.h"

#include "platform/filesystem_path.h"
#include "transfer/run_history.h"
#include "transfer/run_lock.h"
#include "transfer/run_reports.h"
#include "transfer/run_state.h"
#include "transfer/undo_worker.h"
#include "vocabulary/vocabulary.h"

#include <QFile>
#include <QFileInfo>

namespace arkistomo {
namespace {

/// True when a new run's recovery could still finish a move from the
/// journal: a move not yet in a manifest, or a rename without its outcome.
bool holds_unreported_moves(const JournalContents& journal) {
    for (const JournalEntry& entry : journal.unreported())
        if (entry.outcome == JournalOutcome::moved) return true;
    for (const auto& [index, intent] : journal.renames)
        if (!journal.entries.count(index)) return true;
    return false;
}

/// True when nothing can use the journal any more: its run completed or
/// reported every record, or no state is left to resume it (a test run
/// keeps none) and no move in it waits for recovery.
bool journal_is_spent(const QString& destination, const JournalContents& journal) {
    if (journal.finished) return true;
    if (!QFileInfo::exists(run_state_path(destination))) return !holds_unreported_moves(journal);
    // Killed between its reports and the word that it was over: a state
    // that cannot be resumed would otherwise stay for good.
    return stored_run_fully_reported(destination, journal);
}

}  // namespace

void clean_up_after_killed_runs(const QString& destination, const JournalContents& run_journal) {
    finish_interrupted_undo(destination);
    remove_leftover_temporaries(destination, run_journal);
    // A journal whose entries could not go into the history (a full disk)
    // stays until they can.
    if (!add_history_entries(destination, run_journal.history)) return;
    const QString journal = journal_path(destination, RUN_JOURNAL_FILE_NAME);
    if (!QFileInfo::exists(journal) || !journal_is_spent(destination, run_journal)) return;
    // The state before the journal, as the completed run deletes them: the
    // journal left alone still says that its run is over.
    QFile::remove(run_state_path(destination));
    QFile::remove(journal);
}

void clean_up_destination(const QString& destination) {
    try {
        if (!QFileInfo(join_native(destination, REPORTS_FOLDER)).isDir()) return;
        const std::optional<FileLock> lock = lock_destination(destination);
        if (!lock) return;
        clean_up_after_killed_runs(destination, read_journal(journal_path(destination, RUN_JOURNAL_FILE_NAME)));
    } catch (...) {
        // Leftovers that cannot be removed now are removed by the next run.
    }
}

}  // namespace arkistomo
