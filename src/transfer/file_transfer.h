#pragma once
// What the sort run and the undo do to files, behind one narrow seam so a
// test can make a copy fail (a full disk) or a delete fail (a locked file).

#include <QString>

namespace arkistomo {

class FileTransfer {
public:
    virtual ~FileTransfer() = default;

    /// Copies content, modification and access times and permission bits to
    /// `target`, which must not exist. The copy is written under a temporary
    /// name in the target folder and renamed into place only when complete,
    /// so an interrupted copy never stands under the real name. With
    /// `durable` the copy reaches the disk before this returns. Throws
    /// std::system_error with the system's message; nothing is left behind.
    virtual void copy_file(const QString& source, const QString& target, bool durable) = 0;

    /// Deletes a file; throws std::system_error on failure.
    virtual void remove_file(const QString& path) = 0;

    /// Moves a file to a path that must not exist: a rename on the same
    /// volume, otherwise a copy with its times followed by deleting the
    /// original. Throws std::system_error; never replaces anything.
    virtual void move_file(const QString& from, const QString& to) = 0;
};

/// Deletes the partial copies that a run killed in the middle of a copy
/// left in the folder (their process is gone). Never touches anything else.
void remove_abandoned_partial_copies(const QString& folder);

/// The real file system.
FileTransfer& real_file_transfer();

}  // namespace arkistomo
