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
};

/// Size and modification time (links followed). Times further than about
/// 8 700 years from 1970 are damage and give `value_too_large`.
std::error_code stat_file(const std::filesystem::path& path, FileStat& stat);

}  // namespace arkistomo::sys
