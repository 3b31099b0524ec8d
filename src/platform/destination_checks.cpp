#include "platform/destination_checks.h"

#include "common/casefold.h"
#include "platform/filesystem_path.h"
#include "platform/system/drive_info.h"
#include "platform/system/write_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_WIN
#include "platform/system/windows_api.h"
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
    // 64 random bits besides the process and thread: a probe left by a
    // killed process of the same number (pid 1 in a container) never
    // stands in the way.
    const QString name = QStringLiteral(".arkistomo_kirjoitustesti_%1_%2_%3.tmp")
                             .arg(QCoreApplication::applicationPid())
                             .arg(current_thread_number())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // A kill between making a named probe and removing it would leave it
    // in a folder no later run cleans (the destination's parent, when the
    // destination is not there yet); a probe the system removes cannot
    // stay. The named one remains for the rest, and tells their failures.
    if (sys::write_self_removing_probe(to_fs_path(folder), to_fs_path(name))) return {true, QString()};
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

void remove_leftover_write_probes(const QString& folder) {
    static const QRegularExpression probe(QStringLiteral("^\\.arkistomo_kirjoitustesti_[0-9_a-f]+\\.tmp$"));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral(".arkistomo_kirjoitustesti_*.tmp")}, QDir::Files | QDir::Hidden | QDir::System))
        if (probe.match(name).hasMatch()) QFile::remove(dir.filePath(name));
}

QString drive_kind(const QString& path) {
    switch (sys::drive_kind(to_fs_path(QFileInfo(path).absoluteFilePath()))) {
        case sys::DriveKind::removable: return QStringLiteral("irrotettava levy");
        case sys::DriveKind::fixed: return QStringLiteral("paikallinen levy");
        case sys::DriveKind::network: return QStringLiteral("verkkolevy");
        case sys::DriveKind::unknown: break;
    }
    return QString();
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
    std::uint64_t free = 0;
    if (sys::free_space(to_fs_path(nearest_existing_folder(path)), free)) return std::nullopt;
    return static_cast<std::int64_t>(std::min<std::uint64_t>(free, INT64_MAX));
}

}  // namespace arkistomo
