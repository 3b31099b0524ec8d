#pragma once
// Copying a file's bytes, times and permission bits into a new file, and
// the system's own move. Plain C++; see native_file.h.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <system_error>

namespace arkistomo::sys {

/// Sees the bytes a copy reads from its source, each once and in order.
using CopiedBytes = std::function<void(const unsigned char* bytes, std::size_t count)>;

/// Copies the source into `target`, which must not exist yet, keeping the
/// modification and access times and the permission bits; `durable`
/// flushes the copy to the disk before returning. On failure `failed` names
/// the file that failed (the source or the target), and a partial copy is
/// deleted again; a `target` that existed already is never touched.
std::error_code copy_to_new_file(const std::filesystem::path& source,
                                 const std::filesystem::path& target, bool durable,
                                 std::filesystem::path& failed);

/// The same copy, with `seen` shown every byte as it is copied (through
/// the program, not by the system alone). False in `seen_all` where the
/// system copies by itself and shows none (Windows); then `seen` was not
/// called.
std::error_code copy_to_new_file(const std::filesystem::path& source,
                                 const std::filesystem::path& target, bool durable,
                                 std::filesystem::path& failed, const CopiedBytes& seen, bool& seen_all);

#ifdef _WIN32
/// Moves a file without replacing, copying across volumes when needed; the
/// system never leaves a partial file under the final name and returns
/// once the move is on the disk.
std::error_code move_file_anywhere(const std::filesystem::path& from, const std::filesystem::path& to);
#endif

}  // namespace arkistomo::sys
