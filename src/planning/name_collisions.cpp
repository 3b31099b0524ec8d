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

/// False also when either cannot be read: a search never skips a file on
/// a comparison that failed.
bool same_bytes(const QString& a, const QString& b) {
    try {
        return files_equal(a, b);
    } catch (const std::exception&) {
        return false;
    }
}

bool same_content(SourceFile& source, const QString& existing, IdenticalFileCache& cache) {
    std::optional<QString> source_digest = source.digest();
    if (!source_digest) return false;
    std::optional<QString> existing_digest = cache.target_digest(existing);
    return existing_digest && *source_digest == *existing_digest;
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

SourceFile::SourceFile(QString path) : path_(std::move(path)) {}

std::optional<std::int64_t> SourceFile::size() {
    if (!size_read_) size_ = file_size_of(path_);
    size_read_ = true;
    return size_;
}

std::optional<std::uint64_t> SourceFile::head_key(
    const std::function<std::optional<std::uint64_t>(const QString&)>& read) {
    if (!head_read_) head_key_ = read(path_);
    head_read_ = true;
    return head_key_;
}

std::optional<QString> SourceFile::digest() {
    if (!digest_read_) {
        digest_stat_ = stat_file(path_);
        digest_ = digest_of(path_);
    }
    digest_read_ = true;
    return digest_;
}

std::optional<QString> SourceFile::unchanged_digest() const {
    if (!digest_ || !digest_stat_) return std::nullopt;
    const std::optional<FileStat> now = stat_file(path_);
    if (!now || now->size_bytes != digest_stat_->size_bytes || now->modified_us != digest_stat_->modified_us)
        return std::nullopt;
    return digest_;
}

SameNameResolution resolve_same_name_destination(const QString& source_path,
                                                 const QString& target_folder,
                                                 const QString& policy,
                                                 const std::optional<QString>& planned_file_name) {
    SourceFile source(source_path);
    IdenticalFileCache cache;
    return resolve_same_name_destination(source, target_folder, policy,
                                         planned_file_name.value_or(QString()), cache);
}

SameNameResolution resolve_same_name_destination(SourceFile& source, const QString& target_folder,
                                                 const QString& policy, const QString& planned_file_name,
                                                 IdenticalFileCache& cache) {
    const QString name = planned_file_name.isEmpty() ? QFileInfo(source.path()).fileName() : planned_file_name;
    const QString candidate = join_native(target_folder, name);
    if (!path_taken(candidate)) return {candidate, QString(), std::nullopt};

    if (policy == DUPLICATE_SIZE || policy == DUPLICATE_SHA256) {
        const std::optional<std::int64_t> source_size = source.size();
        const bool same_size = source_size && source_size == file_size_of(candidate);
        if (same_size && policy == DUPLICATE_SIZE)
            return {std::nullopt, SKIP_SAME_NAME_AND_SIZE, candidate};
        if (same_size && same_content(source, candidate, cache))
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

IdenticalFileCache::IdenticalFileCache() : read_digest_(digest_of), read_head_(file_head_key) {}

IdenticalFileCache::IdenticalFileCache(DigestReader read_digest, HeadReader read_head)
    : read_digest_(std::move(read_digest)), read_head_(std::move(read_head)) {}

IdenticalFileCache::Folder* IdenticalFileCache::listed_folder(const QString& target_folder,
                                                               const FolderLister& list_folder) {
    if (auto it = folders_.find(target_folder); it != folders_.end()) return &it->second;
    std::optional<QStringList> entries = list_folder(target_folder);
    if (!entries) return nullptr;
    Folder folder;
    for (const QString& entry : *entries) {
        if (!is_media_file(entry)) continue;
        // One status read gives both the kind and the size (links followed).
        const QFileInfo file(entry);
        if (file.isFile()) folder[file.size()].files.push_back(entry);
    }
    return &folders_.emplace(target_folder, std::move(folder)).first->second;
}

std::optional<QString> IdenticalFileCache::find_identical(SourceFile& source, const QString& target_folder,
                                                          const FolderLister& list_folder) {
    const std::optional<std::int64_t> size = source.size();
    if (!size) return std::nullopt;
    Folder* folder = listed_folder(target_folder, list_folder);
    if (!folder) return std::nullopt;
    const auto same_size = folder->find(*size);
    if (same_size == folder->end() || same_size->second.files.empty()) return std::nullopt;
    // Files of one size seldom share their first bytes unless they are
    // copies, so most sources are told apart from every target file by a
    // page of each, and neither is read whole.
    const std::optional<std::uint64_t> head = source.head_key(read_head_);
    if (!head) return std::nullopt;
    SameHead* candidates = same_head(same_size->second, *head);
    if (!candidates) return std::nullopt;
    const std::vector<QString>& files = same_size->second.files;
    // A file found again (a card imported twice) mostly begins as one file
    // of the folder only: the two are compared byte by byte, which costs
    // two reads and no hashing. Where several begin alike (a camera whose
    // files share their first page), every source would read all of them,
    // so digests decide, each file read once for the run.
    if (candidates->members.size() == 1) {
        const QString& only = files[candidates->members.front()];
        return same_bytes(source.path(), only) ? std::optional<QString>(only) : std::nullopt;
    }
    const std::optional<QString> digest = source.digest();
    if (!digest) return std::nullopt;
    // Each file is read once and then answered from the index; one that
    // cannot be read is left out, as a folder listing leaves it out.
    for (; candidates->indexed < candidates->members.size(); ++candidates->indexed) {
        const QString& path = files[candidates->members[candidates->indexed]];
        if (const std::optional<QString> found = target_digest(path))
            candidates->first_by_digest.try_emplace(*found, path);
    }
    const auto match = candidates->first_by_digest.find(*digest);
    if (match == candidates->first_by_digest.end()) return std::nullopt;
    return match->second;
}

IdenticalFileCache::SameHead* IdenticalFileCache::same_head(SameSize& files, std::uint64_t head_key) {
    for (; files.keyed < files.files.size(); ++files.keyed)
        if (const std::optional<std::uint64_t> key = read_head_(files.files[files.keyed]))
            files.by_head[*key].members.push_back(files.keyed);
    const auto found = files.by_head.find(head_key);
    return found == files.by_head.end() ? nullptr : &found->second;
}

std::optional<QString> IdenticalFileCache::target_digest(const QString& path) {
    if (auto it = digests_.find(path); it != digests_.end()) return it->second;
    std::optional<QString> digest = read_digest_(path);
    if (digest) digests_.emplace(path, *digest);
    return digest;
}

void IdenticalFileCache::add_file(const QString& target_folder, const QString& path, std::int64_t size,
                                  const QString& digest) {
    const auto folder = folders_.find(target_folder);
    if (folder == folders_.end()) return;
    folder->second[size].files.push_back(path);
    if (!digest.isEmpty()) digests_[path] = digest;
}

std::size_t IdenticalFileCache::known_files(const QString& target_folder, std::int64_t size) const {
    const auto folder = folders_.find(target_folder);
    if (folder == folders_.end()) return 0;
    const auto same_size = folder->second.find(size);
    return same_size == folder->second.end() ? 0 : same_size->second.files.size();
}

std::optional<QString> find_identical_in_target_folder(const QString& source_path,
                                                       const QString& target_folder,
                                                       IdenticalFileCache& cache,
                                                       const FolderLister& list_folder) {
    SourceFile source(source_path);
    return cache.find_identical(source, target_folder, list_folder);
}

}  // namespace arkistomo
