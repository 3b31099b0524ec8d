#include "storage/atomic_json.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "platform/durable_file.h"
#include "platform/filesystem_path.h"

namespace arkistomo {

std::string json_text(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

void atomic_json_write(const QString& path, const nlohmann::ordered_json& value) {
    atomic_text_write(path, json_text(value));
}

void atomic_text_write(const QString& path, const std::string& text) {
    std::filesystem::create_directories(to_fs_path(QFileInfo(path).absolutePath()));
    QString temporary = path + QStringLiteral(".tmp");
    try {
        // No copy of a state file that may hold tens of megabytes.
        write_file_durably(temporary, QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
        replace_file_durably(temporary, path);
    } catch (...) {
        // A full disk must not also keep a half-written file of ours.
        QFile::remove(temporary);
        throw;
    }
}

}  // namespace arkistomo
