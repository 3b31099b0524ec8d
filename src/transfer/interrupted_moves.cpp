#include "transfer/interrupted_moves.h"

#include "common/error_text.h"
#include "planning/file_hash.h"
#include "platform/durable_file.h"
#include "transfer/move_manifest.h"
#include "transfer/run_outcomes.h"

#include <QFileInfo>

namespace arkistomo {
namespace {

/// Why the original may not go, or empty when it may.
QString keep_original_reason(const JournalEntry& entry) {
    const QFileInfo target(entry.target);
    if (!target.isFile() || target.size() != entry.target_size || sha256_file(entry.target) != entry.target_sha256)
        return QStringLiteral("kohdekopio on muuttunut keskeytyksen jälkeen");
    if (sha256_file(entry.source) != entry.target_sha256)
        return QStringLiteral("alkuperäinen on muuttunut keskeytyksen jälkeen");
    return {};
}

}  // namespace

bool finish_interrupted_move(JournalEntry& entry, FileTransfer& files) {
    const QFileInfo source(entry.source);
    if (!source.exists() && !source.isSymLink()) return false;
    QString reason;
    try {
        reason = keep_original_reason(entry);
        if (reason.isEmpty()) {
            // The killed run may not have flushed the copy yet.
            flush_files_and_names_to_disk({entry.target});
            files.remove_file(entry.source);
            return false;
        }
    } catch (const std::exception& error) {
        reason = error_text(error);
    }
    mark_original_kept(entry, entry.source, reason);
    return true;
}

bool rename_took_place(const RenameIntent& intent, FileTransfer& files) {
    const QFileInfo source(intent.source);
    if (source.exists() || source.isSymLink()) return false;
    try {
        return files.identity(intent.target) == intent.identity;
    } catch (const std::exception&) {
        return false;
    }
}

void recover_unreported_moves(const QString& destination, const JournalContents& journal, FileTransfer& files) {
    std::vector<ManifestEntry> moves;
    for (JournalEntry entry : journal.unreported()) {
        if (entry.outcome != JournalOutcome::moved) continue;
        finish_interrupted_move(entry, files);
        if (entry.outcome == JournalOutcome::moved)
            moves.push_back(manifest_entry(entry));
    }
    for (const auto& [index, intent] : journal.renames)
        if (!journal.entries.count(index) && rename_took_place(intent, files))
            moves.push_back({intent.source, intent.target, intent.identity.stat.size_bytes, intent.sha256});
    if (!moves.empty()) write_move_manifest(destination, moves);
}

}  // namespace arkistomo
