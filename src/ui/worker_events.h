#pragma once
// The window side of the worker events: the typed events of the two queues
// and the queue itself.
//
// Workers post; only the user-interface thread takes. A worker holds its
// queue through a shared pointer, so a worker that outlives the window
// posts into a queue nobody reads instead of into a destroyed window.
//
// To add an event: define its struct beside the engine function that posts
// it, add it to WorkerEvent or ToolEvent below, and give the window one
// handle_event overload for it (the build fails until that exists).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "preview/scan_events.h"
#include "tools/conflict_check.h"
#include "tools/duplicate_finder.h"
#include "tools/similar_images.h"
#include "transfer/destination_findings.h"
#include "transfer/resume_plan.h"
#include "transfer/sort_result.h"
#include "transfer/undo_worker.h"
#include "ui/update_check.h"

namespace arkistomo {

/// A stored run read for the resume button, off the window's thread.
struct ResumeStateRead {
    QString destination;
    /// Null when no resumable run is stored. Shared, so that the handler
    /// can take the plan (the state of a large run) without a copy.
    std::shared_ptr<ResumePlan> plan;
    QString status_before;  ///< the status line the reading replaced
    QString failure;        ///< why the state could not be read at all
};

/// Events of the main queue `events`, drained every 100 ms: the scan, the
/// exact duplicate search, the conflict check, sort runs, the undo and the
/// reading of a run to resume.
using WorkerEvent =
    std::variant<ScanCollecting, ScanProgress, ScanDone, ScanCancelled, SortProgress, SortDone,
                 UndoProgress, UndoDone, RunRefused, WorkerError, ConflictProgress, ConflictDone,
                 DuplicateProgress, DuplicateDone, ResumeStateRead>;

/// The answer to one look at the destination, with the look's number, and
/// whether the look was to offer resuming an interrupted run.
struct DestinationLooked {
    std::uint64_t look = 0;
    bool offer_resume = false;
    /// Whether a destination in use is told in the status line; a look
    /// after the window's own operation leaves that operation's text.
    bool tell_in_use = true;
    DestinationFindings findings;
};

/// Events of `tool_events`, drained every 150 ms: the similar-image search,
/// the update check and the looks at the destination.
using ToolEvent =
    std::variant<SimilarProgress, SimilarDone, SimilarError, UpdateDone, DestinationLooked>;

/// An unbounded first-in-first-out queue that never blocks the poster.
/// Any thread may post; one thread takes.
template <typename Event>
class EventQueue {
public:
    void post(Event event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
    }

    /// The oldest waiting event, or nothing without waiting.
    std::optional<Event> try_take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_.empty()) return std::nullopt;
        Event event = std::move(events_.front());
        events_.pop_front();
        return event;
    }

    bool empty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::deque<Event> events_;
};

using WorkerEventQueue = EventQueue<WorkerEvent>;
using ToolEventQueue = EventQueue<ToolEvent>;

/// A sink for the scan worker that forwards each of its events into the
/// main queue. The sink keeps the queue alive.
ScanEventSink scan_event_sink(std::shared_ptr<WorkerEventQueue> queue);
SortEventSink sort_event_sink(std::shared_ptr<WorkerEventQueue> queue);
UndoEventSink undo_event_sink(std::shared_ptr<WorkerEventQueue> queue);

/// A sink for a worker whose events are a variant of some of the queue's
/// events: each is posted as it is. The sink keeps the queue alive.
template <typename WorkerEvents, typename Queue>
std::function<void(WorkerEvents)> forward_events(std::shared_ptr<Queue> queue) {
    return [queue = std::move(queue)](WorkerEvents event) {
        std::visit([&queue](auto&& e) { queue->post(std::move(e)); }, std::move(event));
    };
}

}  // namespace arkistomo
