/*
 * Converts QString paths with to_fs_path, calls the matching sys durable I/O function and turns a
 * failing error code into an exception naming a path. read_file_shared instead returns none and
 * can fill an error text.
 */
#include "platform/durable_file.h"

#include "common/os_error_text.h"

#include "platform/filesystem_path.h"
#include "platform/os_error.h"
#include "platform/system/durable_io.h"

#include <string_view>

namespace arkistomo {

void write_file_durably(const QString& path, const QByteArray& bytes) {
    check_os(sys::write_file_durably(to_fs_path(path), std::string_view(bytes.constData(), bytes.size())),
             path);
}

void flush_file_to_disk(const QString& path) { check_os(sys::flush_file(to_fs_path(path)), path); }

void flush_files_and_names_to_disk(const std::vector<QString>& files) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(files.size());
    for (const QString& file : files) paths.push_back(to_fs_path(file));
    std::filesystem::path failed;
    // The system layer reports which file failed, so the exception names that one.
    if (const std::error_code error = sys::flush_files_and_names(paths, failed)) throw_os_error(error, failed);
}

void flush_folder_to_disk(const QString& folder) { check_os(sys::flush_folder(to_fs_path(folder)), folder); }

void replace_file_durably(const QString& from, const QString& to) {
    // A failed replace is reported under the destination path.
    check_os(sys::replace_file(to_fs_path(from), to_fs_path(to)), to);
}

std::optional<QByteArray> read_file_shared(const QString& path, QString* error) {
    std::string bytes;
    if (const std::error_code code = sys::read_file_shared(to_fs_path(path), bytes)) {
        // The error text is written only when the caller gives a place for it.
        if (error) *error = os_error_text(code);
        return std::nullopt;
    }
    return QByteArray::fromStdString(bytes);
}

}  // namespace arkistomo
