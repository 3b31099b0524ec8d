#pragma once
// Where a file goes when its planned name is already taken in the target
// folder, and whether a byte-identical copy already lies there under any
// name. A sort run never overwrites a file.
//
// Free functions without state; the identical-file cache is owned by the
// caller for the length of one run and used from that run's thread only.

#include "planning/file_hash.h"
#include "platform/file_times.h"
#include "vocabulary/policies.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace arkistomo {

// Same-name policy keys: DUPLICATE_RENAME, DUPLICATE_SIZE, DUPLICATE_SHA256.

// Skip reasons, written into the run's report as they stand.
inline const QString SKIP_SAME_NAME_AND_SIZE =
    QStringLiteral("Ohitettu: samanniminen ja saman kokoinen");
inline const QString SKIP_IDENTICAL_SAME_NAME =
    QStringLiteral("Ohitettu: täysin identtinen samanniminen (SHA-256)");

struct SameNameResolution {
    std::optional<QString> target_path;    ///< where to copy; none: skip the file
    QString skip_reason;                   ///< empty unless skipped
    std::optional<QString> existing_path;  ///< the file holding the planned name, if any
};

/// A path in the folder that does not exist yet: the name itself, else
/// "{stem} (1){extension}", "{stem} (2){extension}", … with the extension
/// rule of the media discovery (".hidden" has none). Anything at a path, a
/// dangling link too, makes the name taken.
QString safe_destination_path(const QString& target_folder, const QString& file_name);

/// A source file as the handling of one record reads it: its size and
/// digest are read at most once, however many checks need them.
class SourceFile {
public:
    explicit SourceFile(QString path);

    const QString& path() const { return path_; }
    /// None when it cannot be read.
    std::optional<std::int64_t> size();
    std::optional<QString> digest();
    /// The key of its first bytes (`file_head_key`, or `read` for a test);
    /// none when it cannot be read.
    std::optional<std::uint64_t> head_key(
        const std::function<std::optional<std::uint64_t>(const QString&)>& read = file_head_key);
    /// The size if a check has read it already; never reads.
    std::optional<std::int64_t> known_size() const { return size_; }
    /// The digest if a check has read it already and the file still has
    /// the size and modification time it had then; never reads the content.
    std::optional<QString> unchanged_digest() const;

private:
    QString path_;
    bool size_read_ = false;
    bool head_read_ = false;
    bool digest_read_ = false;
    std::optional<std::int64_t> size_;
    std::optional<std::uint64_t> head_key_;
    std::optional<QString> digest_;
    std::optional<FileStat> digest_stat_;  ///< taken right before the digest was read
};

/// Lists the direct entries of a folder (full paths, the file system's
/// order); none when the folder cannot be listed completely. A seam so
/// tests can count listings and make a folder vanish.
using FolderLister = std::function<std::optional<QStringList>(const QString& folder)>;

/// The real lister.
std::optional<QStringList> list_folder_entries(const QString& folder);

/// What one run knows of its target folders: each folder's media files by
/// size, as the folder was when first searched, followed by the files the
/// run has put there since, the key of their first bytes, and the digest of
/// every target file it has read. A run that adds each copy here, instead
/// of listing the folder and reading its files again, costs one listing per
/// folder and one head key per target file, however many files of one size
/// go to one folder; a source compares its bytes with the one file that
/// begins as it does, or where several do, their digests decide, each read
/// once per run.
///
/// Owned by the caller for the length of one run and used from that run's
/// thread only.
class IdenticalFileCache {
public:
    /// Reads a file's digest; none when it cannot be read. A seam so tests
    /// can count the reads.
    using DigestReader = std::function<std::optional<QString>(const QString& path)>;
    /// Reads the key of a file's first bytes; none when it cannot be read.
    using HeadReader = std::function<std::optional<std::uint64_t>(const QString& path)>;

    IdenticalFileCache();
    explicit IdenticalFileCache(DigestReader read_digest, HeadReader read_head = file_head_key);

    /// See find_identical_in_target_folder.
    std::optional<QString> find_identical(SourceFile& source, const QString& target_folder,
                                          const FolderLister& list_folder = list_folder_entries);

    /// The digest of a file in a target folder, read at most once per run;
    /// none when it cannot be read.
    std::optional<QString> target_digest(const QString& path);

    /// A file the run has just put into the folder. `digest` only when the
    /// run has read that very file; otherwise it is read when a search
    /// first needs it. Nothing to do for a folder not searched yet: its
    /// listing will hold the file.
    void add_file(const QString& target_folder, const QString& path, std::int64_t size,
                  const QString& digest = {});

    bool empty() const { return folders_.empty(); }
    /// Whether the folder has been listed: files put there since are known
    /// only as they are added.
    bool searched(const QString& target_folder) const { return folders_.count(target_folder) != 0; }
    /// How many files of the size the cache holds for the folder.
    std::size_t known_files(const QString& target_folder, std::int64_t size) const;

private:
    /// Files of one size and head key, in the order of `SameSize::files`;
    /// the first `indexed` of them are in the index by digest (the first
    /// file of each digest, so that the answer is the first in that order).
    struct SameHead {
        std::vector<std::size_t> members;  ///< positions in SameSize::files
        std::size_t indexed = 0;
        std::map<QString, QString> first_by_digest;
    };
    /// Files of one size in listing order, then the run's additions; the
    /// first `keyed` of them are sorted by head key.
    struct SameSize {
        std::vector<QString> files;
        std::size_t keyed = 0;
        std::map<std::uint64_t, SameHead> by_head;
    };
    using Folder = std::map<std::int64_t, SameSize>;

    Folder* listed_folder(const QString& target_folder, const FolderLister& list_folder);
    SameHead* same_head(SameSize& files, std::uint64_t head_key);

    DigestReader read_digest_;
    HeadReader read_head_;
    std::map<QString, Folder> folders_;
    std::map<QString, QString> digests_;  ///< path of a target file → its digest
};

/// Decides where the source goes under the policy ("rename", "size",
/// "sha256"); an empty or absent planned name means the source's own name.
/// Read failures while comparing never skip a file: it gets a free name.
SameNameResolution resolve_same_name_destination(
    const QString& source_path, const QString& target_folder, const QString& policy,
    const std::optional<QString>& planned_file_name = std::nullopt);

/// The same, for a run: the source's digest and the existing file's come
/// from what the run has read already.
SameNameResolution resolve_same_name_destination(SourceFile& source, const QString& target_folder,
                                                 const QString& policy, const QString& planned_file_name,
                                                 IdenticalFileCache& cache);

/// A media file in the target folder, under any name, whose content is
/// byte-identical to the source: the first in the folder's listing order,
/// then among the files the run has added; none when there is none or
/// anything needed cannot be read. Each folder is listed once per cache.
std::optional<QString> find_identical_in_target_folder(
    const QString& source_path, const QString& target_folder, IdenticalFileCache& cache,
    const FolderLister& list_folder = list_folder_entries);

}  // namespace arkistomo
