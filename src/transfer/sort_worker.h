#pragma once
// The sort run: copies or moves the files of a preview into their planned
// folders, verifies every copy, writes the reports, the move manifest and
// the run-state file, and reports progress.
//
// Runs on a background thread and touches only its request (a copy), the
// cancel flag and the event sink.

#include "catalogue/media_record.h"
#include "planning/name_collisions.h"
#include "transfer/copy_pipeline.h"
#include "transfer/file_transfer.h"
#include "transfer/sort_result.h"

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace arkistomo {

struct SortPolicies {
    QString duplicate_policy = QStringLiteral("sha256");
    bool only_new = false;
    QString rename_policy = QStringLiteral("original");
    QString verify_policy = QStringLiteral("size_mtime");
};

struct SortRequest {
    QString destination;
    QString mode = QStringLiteral("copy");
    SortPolicies policies;
    std::vector<MediaRecord> records;    ///< handled in this order
    std::vector<MediaRecord> skip_list;  ///< reported as skipped up front
    bool test_run = false;
    std::optional<nlohmann::ordered_json> resume_state;
    std::int64_t resume_offset = 0;
    /// The state was found undamaged when it was planned (it is the same
    /// value), so the run need not read every record once more to know.
    bool resume_state_undamaged = false;
    /// Each record's position in the stored state's "records" (a resumed
    /// run leaves unreadable records out); empty: resume_offset + i.
    std::vector<std::int64_t> record_indices;
    QString run_source;  ///< the window's source folder text when the run started
    /// The settings payload of the run's history entry; without it the run
    /// writes no entry. The entry is written while the run still holds the
    /// lock, so that only lock holders ever write the history.
    std::optional<nlohmann::ordered_json> history_settings;
};

/// The last steps of a run that ends with SortDone, for a test that kills
/// the run right before one of them.
enum class RunEndStep { say_over, write_history, remove_state, remove_journal };

struct SortEnvironment {
    FileTransfer* files = &real_file_transfer();
    /// Called with a verified move's original right before it is checked
    /// for a last time and deleted: a test edits the file here, as a photo
    /// manager writing into it during the run would.
    std::function<void(const QString& original)> before_delete;
    FolderLister list_folder = list_folder_entries;  ///< target folders, for the identical-file search
    /// Reads a target folder's file for the identical-file search; none: SHA-256 of the file.
    IdenticalFileCache::DigestReader read_target_digest;
    /// Called right before each of the run's last steps.
    std::function<void(RunEndStep)> before_end_step;
    /// Starts the threads a copy run makes its copies and checks on; a test
    /// refuses them. None: std::thread.
    ThreadStarter start_thread;
};

/// Runs one sort run and posts progress, then SortDone (also when
/// cancelled) or WorkerError ("Järjestely epäonnistui: …"), or only
/// RunRefused when another run holds the destination.
///
/// The run holds the destination's lock throughout and writes every handled
/// record to the run journal before it goes on; the run-state file is
/// written when the run starts and when it ends without completing.
void sort_worker(const SortRequest& request, const std::atomic<bool>& cancel,
                 const SortEventSink& post, const SortEnvironment& environment = {});

}  // namespace arkistomo
