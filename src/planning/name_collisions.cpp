#include "planning/name_collisions.h"

#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <system_error>

#include "catalogue/media_discovery.h"
#include "planning/file_hash.h"
#include "platform/filesystem_path.h"

namespace fs = std::filesystem;

namespace arkistomo {
namespace {

/// Anything at the path counts, a dangling link too: copying onto a link
/// would write through it. A path whose state cannot be read counts as
/// free, so that the copy itself reports the failure instead of this
/// search running forever.
bool path_taken(const QString& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(to_fs_path(path), ec);
    return !ec && status.type() != fs::file_type::not_found;
}

std::optional<std::int64_t> file_size_of(const QString& path) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(to_fs_path(path), ec);
    if (ec) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

std::optional<QString> digest_of(const QString& path) {
    try {
        return sha256_file(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool same_content(const QString& a, const QString& b) {
    std::optional<QString> da = digest_of(a);
    if (!da) return false;
    std::optional<QString> db = digest_of(b);
    return db && *da == *db;
}

/// The media files of the folder whose size is `size`, with digests;
/// none when the folder cannot be listed.
std::optional<std::vector<IdenticalCandidate>> candidates_of_size(const QString& folder,
                                                                  std::int64_t size,
                                                                  const FolderLister& list_folder) {
    std::optional<QStringList> entries = list_folder(folder);
    if (!entries) return std::nullopt;
    std::vector<IdenticalCandidate> found;
    for (const QString& entry : *entries) {
        std::error_code ec;
        if (!fs::is_regular_file(to_fs_path(entry), ec) || ec) continue;
        if (!is_media_file(entry)) continue;
        if (file_size_of(entry) != size) continue;
        if (std::optional<QString> digest = digest_of(entry)) found.push_back({entry, *digest});
    }
    return found;
}

}  // namespace

QString safe_destination_path(const QString& target_folder, const QString& file_name) {
    QString candidate = join_native(target_folder, file_name);
    if (!path_taken(candidate)) return candidate;
    const QString stem = name_without_extension(file_name);
    const QString extension = extension_as_written(file_name);
    for (qint64 n = 1;; ++n) {
        candidate = join_native(target_folder, stem + QStringLiteral(" (%1)").arg(n) + extension);
        if (!path_taken(candidate)) return candidate;
    }
}

SameNameResolution resolve_same_name_destination(const QString& source_path,
                                                 const QString& target_folder,
                                                 const QString& policy,
                                                 const std::optional<QString>& planned_file_name) {
    QString name = planned_file_name.value_or(QString());
    if (name.isEmpty()) name = QFileInfo(source_path).fileName();
    QString candidate = join_native(target_folder, name);
    if (!path_taken(candidate)) return {candidate, QString(), std::nullopt};

    if (policy == DUPLICATE_SIZE || policy == DUPLICATE_SHA256) {
        std::optional<std::int64_t> source_size = file_size_of(source_path);
        bool same_size = source_size && source_size == file_size_of(candidate);
        if (same_size && policy == DUPLICATE_SIZE)
            return {std::nullopt, SKIP_SAME_NAME_AND_SIZE, candidate};
        if (same_size && same_content(source_path, candidate))
            return {std::nullopt, SKIP_IDENTICAL_SAME_NAME, candidate};
    }
    return {safe_destination_path(target_folder, name), QString(), candidate};
}

std::optional<QStringList> list_folder_entries(const QString& folder) {
    std::error_code ec;
    fs::directory_iterator it(to_fs_path(folder), ec);
    if (ec) return std::nullopt;
    QStringList entries;
    while (it != fs::directory_iterator()) {
        entries.append(join_native(folder, from_fs_path(it->path().filename())));
        // A folder that fails part-way has not been listed: a partial list
        // would be cached as the folder's truth for the rest of the run.
        if (it.increment(ec); ec) return std::nullopt;
    }
    return entries;
}

std::optional<QString> find_identical_in_target_folder(const QString& source_path,
                                                       const QString& target_folder,
                                                       IdenticalFileCache& cache,
                                                       const FolderLister& list_folder) {
    std::optional<std::int64_t> size = file_size_of(source_path);
    if (!size) return std::nullopt;
    auto key = std::make_pair(target_folder, *size);
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto candidates = candidates_of_size(target_folder, *size, list_folder);
        if (!candidates) return std::nullopt;
        it = cache.emplace(key, std::move(*candidates)).first;
    }
    if (it->second.empty()) return std::nullopt;
    std::optional<QString> digest = digest_of(source_path);
    if (!digest) return std::nullopt;
    for (const IdenticalCandidate& candidate : it->second)
        if (candidate.digest == *digest) return candidate.path;
    return std::nullopt;
}

}  // namespace arkistomo
