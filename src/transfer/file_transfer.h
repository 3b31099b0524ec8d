#pragma once
// What the sort run and the undo do to files, behind one narrow seam so a
// test can make a copy fail (a full disk) or a delete fail (a locked file).

#include "platform/system/file_stat.h"

#include <QString>

namespace arkistomo {

class FileTransfer {
public:
    virtual ~FileTransfer() = default;

    /// Copies content, modification and access times and permission bits to
    /// `target`, which must not exist. The copy is written to `temporary`
    /// (a free name in the target folder, written down by the caller first
    /// so that a crash leaves nothing nobody knows of) and renamed into
    /// place only when complete, so an interrupted copy never stands under
    /// the real name. With `durable` the copy's content reaches the disk
    /// before the rename; making the rename itself durable is the caller's
    /// step (flush_folder_to_disk), so that a failure there is never taken
    /// for a failed copy. Throws std::system_error naming the file; nothing
    /// is left behind.
    virtual void copy_file(const QString& source, const QString& target, const QString& temporary,
                           bool durable) = 0;

    /// Deletes a file; throws std::system_error on failure.
    virtual void remove_file(const QString& path) = 0;

    /// Which file or folder is at the path: its volume, file number, size
    /// and modification time. Throws std::system_error naming the path.
    virtual sys::FileIdentity identity(const QString& path) = 0;

    /// Renames a file to a path on the same volume that must not exist,
    /// never copying and never replacing anything. False, with nothing
    /// changed, when the two lie on different volumes after all (a bind
    /// mount); throws std::system_error naming `to` on any other failure.
    /// The rename reaches the disk with the caller's next flush.
    virtual bool rename_within_volume(const QString& from, const QString& to) = 0;

    /// Moves a file to a path that must not exist: a rename on the same
    /// volume, otherwise a durable copy through `temporary` (beside `to`)
    /// followed by deleting the original. Throws std::system_error; never
    /// replaces anything.
    virtual void move_file(const QString& from, const QString& to, const QString& temporary) = 0;
};

/// Deletes the partial copies that earlier versions, killed in the middle
/// of a copy, left in the folder under ".{name}.arkistomo-kesken-{pid}".
/// Only for a caller that holds the destination's lock: then no other run
/// can be writing them, whatever process number they carry.
void remove_abandoned_partial_copies(const QString& folder);

/// The real file system.
FileTransfer& real_file_transfer();

}  // namespace arkistomo
