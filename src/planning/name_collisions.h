#pragma once
// Where a file goes when its planned name is already taken in the target
// folder, and whether a byte-identical copy already lies there under any
// name. A sort run never overwrites a file.
//
// Free functions without state; the identical-file cache is owned by the
// caller for the length of one run and used from that run's thread only.

#include "settings/policies.h"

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

/// Decides where the source goes under the policy ("rename", "size",
/// "sha256"); an empty or absent planned name means the source's own name.
/// Read failures while comparing never skip a file: it gets a free name.
SameNameResolution resolve_same_name_destination(
    const QString& source_path, const QString& target_folder, const QString& policy,
    const std::optional<QString>& planned_file_name = std::nullopt);

struct IdenticalCandidate {
    QString path;
    QString digest;
};

/// Key: (target folder as given, size in bytes). Value: the folder's media
/// files of that size with their digests, in listing order, as the folder
/// was when first examined for that size.
using IdenticalFileCache =
    std::map<std::pair<QString, std::int64_t>, std::vector<IdenticalCandidate>>;

/// Lists the direct entries of a folder (full paths, the file system's
/// order); none when the folder cannot be listed completely. A seam so
/// tests can count listings and make a folder vanish.
using FolderLister = std::function<std::optional<QStringList>(const QString& folder)>;

/// The real lister.
std::optional<QStringList> list_folder_entries(const QString& folder);

/// A media file in the target folder, under any name, whose content is
/// byte-identical to the source; none when there is none or anything
/// needed cannot be read. Each (folder, size) is listed once per cache.
std::optional<QString> find_identical_in_target_folder(
    const QString& source_path, const QString& target_folder, IdenticalFileCache& cache,
    const FolderLister& list_folder = list_folder_entries);

}  // namespace arkistomo
