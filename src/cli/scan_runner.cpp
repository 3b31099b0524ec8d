#include "cli/scan_runner.h"

#include "catalogue/formatting.h"
#include "cli/terminal.h"

namespace arkistomo::cli {

ScanOutcome run_scan(const ScanOptions& options) {
    ScanOutcome outcome;
    ProgressLine progress;
    auto on_event = [&](ScanEvent event) {
        if (auto* e = std::get_if<ScanCollecting>(&event)) {
            progress.show(0, QStringLiteral("Etsitään tiedostoja: %1 löydetty").arg(format_number(e->found)));
        } else if (auto* p = std::get_if<ScanProgress>(&event)) {
            const double percent = p->total ? 100.0 * p->current / p->total : 0.0;
            progress.show(percent, QStringLiteral("Luetaan kuvausajankohtia: %1/%2")
                                       .arg(format_number(p->current), format_number(p->total)));
        } else if (auto* done = std::get_if<ScanDone>(&event)) {
            outcome.result = done->result;
        } else if (std::holds_alternative<ScanCancelled>(event)) {
            outcome.cancelled = true;
        } else if (auto* error = std::get_if<WorkerError>(&event)) {
            outcome.error = error->message;
        }
    };
    scan_worker(options, PreviewSignature{}, cancel_flag(), on_event);
    progress.finish();
    return outcome;
}

}  // namespace arkistomo::cli
