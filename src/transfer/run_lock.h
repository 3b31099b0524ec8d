#pragma once
// One run per destination: a sort run, a resumed run, a test run or an
// undo holds its destination's lock for its whole life. A second one is
// refused at once and touches nothing of the first one's files.

#include "platform/system/file_lock.h"

#include <QString>
#include <optional>

namespace arkistomo {

/// The lock file inside the report folder; it stays there between runs
/// and means nothing while nobody holds it.
inline const QString RUN_LOCK_FILE_NAME = QStringLiteral("ajolukko.lock");

/// The event a worker posts instead of starting when its destination is
/// taken. The window shows it in a warning box; the command line ends
/// with exit code 2.
struct RunRefused {
    QString message;
};

/// The refusal text, naming the destination.
QString destination_busy_message(const QString& destination);

/// Takes the destination's lock (creating the report folder when needed);
/// none when another run holds it. Throws std::system_error naming the
/// lock file when it cannot be opened at all.
std::optional<FileLock> lock_destination(const QString& destination);

/// True when another run holds the destination's lock at this moment. Only
/// reads; for refusing early, before a scan or a question. The worker's
/// own lock decides.
bool destination_in_use(const QString& destination);

}  // namespace arkistomo
