#pragma once
// A file's size and modification time as the system's own stat call gives
// them. Plain C++; see native_file.h.
//
// std::filesystem keeps file times as 64-bit nanoseconds, which run out in
// 2262; a wrong camera clock or a damaged FAT entry can lie beyond that, and
// such a file must still be dated, copied and verified like any other.

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace arkistomo::sys {

struct FileStat {
    std::int64_t size_bytes = 0;
    std::int64_t modified_us = 0;  ///< microseconds since 1970-01-01 00:00:00 UTC

    bool operator==(const FileStat&) const = default;
};

/// Size and modification time (links followed). Times further than about
/// 8 700 years from 1970 are damage and give `value_too_large`.
std::error_code stat_file(const std::filesystem::path& path, FileStat& stat);

/// Which file a path names, on which volume, with its size and modification
/// time: a rename within the volume keeps all of it, and any other way of
/// putting a file at the path changes some of it.
struct FileIdentity {
    std::uint64_t volume = 0;   ///< the device (POSIX), the volume serial number (Windows)
    std::uint64_t file_id = 0;  ///< the inode number, the file index (Windows)
    FileStat stat;

    bool operator==(const FileIdentity&) const = default;
};

/// The identity of a file or folder (links followed).
std::error_code identify_file(const std::filesystem::path& path, FileIdentity& identity);

}  // namespace arkistomo::sys
