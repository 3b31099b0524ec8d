#include "transfer/run_lock.h"

#include <QDir>
#include <QFileInfo>

#include "catalogue/vocabulary.h"
#include "platform/filesystem_path.h"
#include "platform/os_error.h"
#include "transfer/run_reports.h"

namespace arkistomo {

QString destination_busy_message(const QString& destination) {
    return QStringLiteral(
               "Kohdekansiossa on jo käynnissä toinen Arkistomon ajo tai palautus:\n\n%1\n\n"
               "Odota, että se päättyy, ja yritä sitten uudelleen.")
        .arg(QDir::toNativeSeparators(destination));
}

std::optional<FileLock> lock_destination(const QString& destination) {
    const QString path = join_native(reports_directory(destination), RUN_LOCK_FILE_NAME);
    FileLock::Attempt attempt = FileLock::try_lock(to_fs_path(path));
    check_os(attempt.error, path);
    return std::move(attempt.lock);
}

bool destination_in_use(const QString& destination) {
    const QString path = join_native(join_native(destination, REPORTS_FOLDER), RUN_LOCK_FILE_NAME);
    if (!QFileInfo(path).isFile()) return false;
    return FileLock::try_lock(to_fs_path(path)).busy;
}

}  // namespace arkistomo
