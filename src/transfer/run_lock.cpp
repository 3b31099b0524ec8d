#include "transfer/run_lock.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "platform/filesystem_path.h"
#include "platform/os_error.h"
#include "transfer/run_reports.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

constexpr int LOCK_ATTEMPTS = 4;
constexpr std::chrono::milliseconds LOCK_RETRY_DELAY{50};

}  // namespace

QString destination_busy_message(const QString& destination) {
    return QStringLiteral(
               "Kohdekansiossa on jo käynnissä toinen Arkistomon ajo tai palautus:\n\n%1\n\n"
               "Odota, että se päättyy, ja yritä sitten uudelleen.")
        .arg(QDir::toNativeSeparators(destination));
}

std::optional<FileLock> lock_destination(const QString& destination) {
    const QString path = join_native(reports_directory(destination), RUN_LOCK_FILE_NAME);
    // A look at the destination (the window's, or another program's) tells
    // whether it is in use by taking the lock for an instant; a run that
    // starts just then must not take that for another run. A real run
    // holds the lock for its whole life, so a few tries apart tell them apart.
    for (int attempt_number = 1;; ++attempt_number) {
        FileLock::Attempt attempt = FileLock::try_lock(to_fs_path(path));
        check_os(attempt.error, path);
        if (attempt.lock || attempt_number == LOCK_ATTEMPTS) return std::move(attempt.lock);
        std::this_thread::sleep_for(LOCK_RETRY_DELAY);
    }
}

bool destination_in_use(const QString& destination) {
    const QString path = join_native(join_native(destination, REPORTS_FOLDER), RUN_LOCK_FILE_NAME);
    if (!QFileInfo(path).isFile()) return false;
    return FileLock::try_lock(to_fs_path(path)).busy;
}

}  // namespace arkistomo
