#pragma once
// Copying a file's bytes, times and permission bits into a new file, and
// the system's own move. Plain C++; see native_file.h.

#include <filesystem>
#include <system_error>

namespace arkistomo::sys {

/// Copies the source into `target`, which must not exist yet, keeping the
/// modification and access times and the permission bits; `durable`
/// flushes the copy to the disk before returning. On failure `failed` names
/// the file that failed (the source or the target), and a partial copy is
/// deleted again; a `target` that existed already is never touched.
std::error_code copy_to_new_file(const std::filesystem::path& source,
                                 const std::filesystem::path& target, bool durable,
                                 std::filesystem::path& failed);

#ifdef _WIN32
/// Moves a file without replacing, copying across volumes when needed; the
/// system never leaves a partial file under the final name and returns
/// once the move is on the disk.
std::error_code move_file_anywhere(const std::filesystem::path& from, const std::filesystem::path& to);
#endif

}  // namespace arkistomo::sys
