#include "transfer/interrupted_moves.h"

#include "common/error_text.h"
#include "planning/file_hash.h"
#include "transfer/move_manifest.h"
#include "transfer/report_row.h"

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
            files.remove_file(entry.source);
            return false;
        }
    } catch (const std::exception& error) {
        reason = error_text(error);
    }
    entry.outcome = JournalOutcome::delete_failed;
    entry.action = ACTION_ERROR;
    entry.note = QStringLiteral("Varmennettu kopio onnistui, mutta alkuperäistä ei poistettu: ") + reason;
    entry.failure = source.fileName() + QStringLiteral(": alkuperäisen poisto epäonnistui (") + reason + ')';
    return true;
}

void recover_unreported_moves(const QString& destination, const JournalContents& journal, FileTransfer& files) {
    std::vector<ManifestEntry> moves;
    for (JournalEntry entry : journal.unreported()) {
        if (entry.outcome != JournalOutcome::moved) continue;
        finish_interrupted_move(entry, files);
        if (entry.outcome == JournalOutcome::moved)
            moves.push_back({entry.source, entry.target, entry.target_size, entry.target_sha256});
    }
    if (!moves.empty()) write_move_manifest(destination, moves);
}

}  // namespace arkistomo
