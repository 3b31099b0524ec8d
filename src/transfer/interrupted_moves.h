#pragma once
// Moves that a killed run wrote down in its journal but never put in a
// manifest. Every moved file must end up in a manifest, or it could never
// be undone.

#include "transfer/file_transfer.h"
#include "transfer/run_journal.h"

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

/// Writes a move manifest for the unreported moves of an interrupted run's
/// journal, the renames it had not yet written down as moves too (nothing
/// when there are none). For a new run that replaces the interrupted one.
/// Throws when the manifest cannot be written.
void recover_unreported_moves(const QString& destination, const JournalContents& journal,
                              FileTransfer& files);

}  // namespace arkistomo
