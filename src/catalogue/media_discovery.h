#pragma once
// Which files are media files, what type each one is, which files form one
// RAW/JPG/XMP group, and the walk that finds the media files of a source
// folder.
//
// Everything here is stateless and safe to call from any thread; the
// enumeration filter is a value that each walk is given, so two walks on
// different threads never see each other's filter.

#include "vocabulary/vocabulary.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace arkistomo {

// Extensions, lower-cased and with the dot.
inline const QSet<QString> IMAGE_EXTENSIONS = {
    ".bmp", ".gif", ".jpe", ".jpg", ".png", ".tif", ".heic", ".heif", ".jpeg", ".tiff", ".webp"};
inline const QSet<QString> RAW_EXTENSIONS = {".3fr", ".arw", ".cr2", ".cr3", ".dng", ".iiq", ".nef",
                                             ".nrw", ".orf", ".pef", ".raf", ".rw2", ".srw"};
inline const QSet<QString> SIDECAR_EXTENSIONS = {".xmp"};
inline const QSet<QString> VIDEO_EXTENSIONS = {".3gp", ".avi", ".m4v", ".mkv", ".mov",
                                               ".mp4", ".mts", ".wmv", ".m2ts"};
/// The union of the four sets above.
inline const QSet<QString> MEDIA_EXTENSIONS =
    IMAGE_EXTENSIONS + RAW_EXTENSIONS + SIDECAR_EXTENSIONS + VIDEO_EXTENSIONS;

/// The lower-cased extension of the path's last component, with its dot:
/// the text from the last dot on. Dots at the very beginning of the name do
/// not count, so ".jpg" has no extension and ".hidden.jpg" has ".jpg".
/// Gives "" when there is none.
QString media_extension(const QString& path);

/// The path's last component without its last extension (as defined for
/// media_extension), letter case kept.
QString name_without_extension(const QString& path);

/// The extension of the path's last component with its dot, exactly as
/// written; "" when there is none.
QString extension_as_written(const QString& path);

/// True when the path's extension is in the media set.
bool is_media_file(const QString& path);

/// "RAW", "Oheistiedosto", "Video" or "Kuva", by extension. Any extension
/// outside the other three sets gives "Kuva", so pass only media files.
QString media_type_for_path(const QString& path);

/// The pairing key of a RAW/JPG/XMP group: the path without its last
/// extension, made absolute with links resolved, fully case-folded, native
/// separators. When the path cannot be resolved the unresolved path is used.
/// Never fails.
QString media_group_key(const QString& path);

/// The same key for a path whose folders are already resolved, as are those
/// of every path iter_media_files yields, worked out without asking the
/// file system (resolving costs a scan more than reading a photo's header).
QString media_group_key_resolved(const QString& path);

/// The path made absolute with links resolved, native separators. The path
/// need not exist: the part that exists is resolved and the rest appended as
/// written (with "." and ".." applied). Nothing when it cannot be resolved
/// (an empty path, a loop of links).
std::optional<QString> resolved_path(const QString& path);

/// True when the resolved child equals the resolved parent or lies anywhere
/// below it. Compared component by component (never as a text prefix), and
/// on Windows without regard to letter case. False when either path cannot
/// be resolved.
bool is_inside(const QString& child, const QString& parent);

/// The excluded folder names of the option text: cut at every run of
/// semicolons, commas and line feeds, trimmed, empty pieces dropped, each
/// case-folded. Spaces inside a name are kept.
QSet<QString> parse_excluded_folders(const QString& text);

/// What one walk takes: the media types to yield and the case-folded
/// folder names never to enter.
struct MediaFilter {
    QSet<QString> media_types = {MEDIA_IMAGE, MEDIA_RAW, MEDIA_VIDEO, MEDIA_SIDECAR};
    QSet<QString> excluded_folders;
};

/// The media type names whose check box is on.
QSet<QString> selected_media_types(bool include_images, bool include_raw, bool include_videos,
                                   bool include_sidecars);

/// Calls `visit` with the path of each media file below the source, one at
/// a time, and stops as soon as `visit` returns false. No list is kept, so
/// the caller sees the first file before the tree has been read.
///
/// Paths are the resolved source joined with the relative path of the file,
/// native separators. The listing order of the file system is kept at every
/// level; with subfolders the walk is top-down and depth first, a folder's
/// files coming before its subfolders. Subfolders whose case-folded name is
/// excluded, or that are the destination or lie inside it, are never
/// entered; when the source itself lies inside the destination, its own
/// subfolders are still walked (the cut-off exists to keep sorted files out
/// of the scan, and those are not below the source). Links to folders are
/// not entered and folders that cannot be listed are passed over.
///
/// Gives "" on success. Without subfolders, a source folder that cannot be
/// listed gives the system's reason and the folder ("No such file or
/// directory: /kuvat"); with subfolders it gives no files.
QString iter_media_files(const QString& source, const QString& destination,
                         bool include_subfolders, const MediaFilter& filter,
                         const std::function<bool(const QString& path)>& visit);

}  // namespace arkistomo
