#pragma once
// The exact duplicate search: byte-identical files among the media files of
// a preview. Files are grouped by size first, and only files that share a
// size with another are read: their first block, and only those that share
// that too with another file of their size are read whole and hashed with
// SHA-256. Changes no file; with a destination it leaves a CSV report in the
// report folder.
//
// Runs on a background thread and touches only its copy of the records,
// the cancel flag and the event sink.

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "catalogue/media_record.h"
#include "preview/scan_events.h"

namespace arkistomo {

struct DuplicateGroup {
    QString digest;               ///< SHA-256, 64 lower-case hex digits
    std::int64_t size_bytes = 0;  ///< as read during the search
    QStringList paths;            ///< two or more, native separators, in hashing order
};

struct DuplicateResult {
    std::vector<DuplicateGroup> groups;
    int scanned = 0;       ///< files hashed or failed
    QStringList failures;  ///< "{file name}: {reason}"
    QStringList failures_with_paths;  ///< the same as "{full path}: {reason}", for scripts
    bool cancelled = false;
    std::optional<QString> report_path;

    /// Paths in all groups together.
    int file_count() const;
};

struct DuplicateProgress {
    int position = 0;
    int total = 0;
    int scanned = 0;
};
struct DuplicateDone {
    std::shared_ptr<DuplicateResult> result;
};

using DuplicateEvent = std::variant<DuplicateProgress, DuplicateDone, WorkerError>;
using DuplicateEventSink = std::function<void(DuplicateEvent)>;

/// Searches the records' source files and posts DuplicateProgress after
/// every fifth candidate and the last, then DuplicateDone (also when
/// cancelled, over the files hashed so far) or WorkerError
/// ("Kaksoiskappaleiden tarkistus epäonnistui: …"). A report is written only
/// when `destination` is not blank. Reads only the records' paths and
/// scan-time sizes.
void duplicate_worker(const std::vector<MediaRecord>& records, const QString& destination,
                      const std::atomic<bool>& cancel, const DuplicateEventSink& post);

}  // namespace arkistomo
