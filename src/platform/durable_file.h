#pragma once
// Writing files so that they survive a power cut.
//
// A state file that claims to be replaced atomically is only safe when its
// new content reaches the disk before the rename, and the rename itself
// reaches the disk before anyone relies on it. The sort run uses the same
// primitives to make a copy durable before it deletes the original.
//
// Every function throws std::system_error carrying the operating system's
// error code; the code's message() is the system's own error text.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace arkistomo {

/// Creates or truncates the file, writes all bytes and flushes them to the
/// disk before returning.
void write_file_durably(const QString& path, const QByteArray& bytes);

/// Flushes the content of an existing file to the disk.
void flush_file_to_disk(const QString& path);

/// Makes the content and the names of these files durable, as a group: on
/// Linux one syncfs per file system holding them (everything written there
/// reaches the disk, as `sync` would do), elsewhere a flush of each file
/// and each folder. A group then costs about one disk commit instead of
/// three per file.
void flush_files_and_names_to_disk(const std::vector<QString>& files);

/// Makes the entries of a folder (a rename into it) durable. Nothing to do
/// on Windows, where renames are written through.
void flush_folder_to_disk(const QString& folder);

/// Renames `from` to `to` in one step, replacing an existing `to`, and
/// makes the rename itself durable (waiting briefly for a reader of `to`
/// on Windows).
void replace_file_durably(const QString& from, const QString& to);

/// The whole content of a file that another thread may replace meanwhile,
/// or none when it cannot be read. The file is open only while it is read
/// and allows deleting and renaming, so a writer's replace_file_durably is
/// held up at most that long. Only a regular file is read: a FIFO or a
/// device in its place fails at once instead of blocking. `error`, when
/// given, gets the system's message on failure. Never throws.
std::optional<QByteArray> read_file_shared(const QString& path, QString* error = nullptr);

}  // namespace arkistomo
