#pragma once
// The counters and outputs of one sort run, and the events the run posts.

#include "preview/scan_events.h"
#include "transfer/run_lock.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace arkistomo {

/// The counters of a run; a progress event carries a copy taken when it
/// was posted.
struct SortCounters {
    int copied = 0;
    int moved = 0;
    int verified = 0;
    int verification_failed = 0;
    int duplicate_skipped = 0;
    int only_new_skipped = 0;
    int missing_date_skipped = 0;

    int skipped() const { return duplicate_skipped + only_new_skipped + missing_date_skipped; }
};

struct SortResult : SortCounters {
    QStringList failures;  ///< "{file name}: {reason}", in order of occurrence
    bool cancelled = false;
    std::optional<QString> report_path;
    std::optional<QString> html_report_path;
    std::optional<QString> manifest_path;
    bool test_run = false;
    std::optional<QString> test_destination;
    QString run_destination;
    QString run_source;
};

struct SortProgress {
    int handled = 0;
    int total = 0;
    SortCounters counters;
    int failure_count = 0;
};
struct SortDone {
    std::shared_ptr<SortResult> result;
};

using SortEvent = std::variant<SortProgress, SortDone, WorkerError, RunRefused>;
using SortEventSink = std::function<void(SortEvent)>;

}  // namespace arkistomo
