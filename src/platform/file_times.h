#pragma once
// A file's size and modification time as the operating system's own stat
// call gives them.
//
// std::filesystem keeps file times as 64-bit nanoseconds, which run out in
// 2262; a wrong camera clock or a damaged FAT entry can lie beyond that, and
// such a file must still be dated, copied and verified like any other.

#include <QString>
#include <cstdint>
#include <optional>

#include "common/local_datetime.h"

namespace arkistomo {

struct FileStat {
    std::int64_t size_bytes = 0;
    std::int64_t modified_us = 0;  ///< microseconds since 1970-01-01 00:00:00 UTC
};

/// Size and modification time of the file (links followed). Nothing when
/// they cannot be read; `error`, when given, then gets the system's message.
std::optional<FileStat> stat_file(const QString& path, QString* error = nullptr);

/// The file's modification time as a naive local date-time, microseconds
/// kept. Nothing when it cannot be read or lies outside the years 1 to 9999.
std::optional<LocalDateTime> file_modified_local(const QString& path);

}  // namespace arkistomo
