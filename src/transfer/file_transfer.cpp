/*
 * Implements FileTransfer on the real file system through the sys:: primitives, turning each
 * error_code into a thrown error that names a path. copy_file writes under the temporary name and
 * then renames into place without replacing. move_file tries a rename first and, off Windows,
 * falls back to a durable copy_file, a flush of the target folder and deleting the original. One
 * static instance serves every caller, and partial copies carrying PARTIAL_MARK can be swept from
 * a folder.
 */
#include "transfer/file_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "platform/os_error.h"
#include "platform/system/durable_io.h"
#include "platform/system/file_copy.h"

namespace arkistomo {
namespace {

// Name part of the temporary copies that earlier versions wrote.
const QString PARTIAL_MARK = QStringLiteral(".arkistomo-kesken-");

class SystemTransfer : public FileTransfer {
public:
    void copy_file(const QString& source, const QString& target, const QString& temporary,
                   bool durable) override {
        const std::filesystem::path partial = to_fs_path(temporary);
        std::filesystem::path failed;
        if (const std::error_code error =
                sys::copy_to_new_file(to_fs_path(source), partial, durable, failed)) {
            // A partial copy is named after its target, which the user knows.
            if (failed == partial) throw_os_error(error, target);
            throw_os_error(error, failed);
        }
        // The name was chosen free; if someone took it meanwhile, their file wins.
        if (const std::error_code error =
                sys::rename_no_replace(partial, to_fs_path(target), durable)) {
            // The temporary holds a complete copy but lost the race for its name. Removing it
            // means a refused rename leaves no stray file behind.
            sys::remove_file(partial);
            throw_os_error(error, target);
        }
    }

    void remove_file(const QString& path) override {
        check_os(sys::remove_file(to_fs_path(path)), path);
    }

    sys::FileIdentity identity(const QString& path) override {
        sys::FileIdentity identity;
        check_os(sys::identify_file(to_fs_path(path), identity), path);
        return identity;
    }

    bool rename_within_volume(const QString& from, const QString& to) override {
        const std::error_code error = sys::rename_no_replace(to_fs_path(from), to_fs_path(to), true);
        // The cross-volume case returns false before check_os, so only other errors throw. An
        // empty error_code passes through as success.
        if (sys::is_cross_volume_error(error)) return false;
        check_os(error, to);
        return true;
    }

    void move_file(const QString& from, const QString& to, const QString& temporary) override {
#ifdef _WIN32
        // The system copies across volumes itself and never leaves a
        // partial file under the final name.
        Q_UNUSED(temporary);
        check_os(sys::move_file_anywhere(to_fs_path(from), to_fs_path(to)), to);
#else
        const std::error_code error =
            sys::rename_no_replace(to_fs_path(from), to_fs_path(to), true);
        if (!error) return;
        if (!sys::is_cross_volume_error(error)) throw_os_error(error, to);
        // Order matters here. The durable copy comes first, then the flush makes the new name
        // reach the disk, and only then is the original deleted. A crash anywhere before the
        // delete leaves the original in place.
        copy_file(from, to, temporary, true);
        flush_folder_to_disk(QFileInfo(to).absolutePath());
        remove_file(from);
#endif
    }
};

}  // namespace

void remove_abandoned_partial_copies(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList({QStringLiteral(".*") + PARTIAL_MARK + QStringLiteral("*")},
                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        bool ok = false;
        // Only names whose tail after the last mark parses as an integer are removed.
        // ".a.jpg.arkistomo-kesken-42" goes, while ".a.jpg.arkistomo-kesken-x" stays.
        name.mid(name.lastIndexOf(PARTIAL_MARK) + PARTIAL_MARK.size()).toLongLong(&ok);
        if (ok) QFile::remove(QDir(folder).filePath(name));
    }
}

FileTransfer& real_file_transfer() {
    // A function-local static is built once, on first call, and its initialization is thread-safe.
    static SystemTransfer transfer;
    return transfer;
}

}  // namespace arkistomo
