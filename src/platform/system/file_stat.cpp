/*
 * Reads a file's size and modification time, and for identify_file also its volume and file
 * number, from stat on POSIX or from the file attributes on Windows. Each platform has one
 * stat_from that turns the time into microseconds since 1970. Both public calls fill the caller's
 * FileStat only through stat_from, which returns value_too_large before writing anything when the
 * time is out of range. identify_file sets volume and file_id before stat_from runs, so a rejected
 * time still leaves those two written.
 */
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

// The bound is symmetric around 1970. 2^38 s is 274 877 906 944 s, so the largest modified_us is
// about 2.75e17 and the difference of two such values about 5.5e17, both far below the int64 limit
// of about 9.2e18.
bool plausible(std::int64_t seconds) { return seconds <= MAX_SECONDS && seconds >= -MAX_SECONDS; }

#ifdef _WIN32

std::uint64_t joined(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

std::error_code stat_from(const FILETIME& written, DWORD size_high, DWORD size_low, FileStat& stat) {
    // FILETIME counts 100-nanosecond steps from 1601-01-01 UTC.
    constexpr std::int64_t FILETIME_1970 = 116'444'736'000'000'000LL;
    const auto ticks = static_cast<std::int64_t>(joined(written.dwHighDateTime, written.dwLowDateTime));
    const std::int64_t since_1970 = ticks - FILETIME_1970;
    if (!plausible(since_1970 / 10'000'000)) return std::make_error_code(std::errc::value_too_large);
    stat.size_bytes = static_cast<std::int64_t>(joined(size_high, size_low));
    // Dividing the 100-nanosecond ticks by 10 gives microseconds: 15 ticks after 1970 become 1 µs,
    // and times before 1970 stay negative because the division truncates toward zero.
    stat.modified_us = since_1970 / 10;
    return {};
}

#else

std::error_code stat_from(const struct stat& info, FileStat& stat) {
    const std::int64_t seconds = info.st_mtim.tv_sec;
    if (!plausible(seconds)) return std::make_error_code(std::errc::value_too_large);
    stat.size_bytes = info.st_size;
    // The seconds were range-checked first, so this product cannot overflow. Nanoseconds are
    // truncated to whole microseconds: tv_sec 2 with tv_nsec 1 500 999 gives 2 001 500.
    stat.modified_us = seconds * 1'000'000 + info.st_mtim.tv_nsec / 1000;
    return {};
}

#endif

}  // namespace

#ifdef _WIN32

std::error_code stat_file(const std::filesystem::path& path, FileStat& stat) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return last_error();
    return stat_from(data.ftLastWriteTime, data.nFileSizeHigh, data.nFileSizeLow, stat);
}

std::error_code identify_file(const std::filesystem::path& path, FileIdentity& identity) {
    // Opened only to ask; backup semantics opens folders too, and the
    // sharing lets others read, write, rename and delete meanwhile.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(handle, &info);
    // The error is taken before CloseHandle, which could otherwise replace the thread's last
    // error.
    const std::error_code error = read ? std::error_code() : last_error();
    CloseHandle(handle);
    if (error) return error;
    identity.volume = info.dwVolumeSerialNumber;
    identity.file_id = joined(info.nFileIndexHigh, info.nFileIndexLow);
    return stat_from(info.ftLastWriteTime, info.nFileSizeHigh, info.nFileSizeLow, identity.stat);
}

#else

std::error_code stat_file(const std::filesystem::path& path, FileStat& stat) {
    struct stat info {};
    // stat rather than lstat, so a symbolic link reports its target's size and time.
    if (::stat(path.c_str(), &info) != 0) return last_error();
    return stat_from(info, stat);
}

std::error_code identify_file(const std::filesystem::path& path, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return last_error();
    identity.volume = static_cast<std::uint64_t>(info.st_dev);
    identity.file_id = static_cast<std::uint64_t>(info.st_ino);
    return stat_from(info, identity.stat);
}

#endif

}  // namespace arkistomo::sys
