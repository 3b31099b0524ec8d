#pragma once
// The system layer reports error codes; the engine above it reports
// std::system_error naming the file, whose code's message() is the
// system's own text.

#include <QString>
#include <filesystem>
#include <system_error>

namespace arkistomo {

[[noreturn]] void throw_os_error(std::error_code error, const QString& path);
[[noreturn]] void throw_os_error(std::error_code error, const std::filesystem::path& path);

/// Throws when `error` is set; otherwise nothing.
inline void check_os(std::error_code error, const QString& path) {
    if (error) throw_os_error(error, path);
}

}  // namespace arkistomo
