#pragma once
// Moves that a killed run wrote down in its journal but never put in a
// manifest. Every moved file must end up in a manifest, or it could never
// be undone.

#include "transfer/file_transfer.h"
#include "transfer/run_journal.h"

#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace arkistomo {

/// A move whose original still exists: the run was killed between writing
/// the move down and deleting the original. When the copy and the original
/// both still hold the content written down, the original is deleted and
/// the move stands. Otherwise the entry becomes a verified copy whose
/// original was kept, and true is returned: the changed entry must be
/// written to the journal again.
bool finish_interrupted_move(JournalEntry& entry, FileTransfer& files);

/// True when a move by rename that a killed run wrote down took place: the
/// original name is free and the very file it named is at the target.
bool rename_took_place(const RenameIntent& intent, FileTransfer& files);

/// The move by rename whose own journal line a power cut lost: the
/// announced original's name is free and a file in `folder` has its
/// identity. Gives the rename as it would have been written down, with
/// the target found and its digest; none otherwise.
std::optional<RenameIntent> lost_rename(const RenameIntent& announced, const QString& folder, FileTransfer& files);

/// Finishes the unreported moves of an interrupted run's journal and
/// writes a move manifest for them (nothing when there are none), for a new
/// run that replaces the interrupted one. A move run's copy that was
/// renamed into place but not yet written down (its `state` tells the
/// record's source) is finished as a move too, and so is a move by rename
/// that took place but was not yet written down (or whose line a power
/// cut lost), so that no moved file is left outside every manifest. Gives each finished move's original path
/// (as stored) and its target: the new run may have planned those
/// originals. Throws when the manifest cannot be written.
std::map<QString, QString> recover_unreported_moves(const QString& destination, const JournalContents& journal,
                                                    const std::optional<nlohmann::ordered_json>& state,
                                                    FileTransfer& files);

}  // namespace arkistomo
