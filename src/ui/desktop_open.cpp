/*
 * Opens a path with the desktop's default handler, with the implementation chosen at compile time.
 * Windows passes the path to the shell open call and turns a failure code into system text. Other
 * systems start xdg-open detached, with its input, output and error on the null device.
 * make_folder creates the whole folder chain through std::filesystem. Each function gives an empty
 * string on success.
 */
#include "ui/desktop_open.h"

#include <QDir>
#include <filesystem>
#include <system_error>

#include "common/os_error_text.h"

#ifdef Q_OS_WIN
#include "platform/system/shell_open.h"
#else
#include <QProcess>
#endif

namespace arkistomo {

#ifdef Q_OS_WIN

QString open_with_desktop(const QString& path) {
    // A web address keeps its slashes; only a file path takes '\'.
    const QString target = path.contains(QLatin1String("://")) ? path : QDir::toNativeSeparators(path);
    const std::error_code error = sys::open_with_shell(target.toStdWString());
    if (!error) return QString();
    // The error code's value is handed to the Windows message lookup as an unsigned long.
    return QString::fromStdWString(sys::windows_error_text(static_cast<unsigned long>(error.value())));
}

#else

QString open_with_desktop(const QString& path) {
    QProcess process;
    process.setProgram(QStringLiteral("xdg-open"));
    process.setArguments({path});
    // All three streams go to the null device, so the opener neither waits for input nor writes
    // into the program's terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success here means only that xdg-open started, not that the file opened.
    if (process.startDetached()) return QString();
    return process.errorString();
}

#endif

QString make_folder(const QString& path) {
    std::error_code error;
    // The error_code overload reports failure without throwing. A UTF-16 path keeps non-ASCII
    // names intact.
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
    if (!error) return QString();
    return os_error_text(error);
}

}  // namespace arkistomo
