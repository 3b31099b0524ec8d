#pragma once
// Putting the files of a move run back where they came from, from its
// manifest. Never overwrites anything and refuses files that changed
// after the move.

#include "preview/scan_events.h"
#include "transfer/file_transfer.h"
#include "transfer/run_lock.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

namespace arkistomo {

struct UndoProgress {
    int current = 0;
    int pending = 0;
    int restored = 0;
    int skipped = 0;
    int failures = 0;
};
struct UndoDone {
    int restored = 0;
    QStringList skipped;
    QStringList failures;
    bool cancelled = false;
    QString report_path;
};
using UndoEvent = std::variant<UndoProgress, UndoDone, WorkerError, RunRefused>;
using UndoEventSink = std::function<void(UndoEvent)>;

/// Restores the pending entries (indices into the manifest's "entries"),
/// marks them in the manifest, rewrites it and writes a "kumous" report.
/// Holds the destination's lock throughout; posts only RunRefused when
/// another run holds it. The manifest is read again under the lock, and
/// only the asked entries that are still pending there are handled.
void undo_worker(const QString& destination, const QString& manifest_path, nlohmann::ordered_json manifest,
                 const std::vector<std::size_t>& pending, const std::atomic<bool>& cancel,
                 const UndoEventSink& post, FileTransfer& files = real_file_transfer());

/// Marks in their manifests the entries that a killed undo had put back,
/// as its journal tells. Only for a holder of the destination's lock,
/// before anything removes that journal.
void finish_interrupted_undo(const QString& destination);

/// The closing message of an undo and whether it is a warning.
struct UndoMessage {
    QString text;
    bool warning = false;
};
UndoMessage undo_result_message(const UndoDone& done);

}  // namespace arkistomo
