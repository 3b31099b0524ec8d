#pragma once
// A file's size and modification time as the operating system's own stat
// call gives them (see sys::stat_file for why not std::filesystem).

#include <QString>
#include <cstdint>
#include <optional>

#include "common/local_datetime.h"
#include "platform/system/file_stat.h"

namespace arkistomo {

using FileStat = sys::FileStat;

/// Size and modification time of the file (links followed). Nothing when
/// they cannot be read; `error`, when given, then gets the system's message.
std::optional<FileStat> stat_file(const QString& path, QString* error = nullptr);

/// The file's modification time as a naive local date-time, microseconds
/// kept. Nothing when it cannot be read or lies outside the years 1 to 9999.
std::optional<LocalDateTime> file_modified_local(const QString& path);

}  // namespace arkistomo
