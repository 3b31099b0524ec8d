#include "catalogue/media_discovery.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "common/casefold.h"
#include "platform/filesystem_path.h"

#ifdef Q_OS_WIN
#include <QDirIterator>
#include <QFileInfo>
#else
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace arkistomo {

namespace {

/// Index where the last component of a path begins.
qsizetype name_start(const QString& path) {
#ifdef Q_OS_WIN
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
#else
    return path.lastIndexOf(u'/') + 1;
#endif
}

/// Index of the dot that begins the extension, or -1 when there is none.
qsizetype extension_start(const QString& path) {
    qsizetype first = name_start(path);
    while (first < path.size() && path[first] == u'.') ++first;  // leading dots are part of the name
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= first ? dot : -1;
}

QString type_for_extension(const QString& extension) {
    if (RAW_EXTENSIONS.contains(extension)) return MEDIA_RAW;
    if (SIDECAR_EXTENSIONS.contains(extension)) return MEDIA_SIDECAR;
    if (VIDEO_EXTENSIONS.contains(extension)) return MEDIA_VIDEO;
    return MEDIA_IMAGE;
}

/// Joins a folder and a name with "/", also when the folder is the root.
template <typename Text, typename Char>
Text join_path(const Text& folder, const Text& name, Char separator) {
    // Exactly the room needed: the walk's paths are kept by every record
    // of the preview, and an append would leave each with spare room.
    Text joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined += folder;
    if (!folder.endsWith(separator)) joined += separator;
    joined += name;
    return joined;
}

/// The folder above an absolute path with '/' separators; a root gives itself.
QString parent_of(const QString& absolute) {
    const qsizetype cut = absolute.lastIndexOf(u'/');
#ifdef Q_OS_WIN
    if (absolute.startsWith(QStringLiteral("//")) && cut <= 1) return absolute;  // "//server"
    if (cut == 2 && absolute[1] == u':') return absolute.left(3);                // "C:/"
#endif
    if (cut <= 0) return absolute.left(1);
    return absolute.left(cut);
}

/// The last component of an absolute path below its parent.
QString last_part(const QString& absolute, const QString& parent) {
    QString part = absolute.mid(parent.size());
    if (part.startsWith(u'/')) part.remove(0, 1);
    return part;
}

/// The canonical form of an existing absolute path ('/' separators), or an
/// empty text; `missing` says whether going up to the parent may still help.
QString canonical_path(const QString& absolute, bool& missing) {
#ifdef Q_OS_WIN
    // Qt does not tell a loop of links from a missing path: treat both as
    // missing, so the part that exists is still resolved.
    missing = true;
    return QFileInfo(absolute).canonicalFilePath();
#else
    missing = false;
    char* resolved = ::realpath(QFile::encodeName(absolute).constData(), nullptr);
    if (resolved != nullptr) {
        QString text = QFile::decodeName(resolved);
        std::free(resolved);
        return text;
    }
    // A loop of links or a name that is too long cannot be resolved at all.
    missing = errno == ENOENT || errno == ENOTDIR || errno == EACCES;
    return QString();
#endif
}

/// Components of a resolved path as the file system compares them.
QStringList comparable_components(const QString& resolved) {
    const QString path = QDir::fromNativeSeparators(resolved);
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
#ifdef Q_OS_WIN
    if (path.startsWith(QStringLiteral("//"))) parts.prepend(QStringLiteral("//"));
#endif
    for (QString& part : parts) part = file_system_key(part);
    return parts;
}

bool components_inside(const QStringList& child, const QStringList& parent) {
    return parent.size() <= child.size() && std::equal(parent.begin(), parent.end(), child.begin());
}

}  // namespace

QString media_extension(const QString& path) {
    const qsizetype dot = extension_start(path);
    return dot < 0 ? QString() : path.mid(dot).toLower();
}

QString name_without_extension(const QString& path) {
    const qsizetype start = name_start(path);
    const qsizetype dot = extension_start(path);
    return path.mid(start, (dot < 0 ? path.size() : dot) - start);
}

QString extension_as_written(const QString& path) {
    const qsizetype dot = extension_start(path);
    return dot < 0 ? QString() : path.mid(dot);
}

bool is_media_file(const QString& path) {
    return MEDIA_EXTENSIONS.contains(media_extension(path));
}

QString media_type_for_path(const QString& path) {
    return type_for_extension(media_extension(path));
}

QString media_group_key(const QString& path) {
    const qsizetype dot = extension_start(path);
    const QString stem = dot < 0 ? path : path.left(dot);
    return casefold(resolved_path(stem).value_or(QDir::toNativeSeparators(stem)));
}

QString media_group_key_resolved(const QString& path) {
    const qsizetype dot = extension_start(path);
    return casefold(QDir::toNativeSeparators(dot < 0 ? path : path.left(dot)));
}

std::optional<QString> resolved_path(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QString existing = QDir::fromNativeSeparators(path);
    if (QDir::isRelativePath(existing)) existing = join_path(QDir::currentPath(), existing, u'/');
    // Go up until a folder resolves; what was cut off is applied as written.
    QStringList rest;
    QString base;
    for (;;) {
        bool missing = false;
        base = canonical_path(existing, missing);
        if (!base.isEmpty()) break;
        if (!missing) return std::nullopt;
        const QString parent = parent_of(existing);
        if (parent == existing) {
            base = existing;  // a root that does not exist, kept as written
            break;
        }
        rest.prepend(last_part(existing, parent));
        existing = parent;
    }
    for (const QString& part : rest) {
        if (part.isEmpty() || part == u'.') continue;
        base = part == QStringLiteral("..") ? parent_of(base) : join_path(base, part, u'/');
    }
    return QDir::toNativeSeparators(base);
}

bool is_inside(const QString& child, const QString& parent) {
    const auto resolved_child = resolved_path(child);
    const auto resolved_parent = resolved_path(parent);
    if (!resolved_child || !resolved_parent) return false;
    return components_inside(comparable_components(*resolved_child),
                             comparable_components(*resolved_parent));
}

QSet<QString> parse_excluded_folders(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[;,\\n]+"));
    QSet<QString> names;
    for (const QString& piece : text.split(separators)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty()) names.insert(casefold(name));
    }
    return names;
}

QSet<QString> selected_media_types(bool include_images, bool include_raw, bool include_videos,
                                   bool include_sidecars) {
    QSet<QString> types;
    if (include_images) types.insert(MEDIA_IMAGE);
    if (include_raw) types.insert(MEDIA_RAW);
    if (include_videos) types.insert(MEDIA_VIDEO);
    if (include_sidecars) types.insert(MEDIA_SIDECAR);
    return types;
}

// ---------------------------------------------------------------------------
// Listing one folder in the file system's own order.
//
// The walk has to stay fast for tens of thousands of files, so an entry's
// kind is taken from the listing itself wherever the file system gives it,
// and a link is looked at only when its name could make it a media file.

namespace {

enum class EntryKind {
    Folder,      ///< a real folder, may be entered
    FolderLink,  ///< a link (or junction) to a folder: neither entered nor a file
    File,        ///< a regular file or a link to one
    Link,        ///< a link not yet followed
    Unknown,     ///< the listing did not say; needs a look
    Broken,      ///< a link whose target cannot be read
    Special,     ///< pipe, socket or device: reading it could block the scan
};

#ifdef Q_OS_WIN
using NativePath = QString;
NativePath encode_path(const QString& path) { return path; }
constexpr char16_t native_separator = u'/';
#else
using NativePath = QByteArray;
// Names that are not UTF-8 keep their bytes apart as lone surrogates; the
// scan recognises them and never opens them under another name.
QString decode_name(const NativePath& name) { return decode_file_name(name); }
NativePath encode_path(const QString& path) { return QFile::encodeName(path); }
constexpr char native_separator = '/';
#endif

struct Entry {
    NativePath native_name;  ///< as listed, so that any name can be entered again
    QString name;
    EntryKind kind;
};

#ifdef Q_OS_WIN

EntryKind kind_of(const QFileInfo& info) {
    if (info.isSymbolicLink() || info.isJunction()) {
        if (info.isDir()) return EntryKind::FolderLink;
        return info.isFile() ? EntryKind::File : EntryKind::Broken;
    }
    if (info.isDir()) return EntryKind::Folder;
    return info.isFile() ? EntryKind::File : EntryKind::Special;
}

/// False with `error` set when the folder cannot be listed.
bool list_folder(const NativePath& folder, std::vector<Entry>& entries, QString& error) {
    const QFileInfo info(folder);
    if (!info.isDir() || !QDir(folder).isReadable()) {
        error = info.exists() ? QStringLiteral("ei luettavissa") : QStringLiteral("ei löydy");
        return false;
    }
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        entries.push_back({it.fileName(), it.fileName(), kind_of(it.fileInfo())});
    }
    return true;
}

/// Windows listings already say everything.
EntryKind settle(const NativePath&, EntryKind kind) { return kind; }

#else

EntryKind kind_of(unsigned char type) {
    switch (type) {
        case DT_DIR: return EntryKind::Folder;
        case DT_REG: return EntryKind::File;
        case DT_LNK: return EntryKind::Link;
        case DT_UNKNOWN: return EntryKind::Unknown;
        default: return EntryKind::Special;
    }
}

bool list_folder(const NativePath& folder, std::vector<Entry>& entries, QString& error) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        error = qt_error_string(errno);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const NativePath name(entry->d_name);
        if (name == "." || name == "..") continue;
        entries.push_back({name, decode_name(name), kind_of(entry->d_type)});
    }
    ::closedir(dir);
    return true;
}

EntryKind kind_of_mode(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Folder;
    return S_ISREG(mode) ? EntryKind::File : EntryKind::Special;
}

/// Replaces Unknown and Link with what the entry really is.
EntryKind settle(const NativePath& full_path, EntryKind kind) {
    struct stat info {};
    if (kind == EntryKind::Unknown) {
        if (::lstat(full_path.constData(), &info) != 0) return EntryKind::Broken;
        if (!S_ISLNK(info.st_mode)) return kind_of_mode(info.st_mode);
        kind = EntryKind::Link;
    }
    if (kind != EntryKind::Link) return kind;
    if (::stat(full_path.constData(), &info) != 0) return EntryKind::Broken;
    const EntryKind target = kind_of_mode(info.st_mode);
    return target == EntryKind::Folder ? EntryKind::FolderLink : target;
}

#endif

struct Folder {
    NativePath native_path;
    QString path;  ///< '/' separators
};

/// One walk: the filter, the visitor and the destination to keep out.
class MediaWalk {
public:
    MediaWalk(const MediaFilter& filter, const std::function<bool(const QString&)>& visit,
              std::optional<QStringList> destination)
        : filter_(filter), visit_(visit), destination_(std::move(destination)) {}

    /// The files directly in the source; a reason text when it cannot be listed.
    QString list_flat(const Folder& source);
    /// The whole tree below the source, until the visitor stops it.
    void walk_tree(const Folder& source);

private:
    bool wanted(const QString& name) const;
    bool prune(const QString& name, const QString& path) const;
    /// Visits the media files among the entries; false when the visitor stopped.
    bool visit_files(const Folder& folder, std::vector<Entry>& entries, bool broken_is_file);

    const MediaFilter& filter_;
    const std::function<bool(const QString&)>& visit_;
    std::optional<QStringList> destination_;  ///< comparable components; none: nothing to keep out
};

bool MediaWalk::wanted(const QString& name) const {
    const QString extension = media_extension(name);
    return MEDIA_EXTENSIONS.contains(extension) &&
           filter_.media_types.contains(type_for_extension(extension));
}

bool MediaWalk::prune(const QString& name, const QString& path) const {
    if (!filter_.excluded_folders.isEmpty() && filter_.excluded_folders.contains(casefold(name)))
        return true;
    return destination_ && components_inside(comparable_components(path), *destination_);
}

bool MediaWalk::visit_files(const Folder& folder, std::vector<Entry>& entries,
                            bool broken_is_file) {
    for (Entry& entry : entries) {
        if (entry.kind == EntryKind::Folder || !wanted(entry.name)) continue;
        const NativePath full = join_path(folder.native_path, entry.native_name, native_separator);
        entry.kind = settle(full, entry.kind);
        const bool file = entry.kind == EntryKind::File ||
                          (broken_is_file && entry.kind == EntryKind::Broken);
        if (!file) continue;
        if (!visit_(QDir::toNativeSeparators(join_path(folder.path, entry.name, u'/'))))
            return false;
    }
    return true;
}

QString MediaWalk::list_flat(const Folder& source) {
    std::vector<Entry> entries;
    QString error;
    if (!list_folder(source.native_path, entries, error)) {
        // The failure's own text, as the system gives it, with the folder.
        return QStringLiteral("%1: %2").arg(error, QDir::toNativeSeparators(source.path));
    }
    // A flat listing takes only what is known to be a file.
    visit_files(source, entries, false);
    return QString();
}

void MediaWalk::walk_tree(const Folder& source) {
    std::vector<Folder> pending{source};
    std::vector<Entry> entries;
    std::vector<Folder> subfolders;
    QString ignored;
    while (!pending.empty()) {
        const Folder folder = std::move(pending.back());
        pending.pop_back();
        entries.clear();
        if (!list_folder(folder.native_path, entries, ignored)) continue;  // unreadable: pass over
        subfolders.clear();
        for (Entry& entry : entries) {
            if (entry.kind == EntryKind::Unknown)
                entry.kind = settle(join_path(folder.native_path, entry.native_name, native_separator),
                                    entry.kind);
            if (entry.kind != EntryKind::Folder) continue;
            Folder sub{join_path(folder.native_path, entry.native_name, native_separator),
                       join_path(folder.path, entry.name, u'/')};
            if (!prune(entry.name, sub.path)) subfolders.push_back(std::move(sub));
        }
        // Every entry that is not a folder is a candidate, also a broken link.
        if (!visit_files(folder, entries, true)) return;
        // Reversed onto the stack, so the first listed subfolder is walked first.
        std::move(subfolders.rbegin(), subfolders.rend(), std::back_inserter(pending));
    }
}

}  // namespace

QString iter_media_files(const QString& source, const QString& destination,
                         bool include_subfolders, const MediaFilter& filter,
                         const std::function<bool(const QString& path)>& visit) {
    // A source that cannot be resolved cannot be listed either; keeping it
    // as typed lets the listing report why.
    const QString root = QDir::fromNativeSeparators(resolved_path(source).value_or(source));
    std::optional<QStringList> kept_out;
    if (const auto resolved_destination = resolved_path(destination)) {
        kept_out = comparable_components(*resolved_destination);
        // A source inside the destination has every subfolder inside it too;
        // the sorted files are elsewhere in the destination, so walk them all.
        if (components_inside(comparable_components(root), *kept_out)) kept_out.reset();
    }
    MediaWalk walk(filter, visit, std::move(kept_out));
    const Folder start{encode_path(root), root};
    if (!include_subfolders) return walk.list_flat(start);
    walk.walk_tree(start);
    return QString();
}

}  // namespace arkistomo
