#pragma once
// The move manifest: every completed move of a run, from which the run
// can be undone. Written once at the end of a move run, then rewritten by
// every undo of it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace arkistomo {

struct ManifestEntry {
    QString source;
    QString target;
    std::int64_t target_size = 0;
    QString target_sha256;
};

/// Writes "siirto_{stamp}.json" into the destination's report folder and
/// gives its path. The folders the run created below the destination
/// (parents before children) are kept under "created_folders", so that an
/// undo can take away the ones it leaves empty. Throws on failure.
QString write_move_manifest(const QString& destination, const std::vector<ManifestEntry>& entries,
                            const QStringList& created_folders = {});

/// The folders from the destination down to the folder that do not exist
/// yet, parents first; empty when the folder exists.
QStringList missing_folders(const QString& destination, const QString& folder);

/// The path write_move_manifest would choose now, for a run that writes it
/// down in its journal before it writes the manifest there.
QString new_move_manifest_path(const QString& destination);
void write_move_manifest_to(const QString& path, const std::vector<ManifestEntry>& entries,
                            const QStringList& created_folders = {});

/// The manifest with files still to restore that was modified last, or
/// none. Never creates the report folder. A manifest that cannot be read
/// counts as one with files to restore: the undo then tells that it cannot
/// be read and restores nothing from it.
std::optional<QString> find_latest_move_manifest(const QString& destination);

/// Reads and parses a manifest; throws "{path}: {reason}" when it cannot.
nlohmann::ordered_json read_move_manifest(const QString& path);

/// Indices of the entries of a parsed manifest that are not undone yet
/// (entries that are not objects are ignored).
std::vector<std::size_t> pending_manifest_entries(const nlohmann::ordered_json& manifest);

}  // namespace arkistomo
