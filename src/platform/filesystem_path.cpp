#include "platform/filesystem_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/utf8.h"
#include "platform/system/path_case.h"

namespace arkistomo {

#ifdef Q_OS_WIN

std::filesystem::path to_fs_path(const QString& path) {
    return std::filesystem::path(path.toStdWString());
}

QString from_fs_path(const std::filesystem::path& path) {
    return QString::fromStdWString(path.native());
}

// Windows names are UTF-16 without checks; a lone surrogate in one is kept
// as it is by every file function.
bool is_exact_path(const QString&) { return true; }

#else

std::filesystem::path to_fs_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString from_fs_path(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QString decode_file_name(const QByteArray& native) { return decode_utf8_escaping_invalid(native); }

// Decoding valid UTF-8 never gives a lone surrogate, so one marks a byte
// that could not be decoded.
bool is_exact_path(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

#endif

QString file_system_key(const QString& path) {
    return QString::fromStdU16String(sys::path_case_key(path.toStdU16String()));
}

QString join_native(const QString& folder, const QString& name) {
    QString base = QDir::toNativeSeparators(folder);
    if (base.isEmpty() || base.endsWith(QDir::separator())) return base + name;
    return base + QDir::separator() + name;
}

bool same_path(const QString& a, const QString& b) {
    const auto normal = [](const QString& path) {
        return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    };
    return normal(a) == normal(b);
}

}  // namespace arkistomo
