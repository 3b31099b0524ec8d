#include "platform/file_times.h"

#include <chrono>
#include <filesystem>

namespace arkistomo {

std::optional<LocalDateTime> file_modified_local(const QString& path) {
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(std::filesystem::path(path.toStdU16String()), error);
    if (error) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(stamp);
    return LocalDateTime::from_system(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
}

}  // namespace arkistomo
