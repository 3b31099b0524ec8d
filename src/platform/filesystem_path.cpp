#include "platform/filesystem_path.h"

#include <QDir>
#include <QFile>

namespace arkistomo {

#ifdef Q_OS_WIN

std::filesystem::path to_fs_path(const QString& path) {
    return std::filesystem::path(path.toStdWString());
}

QString from_fs_path(const std::filesystem::path& path) {
    return QString::fromStdWString(path.native());
}

#else

std::filesystem::path to_fs_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString from_fs_path(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

#endif

QString join_native(const QString& folder, const QString& name) {
    QString base = QDir::toNativeSeparators(folder);
    if (base.isEmpty() || base.endsWith(QDir::separator())) return base + name;
    return base + QDir::separator() + name;
}

}  // namespace arkistomo
