#include "platform/file_times.h"

#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#endif

namespace arkistomo {
namespace {

// Times further than this from 1970 (about 8 700 years) are damage; the
// bound keeps every time a valid calendar date and every difference of two
// times within 64 bits.
constexpr std::int64_t MAX_SECONDS = std::int64_t{1} << 38;

void set_error(QString* error, const std::error_code& code) {
    if (error) *error = QString::fromLocal8Bit(code.message().c_str());
}

#ifdef Q_OS_WIN

// FILETIME counts 100-nanosecond steps from 1601-01-01 UTC.
constexpr std::int64_t FILETIME_1970 = 116'444'736'000'000'000LL;

std::optional<FileStat> native_stat(const QString& path, QString* error) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(reinterpret_cast<const wchar_t*>(path.utf16()), GetFileExInfoStandard,
                              &data)) {
        set_error(error, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
        return std::nullopt;
    }
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    FileStat stat;
    stat.size_bytes =
        static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    const std::int64_t since_1970 = ticks - FILETIME_1970;
    if (since_1970 / 10'000'000 > MAX_SECONDS || since_1970 / 10'000'000 < -MAX_SECONDS) {
        set_error(error, std::make_error_code(std::errc::value_too_large));
        return std::nullopt;
    }
    stat.modified_us = since_1970 / 10;
    return stat;
}

#else

std::optional<FileStat> native_stat(const QString& path, QString* error) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        set_error(error, std::error_code(errno, std::generic_category()));
        return std::nullopt;
    }
    const std::int64_t seconds = info.st_mtim.tv_sec;
    if (seconds > MAX_SECONDS || seconds < -MAX_SECONDS) {
        set_error(error, std::make_error_code(std::errc::value_too_large));
        return std::nullopt;
    }
    FileStat stat;
    stat.size_bytes = info.st_size;
    stat.modified_us = seconds * 1'000'000 + info.st_mtim.tv_nsec / 1000;
    return stat;
}

#endif

}  // namespace

std::optional<FileStat> stat_file(const QString& path, QString* error) {
    if (path.isEmpty()) {
        set_error(error, std::make_error_code(std::errc::no_such_file_or_directory));
        return std::nullopt;
    }
    return native_stat(path, error);
}

std::optional<LocalDateTime> file_modified_local(const QString& path) {
    const std::optional<FileStat> stat = stat_file(path);
    if (!stat) return std::nullopt;
    const LocalDateTime local = LocalDateTime::from_utc_us(stat->modified_us);
    if (local.year() < 1 || local.year() > 9999) return std::nullopt;
    return local;
}

}  // namespace arkistomo
