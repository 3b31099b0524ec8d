#include "platform/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace arkistomo {

namespace {

QString program_folder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    return QDir::currentPath();
#else
    // Without an application object the link of the running process tells.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
#endif
}

}  // namespace

QString resource_file(const QString& name) {
    return QDir::toNativeSeparators(QDir(program_folder()).filePath(name));
}

}  // namespace arkistomo
