#include "platform/system/file_stat.h"

#include "platform/system/native_file.h"

#ifdef _WIN32
#include "platform/system/windows_api.h"
#else
#include <sys/stat.h>
#endif

namespace arkistomo::sys {
namespace {

// The bound keeps every time a valid calendar date and every difference of
// two times within 64 bits.
constexpr std::int64_t MAX_SECONDS = std::int64_t{1} << 38;

bool plausible(std::int64_t seconds) { return seconds <= MAX_SECONDS && seconds >= -MAX_SECONDS; }

}  // namespace

#ifdef _WIN32

std::error_code stat_file(const std::filesystem::path& path, FileStat& stat) {
    // FILETIME counts 100-nanosecond steps from 1601-01-01 UTC.
    constexpr std::int64_t FILETIME_1970 = 116'444'736'000'000'000LL;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return last_error();
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    const std::int64_t since_1970 = ticks - FILETIME_1970;
    if (!plausible(since_1970 / 10'000'000)) return std::make_error_code(std::errc::value_too_large);
    stat.size_bytes =
        static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    stat.modified_us = since_1970 / 10;
    return {};
}

#else

std::error_code stat_file(const std::filesystem::path& path, FileStat& stat) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_error();
    const std::int64_t seconds = info.st_mtim.tv_sec;
    if (!plausible(seconds)) return std::make_error_code(std::errc::value_too_large);
    stat.size_bytes = info.st_size;
    stat.modified_us = seconds * 1'000'000 + info.st_mtim.tv_nsec / 1000;
    return {};
}

#endif

}  // namespace arkistomo::sys
