#include "transfer/interrupted_moves.h"

#include "common/error_text.h"
#include "planning/file_hash.h"
#include "planning/name_collisions.h"
#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "storage/json_values.h"
#include "transfer/move_manifest.h"
#include "transfer/record_json.h"
#include "transfer/report_row.h"
#include "transfer/run_outcomes.h"

#include <QDir>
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

/// Whether a path a journal names lies inside the destination: the journal
/// may be damaged.
bool inside_destination(const QString& destination, const QString& path) {
    return QFileInfo(path).absoluteFilePath().startsWith(QDir(destination).absolutePath() + QLatin1Char('/'));
}

/// The state's record at `index`, when the state has one.
std::optional<MediaRecord> state_record(const nlohmann::ordered_json& state, std::int64_t index) {
    const auto records = state.find("records");
    if (records == state.end() || !records->is_array() || index < 0 ||
        index >= static_cast<std::int64_t>(records->size()))
        return std::nullopt;
    return record_from_data(unpacked_record((*records)[static_cast<std::size_t>(index)]));
}

/// The move of a copy that the killed run renamed into place but had not
/// yet written down, when the copy holds its record's content; none
/// otherwise (a partial copy never stands under the final name).
std::optional<JournalEntry> unrecorded_move(const QString& destination, const nlohmann::ordered_json& state,
                                            std::int64_t index, const QString& target) {
    // Only a copy inside the destination: the journal may be damaged.
    if (!inside_destination(destination, target)) return std::nullopt;
    const std::optional<MediaRecord> record = state_record(state, index);
    const QFileInfo copy(target), source(record ? record->source : QString());
    if (!record || !copy.isFile() || copy.isSymLink() || !source.isFile() || copy.size() != source.size())
        return std::nullopt;
    JournalEntry e;
    e.index = index;
    e.outcome = JournalOutcome::moved;
    e.action = ACTION_MOVED;
    e.source = QDir::toNativeSeparators(record->source);
    e.target = QDir::toNativeSeparators(target);
    e.target_name = copy.fileName();
    e.target_size = copy.size();
    try {
        e.target_sha256 = sha256_file(target);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return e;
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
    // A link at the target is not the file that was renamed, whatever it points to.
    if (QFileInfo(intent.target).isSymLink()) return false;
    try {
        return files.identity(intent.target) == intent.identity;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<RenameIntent> lost_rename(const RenameIntent& announced, const QString& folder, FileTransfer& files) {
    const QFileInfo source(announced.source);
    if (source.exists() || source.isSymLink()) return std::nullopt;
    const std::optional<QStringList> entries = list_folder_entries(folder);
    if (!entries) return std::nullopt;
    for (const QString& entry : *entries) {
        try {
            // A link is not the file that was renamed, whatever it points to.
            if (QFileInfo(entry).isSymLink() || files.identity(entry) != announced.identity) continue;
            RenameIntent found = announced;
            found.target = QDir::toNativeSeparators(entry);
            found.sha256 = sha256_file(entry);
            return found;
        } catch (const std::exception&) {
            // Vanished or unreadable: not the file looked for.
        }
    }
    return std::nullopt;
}

std::map<QString, QString> recover_unreported_moves(const QString& destination, const JournalContents& journal,
                                                    const std::optional<nlohmann::ordered_json>& state,
                                                    FileTransfer& files) {
    std::vector<JournalEntry> moves;
    for (const JournalEntry& entry : journal.unreported())
        if (entry.outcome == JournalOutcome::moved) moves.push_back(entry);
    if (state && json_member_text(*state, "mode") == QLatin1String("move"))
        for (const auto& [index, target] : journal.copy_targets)
            if (!journal.entries.count(index))
                if (auto entry = unrecorded_move(destination, *state, index, target)) moves.push_back(std::move(*entry));
    std::vector<ManifestEntry> manifest;
    std::map<QString, QString> finished;
    for (JournalEntry& entry : moves) {
        const QString original = entry.source;
        finish_interrupted_move(entry, files);
        if (entry.outcome != JournalOutcome::moved) continue;
        manifest.push_back(manifest_entry(entry));
        finished[original] = entry.target;
    }
    // A rename leaves nothing to delete: the file itself is at the target.
    for (const auto& [index, intent] : journal.renames)
        if (!journal.entries.count(index) && !finished.count(intent.source) &&
            inside_destination(destination, QDir::fromNativeSeparators(intent.target)) &&
            rename_took_place(intent, files)) {
            manifest.push_back({intent.source, intent.target, intent.identity.stat.size_bytes, intent.sha256});
            finished[intent.source] = intent.target;
        }
    if (state && json_member_text(*state, "mode") == QLatin1String("move"))
        for (const auto& [index, announced] : journal.announced) {
            if (journal.entries.count(index) || journal.renames.count(index) || finished.count(announced.source))
                continue;
            // Only the record's own original, in its own folder: the journal may be damaged.
            const std::optional<MediaRecord> record = state_record(*state, index);
            if (!record || !same_path(record->source, announced.source)) continue;
            const QString folder = QDir(destination).filePath(QDir::fromNativeSeparators(record->relative_target));
            if (!inside_destination(destination, folder)) continue;
            if (auto intent = lost_rename(announced, folder, files)) {
                manifest.push_back({intent->source, intent->target, intent->identity.stat.size_bytes, intent->sha256});
                finished[intent->source] = intent->target;
            }
        }
    if (!manifest.empty()) write_move_manifest(destination, manifest);
    return finished;
}

}  // namespace arkistomo
