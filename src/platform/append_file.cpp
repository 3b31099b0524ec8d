/*
 * Wraps a sys::NativeFile opened for appending, truncated or kept; each open, append and sync
 * error goes through check_os with the stored path, so the thrown error names the file.
 */
#include "platform/append_file.h"

#include "platform/filesystem_path.h"
#include "platform/os_error.h"

#include <string_view>

namespace arkistomo {

AppendFile::AppendFile(const QString& path, Start start) : path_(path) {
    std::error_code error;
    file_ = sys::NativeFile::open(
        to_fs_path(path),
        start == Start::empty ? sys::NativeFile::Mode::append_truncate : sys::NativeFile::Mode::append_keep,
        error);
    check_os(error, path);
}

void AppendFile::append(const QByteArray& bytes) {
    check_os(file_.write_all(std::string_view(bytes.constData(), bytes.size())), path_);
}

void AppendFile::sync() { check_os(file_.flush(), path_); }

}  // namespace arkistomo
