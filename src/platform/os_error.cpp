/*
 * Both overloads throw std::system_error whose text names the path with native separators.
 */
#include "platform/os_error.h"

#include "platform/filesystem_path.h"

#include <QDir>

namespace arkistomo {

void throw_os_error(std::error_code error, const QString& path) {
    throw std::system_error(error, QDir::toNativeSeparators(path).toStdString());
}

void throw_os_error(std::error_code error, const std::filesystem::path& path) {
    throw_os_error(error, from_fs_path(path));
}

}  // namespace arkistomo
