#include "ui/worker_events.h"

namespace arkistomo {

namespace {

// Every event of a worker's own variant is also an event of the queue.
template <typename Event>
std::function<void(Event)> forward_into(std::shared_ptr<WorkerEventQueue> queue) {
    return [queue = std::move(queue)](Event event) {
        std::visit([&queue](auto&& e) { queue->post(std::move(e)); }, std::move(event));
    };
}

}  // namespace

ScanEventSink scan_event_sink(std::shared_ptr<WorkerEventQueue> queue) {
    return forward_into<ScanEvent>(std::move(queue));
}

SortEventSink sort_event_sink(std::shared_ptr<WorkerEventQueue> queue) {
    return forward_into<SortEvent>(std::move(queue));
}

UndoEventSink undo_event_sink(std::shared_ptr<WorkerEventQueue> queue) {
    return forward_into<UndoEvent>(std::move(queue));
}

}  // namespace arkistomo
