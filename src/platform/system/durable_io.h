#pragma once
// The system calls behind files that survive a power cut and names that
// are never taken twice. Plain C++; see native_file.h.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace arkistomo::sys {

/// Creates or empties the file, writes the bytes and flushes them to the disk.
std::error_code write_file_durably(const std::filesystem::path& path, std::string_view bytes);

/// Flushes the content of an existing file to the disk.
std::error_code flush_file(const std::filesystem::path& path);

/// Makes the entries of a folder (a rename into it) durable. Nothing to do
/// on Windows, where renames are written through.
std::error_code flush_folder(const std::filesystem::path& folder);

/// Makes the content and the names of these files durable as a group: on
/// Linux one syncfs per file system holding them, elsewhere a flush of each
/// file (and on POSIX of each folder). `failed` gets the path that failed.
std::error_code flush_files_and_names(const std::vector<std::filesystem::path>& files,
                                      std::filesystem::path& failed);

/// Renames `from` to `to` in one step, replacing an existing `to`, and
/// makes the rename itself durable. On Windows a reader that has `to` open
/// is waited for, up to about two seconds.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

/// Renames without ever replacing: when `to` exists meanwhile, its owner's
/// file wins and the rename fails. `write_through` asks Windows to return
/// only once the rename is on the disk; POSIX callers flush the folder.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                                  bool write_through);

/// True for the failure of a rename between two volumes, which only a
/// copy can move across.
bool is_cross_volume_error(const std::error_code& error);

/// The whole content of a file that another thread may replace meanwhile.
/// The file is open only while it is read, and on Windows opened to allow
/// deleting and renaming, so the writer's replace waits at most that long.
std::error_code read_file_shared(const std::filesystem::path& path, std::string& bytes);

/// Deletes a file (never a folder).
std::error_code remove_file(const std::filesystem::path& path);

}  // namespace arkistomo::sys
