/*
 * Writes, reads and finds the move manifests kept as siirto_<stamp>.json files in the
 * destination's report folder. write_move_manifest picks a fresh name from a microsecond stamp and
 * streams the entries, each starting as not undone. read_move_manifest parses a file and throws
 * with its path. pending_manifest_entries lists the entries not yet marked undone.
 * find_latest_move_manifest combines those two to choose the newest manifest, by modification
 * time, that still has pending entries or cannot be read. missing_folders lists the folders below
 * the destination that a move would have to create.
 */
#include "transfer/move_manifest.h"

#include "common/local_datetime.h"
#include "platform/durable_file.h"
#include "storage/json_stream.h"
#include "storage/json_values.h"
#include "transfer/run_reports.h"
#include "vocabulary/vocabulary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace arkistomo {

QString new_move_manifest_path(const QString& destination) {
    // Microsecond precision keeps two manifests written within the same second under different
    // names.
    const QString stamp = QString::fromStdString(LocalDateTime::now().file_stamp_us());
    return QDir::toNativeSeparators(
        QDir(reports_directory(destination)).filePath(QStringLiteral("siirto_%1.json").arg(stamp)));
}

QString write_move_manifest(const QString& destination, const std::vector<ManifestEntry>& entries,
                            const QStringList& created_folders) {
    const QString path = new_move_manifest_path(destination);
    write_move_manifest_to(path, entries, created_folders);
    return path;
}

// Entry by entry: a move of a whole library has as many entries as files,
// and its manifest is never held as one JSON tree.
void write_move_manifest_to(const QString& path, const std::vector<ManifestEntry>& entries,
                            const QStringList& created_folders) {
    write_json_object(path, [&](JsonObjectStream& manifest) {
        manifest.member("version", APP_VERSION.toStdString());
        manifest.member("created_at", LocalDateTime::now().iso_seconds());
        manifest.begin_array("entries");
        for (const ManifestEntry& entry : entries) {
            nlohmann::ordered_json item;
            item["source"] = QDir::toNativeSeparators(entry.source).toStdString();
            item["target"] = QDir::toNativeSeparators(entry.target).toStdString();
            // Every entry starts as not undone; an undo later marks it, and
            // pending_manifest_entries reads that mark.
            item["undone"] = false;
            item["target_size"] = entry.target_size;
            item["target_sha256"] = entry.target_sha256.toStdString();
            manifest.element(item);
        }
        manifest.end_array();
        // Returning here skips only the created_folders member, so readers must take its absence
        // to mean that no folders were created.
        if (created_folders.isEmpty()) return;
        nlohmann::ordered_json folders = nlohmann::ordered_json::array();
        for (const QString& folder : created_folders) folders.push_back(QDir::toNativeSeparators(folder).toStdString());
        manifest.member("created_folders", folders);
    });
}

// Walks upward from `folder` while each path is missing, prepending as it goes, so the list runs
// outermost first. With destination /d and folder /d/2020/05, where neither exists, the result is
// ["/d/2020", "/d/2020/05"].
QStringList missing_folders(const QString& destination, const QString& folder) {
    const QString top = QDir::cleanPath(QDir::fromNativeSeparators(destination));
    QStringList missing;
    for (QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
         path != top && !QFileInfo::exists(path); path = QFileInfo(path).path()) {
        // At a root, path() returns the path unchanged, so the walk would loop forever without
        // this break.
        if (QFileInfo(path).path() == path) break;  // the root: not below the destination
        missing.prepend(path);
    }
    return missing;
}

nlohmann::ordered_json read_move_manifest(const QString& path) {
    // The reason names the file: a user with several moves must know which one.
    const auto fail = [&](const QString& reason) {
        throw std::runtime_error((QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason).toStdString());
    };
    QString error;
    const std::optional<QByteArray> bytes = read_file_shared(path, &error);
    // fail always throws, so the parse below never sees an empty optional.
    if (!bytes) fail(error);
    try {
        return nlohmann::ordered_json::parse(bytes->constData(), bytes->constData() + bytes->size());
    } catch (const nlohmann::json::exception& error) {
        fail(QString::fromUtf8(error.what()));
    }
    // Never reached, since every path through the try either returns or throws.
    return {};
}

std::vector<std::size_t> pending_manifest_entries(const nlohmann::ordered_json& manifest) {
    std::vector<std::size_t> pending;
    // A manifest that is not an object, or has no entries array, counts as having nothing pending
    // rather than throwing.
    if (!manifest.is_object()) return pending;
    const auto entries = manifest.find("entries");
    if (entries == manifest.end() || !entries->is_array()) return pending;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const auto& entry = (*entries)[i];
        // Indices stay positions in the entries array even when non-object entries are skipped.
        if (!entry.is_object()) continue;
        const auto undone = entry.find("undone");
        // A missing "undone" member counts as pending, like a false one.
        if (undone == entry.end() || !json_truthy(*undone)) pending.push_back(i);
    }
    return pending;
}

std::optional<QString> find_latest_move_manifest(const QString& destination) {
    const QString folder = QDir(destination).filePath(REPORTS_FOLDER);
    // Returns none when the report folder is missing, without creating it.
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    std::optional<QString> latest;
    QDateTime latest_time;
    QDirIterator it(folder, {QStringLiteral("siirto_*.json")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        try {
            // A manifest whose every entry is undone offers nothing to undo.
            if (pending_manifest_entries(read_move_manifest(path)).empty()) continue;
        } catch (...) {
            // A damaged manifest may still list moved files: it is offered,
            // so that the undo says it cannot be read instead of saying
            // that there is no move.
        }
        const QDateTime modified = it.fileInfo().lastModified();
        // The comparison is strict, so when modification times are equal, the first manifest the
        // iterator yields is kept.
        if (!latest || modified > latest_time) {
            latest = QDir::toNativeSeparators(path);
            latest_time = modified;
        }
    }
    return latest;
}

}  // namespace arkistomo
