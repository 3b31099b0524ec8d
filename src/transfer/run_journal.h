#pragma once
// The run journal: what a run has done, one JSON line per step, appended as
// the run goes and kept beside the run-state file.
//
// The journal is what makes a kill at any moment safe. A resumed run
// neither redoes nor retries what it lists and carries its rows, counters
// and moves into its own reports and manifest; a later run removes the
// temporary copies it names. Lines are appended, never rewritten, so the
// cost stays linear in the number of records, and a kill leaves at most
// one torn line at the end, which reading ignores.
//
// One writer (the run's worker thread); readers only read.

#include "platform/append_file.h"
#include "platform/system/file_stat.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace arkistomo {

/// Beside "kesken_oleva_ajo.json" in the report folder.
inline const QString RUN_JOURNAL_FILE_NAME = QStringLiteral("kesken_oleva_ajo.jsonl");
/// The undo's journal; it only names temporary copies.
inline const QString UNDO_JOURNAL_FILE_NAME = QStringLiteral("kesken_oleva_kumous.jsonl");

/// report folder / name; creates the report folder.
QString journal_path(const QString& destination, const QString& name);

/// Which counter a handled record moved, and so how a resumed run counts it.
enum class JournalOutcome {
    copied,
    moved,
    verification_failed,
    delete_failed,  ///< verified copy, original kept
    duplicate_skipped,
    only_new_skipped,
    resume_skipped,  ///< a resumed run's skip that changes no counter
    failed,
};

/// One handled record, with everything its report row, counters, failure
/// line and (for a move) manifest entry need besides the record itself.
struct JournalEntry {
    std::int64_t index = 0;  ///< position in the run state's "records"
    JournalOutcome outcome = JournalOutcome::failed;
    QString action;
    QString target;
    QString target_name;
    QString verification;
    QString note;
    QString failure;  ///< the failure line, when there is one
    QString at;       ///< local time, ISO 8601 to the second
    // A move's manifest entry.
    QString source;
    std::int64_t target_size = 0;
    QString target_sha256;
};

/// A move by rename of the file of record `index`, written down before the
/// rename: a kill right after it leaves the file at `target` with this
/// identity, its original name gone, and no outcome line.
struct RenameIntent {
    std::int64_t index = 0;
    QString source;
    QString target;
    sys::FileIdentity identity;  ///< of the source, taken before its digest was read
    QString sha256;              ///< the content's digest, for the manifest
};

/// What a journal holds. For an index written twice (a move whose
/// original could not be deleted after all) the later line counts.
struct JournalContents {
    std::vector<QString> temporaries;
    /// Index → the final name a copy was going to; a kill after the rename
    /// and before the outcome line leaves a finished copy there.
    std::map<std::int64_t, QString> copy_targets;
    /// Index → a move by rename that was about to happen.
    std::map<std::int64_t, RenameIntent> renames;
    /// Index → the identity of an original a move may rename, written
    /// down on the disk ahead for a group of records (without a target
    /// or digest): a rename's own line reaches the disk only with its
    /// group, and a power cut may lose it while the rename stands.
    std::map<std::int64_t, RenameIntent> announced;
    std::map<std::int64_t, JournalEntry> entries;
    /// Indices whose rows are in reports already written (a cancelled run
    /// writes its reports and manifest before it can be resumed).
    std::set<std::int64_t> reported;
    /// An undo's journal: manifest path → the positions of the entries it
    /// put back, with the time of each.
    std::map<QString, std::map<std::size_t, QString>> undone;
    /// An undo's journal: manifest path → the positions of the entries it
    /// had begun to put back (a kill may have left the file in both places).
    std::map<QString, std::set<std::size_t>> undo_started;
    /// The run-history entries the run wrote down before writing them into
    /// the history: a kill in between must not lose the run from it.
    std::vector<nlohmann::ordered_json> history;
    /// The run completed and was about to delete its state and journal: a
    /// kill while they were deleted leaves files that only need to go.
    bool finished = false;

    /// Entries not yet in any written report, in index order.
    std::vector<JournalEntry> unreported() const;
    /// One past the highest handled index, or none when nothing is handled.
    std::optional<std::int64_t> next_index() const;
    /// Forgets every line about an index outside a state of `count`
    /// records: a damaged line must not count as a handled record.
    void keep_indices_below(std::int64_t count);
};

/// Reads a journal; a missing file is an empty journal. Never throws.
JournalContents read_journal(const QString& path);

/// Appends to a journal.
class JournalWriter {
public:
    JournalWriter(const QString& path, AppendFile::Start start);

    /// Written before the temporary copy is created; a sort run also names
    /// the record and the final name the copy goes to.
    void temporary(const QString& path, std::optional<std::int64_t> index = std::nullopt,
                   const QString& target = {});
    /// Written before a move renames its file into place; `durable` when
    /// no announcement on the disk already holds the original's identity.
    void renaming(const RenameIntent& intent, bool durable);
    /// The originals a move may rename next, on the disk before this
    /// returns: one flush for a group in place of one per rename.
    void announcing(const std::vector<RenameIntent>& originals);
    /// With `durable` the line is on the disk before this returns: a move
    /// writes its line so before it deletes the original.
    void entry(const JournalEntry& entry, bool durable);
    /// Everything written so far is in written reports. `durable` when the
    /// journal outlives the run (a cancelled run): a completed run deletes
    /// it right after, and a flush there would make the system write out
    /// every copy of the run at once. The run's history entry, if any, goes
    /// in the same write, before its entry is put into the history: a kill
    /// leaves both lines or neither.
    void reported(bool durable, const std::optional<nlohmann::ordered_json>& history = std::nullopt);
    /// Written, on the disk, right before the run's manifest: once that
    /// file exists, everything written before this line is in the written
    /// reports and manifest, even if the run is killed before reported().
    void manifest(const QString& path);
    /// An undo begins to put the manifest's entry at `position` back,
    /// through the temporary copy `path`.
    void undo_started(const QString& path, const QString& manifest, std::size_t position);
    /// An undo put the manifest's entry at `position` back at `at`.
    void undone(const QString& manifest, std::size_t position, const QString& at);
    /// Written by a completed run after its history entry and before it
    /// writes that into the history and deletes its state and then this
    /// journal: a journal left with this line, with or without the state,
    /// belongs to a finished run.
    void finished();

    const QString& path() const { return file_.path(); }

private:
    AppendFile file_;
};

/// Removes the temporary copies that the destination's run journal (read
/// by the caller, who needs it anyway) and undo journal name, the undo's
/// journal itself, and the half-written run state and manifests that a
/// kill left in the report folder. Only for a holder of the destination's
/// lock: then nobody else can be writing them.
void remove_leftover_temporaries(const QString& destination, const JournalContents& run_journal);

/// A free temporary name in the folder, short and of fixed length
/// (".ark-{16 hex digits}.tmp") whatever the file's own name is.
QString new_temporary_path(const QString& folder);

/// True for names that new_temporary_path makes.
bool is_temporary_copy_name(const QString& name);

/// Deletes every file of the folder whose name new_temporary_path could
/// have made, whether a journal names it or not. Only for a holder of the
/// destination's lock, in a folder its run plans to write into: then no
/// run of ours can be writing them.
void remove_own_temporaries(const QString& folder);

}  // namespace arkistomo
