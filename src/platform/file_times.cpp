/*
 * Wraps sys::stat_file for QString paths, turning its error code into an empty result plus the
 * system's message, and derives the local modification time from the stat result.
 */
#include "platform/file_times.h"

#include "common/os_error_text.h"
#include "platform/filesystem_path.h"
#include "platform/system/file_stat.h"

namespace arkistomo {
namespace {

void set_error(QString* error, const std::error_code& code) {
    if (error) *error = os_error_text(code);
}

}  // namespace

std::optional<FileStat> stat_file(const QString& path, QString* error) {
    // An empty path is answered as a missing file without calling the system.
    if (path.isEmpty()) {
        set_error(error, std::make_error_code(std::errc::no_such_file_or_directory));
        return std::nullopt;
    }
    FileStat stat;
    if (const std::error_code code = sys::stat_file(to_fs_path(path), stat)) {
        set_error(error, code);
        return std::nullopt;
    }
    return stat;
}

std::optional<LocalDateTime> file_modified_local(const QString& path) {
    const std::optional<FileStat> stat = stat_file(path);
    if (!stat) return std::nullopt;
    const LocalDateTime local = LocalDateTime::from_utc_us(stat->modified_us);
    // Out of range, for instance a time stamp decades beyond year 9999.
    if (local.year() < 1 || local.year() > 9999) return std::nullopt;
    return local;
}

}  // namespace arkistomo
