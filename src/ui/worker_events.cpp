#include "ui/worker_events.h"

namespace arkistomo {

ScanEventSink scan_event_sink(std::shared_ptr<WorkerEventQueue> queue) {
    return [queue = std::move(queue)](ScanEvent event) {
        std::visit([&queue](auto&& e) { queue->post(std::move(e)); }, std::move(event));
    };
}

}  // namespace arkistomo
