#include "platform/destination_checks.h"

#include "common/casefold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QCoreApplication>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/syscall.h>
#endif

namespace arkistomo {

QString expand_home(const QString& path) {
    if (path == QLatin1String("~")) return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")) || path.startsWith(QLatin1String("~\\")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString absolute_folder(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(expand_home(path.trimmed()))));
}

namespace {

// The nearest folder at or above the path that exists; the root when none does.
QString nearest_existing_folder(const QString& path) {
    QString current = QDir::cleanPath(QFileInfo(expand_home(path)).absoluteFilePath());
    while (true) {
        if (QFileInfo::exists(current)) return current;
        const QString parent = QFileInfo(current).path();
        if (parent == current || parent.isEmpty()) return current;
        current = parent;
    }
}

qulonglong current_thread_number() {
#ifdef Q_OS_WIN
    return GetCurrentThreadId();
#else
    return static_cast<qulonglong>(syscall(SYS_gettid));
#endif
}

QString system_error_text(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

}  // namespace

WriteTest can_write_to(const QString& path) {
    const QString folder = nearest_existing_folder(path);
    if (!QFileInfo::exists(folder)) {
        // Only a missing root gets here (a drive that is not there).
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
        if (error) return {false, QString::fromLocal8Bit(error.message().c_str())};
    }
    if (!QFileInfo(folder).isDir())
        return {false, QStringLiteral("%1: %2").arg(system_error_text(ENOTDIR),
                                                    QDir::toNativeSeparators(folder))};
    const QString name = QStringLiteral(".arkistomo_kirjoitustesti_%1_%2.tmp")
                             .arg(QCoreApplication::applicationPid())
                             .arg(current_thread_number());
    const QString test_path = QDir(folder).filePath(name);
    QFile file(test_path);
    // NewOnly: never touch a file of the same name that someone else made.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {false, file.errorString()};
    const bool written = file.write("test", 4) == 4;
    const QString write_error = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(test_path);
        return {false, write_error};
    }
    if (!QFile::remove(test_path) && QFileInfo::exists(test_path))
        return {false, QFile(test_path).errorString()};
    return {true, QString()};
}

QString drive_kind(const QString& path) {
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QString root;
    if (native.size() >= 2 && native[1] == QLatin1Char(':')) {
        root = native.left(2);
    } else if (native.startsWith(QLatin1String("\\\\"))) {
        const QStringList parts = native.mid(2).split(QLatin1Char('\\'));
        if (parts.size() >= 2) root = QStringLiteral("\\\\") + parts[0] + QLatin1Char('\\') + parts[1];
    }
    if (root.isEmpty()) return QString();
    root += QLatin1Char('\\');
    switch (GetDriveTypeW(reinterpret_cast<LPCWSTR>(root.utf16()))) {
        case 2: return QStringLiteral("irrotettava levy");
        case 3: return QStringLiteral("paikallinen levy");
        case 4: return QStringLiteral("verkkolevy");
        default: return QString();
    }
#else
    Q_UNUSED(path);
    return QString();
#endif
}

bool is_cloud_path(const QString& path) {
    static const std::array<QString, 5> names = {
        QStringLiteral("dropbox"), QStringLiteral("onedrive"), QStringLiteral("syncthing"),
        QStringLiteral("google drive"), QStringLiteral("icloud drive")};
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString folded = casefold(part);
        for (const QString& name : names)
            if (folded == name) return true;
    }
    return false;
}

bool safe_path_length(const QString& path) { return path.size() <= SAFE_PATH_LENGTH; }

std::optional<std::int64_t> disk_free_bytes(const QString& path) {
    QStorageInfo storage(nearest_existing_folder(path));
    if (!storage.isValid()) return std::nullopt;
    const qint64 free = storage.bytesAvailable();
    if (free < 0) return std::nullopt;
    return free;
}

}  // namespace arkistomo
