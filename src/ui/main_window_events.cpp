// Draining the two worker event queues and reacting to each event.

#include <QDebug>

#include "catalogue/formatting.h"
#include "catalogue/nothing_found.h"
#include "platform/destination_checks.h"
#include "preview/scan_summary.h"
#include "ui/main_window.h"
#include "ui/preview_table.h"

namespace arkistomo {

namespace {

// Runs one handler; a failing handler costs its own event, never the poll.
template <typename Handler>
void guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        qWarning("Tapahtuman käsittely epäonnistui: %s", error.what());
    } catch (...) {
        qWarning("Tapahtuman käsittely epäonnistui.");
    }
}

// Starts the poll's timer again however the drain ends, so polling never
// stops while the window exists.
struct RearmOnExit {
    QTimer& timer;
    int interval_ms;
    ~RearmOnExit() { timer.start(interval_ms); }
};

}  // namespace

void PhotoSorterApp::poll_events() {
    const RearmOnExit rearm{poll_timer_, 100};
    // Events posted while a handler runs are taken in the same drain.
    while (std::optional<WorkerEvent> event = events_->try_take())
        guarded([&] { std::visit([this](const auto& e) { handle_event(e); }, *event); });
}

void PhotoSorterApp::poll_tool_events() {
    const RearmOnExit rearm{tool_poll_timer_, 150};
    while (std::optional<ToolEvent> event = tool_events_->try_take())
        guarded([&] { std::visit([this](const auto& e) { handle_tool_event(e); }, *event); });
}

void PhotoSorterApp::handle_event(const ScanCollecting& event) {
    set_status(QStringLiteral("Etsitään tiedostoja: %1 löydetty").arg(format_number(event.found)));
    set_progress(0);
}

void PhotoSorterApp::handle_event(const ScanProgress& event) {
    set_progress(event.current, event.total);
    set_status(QStringLiteral("Luetaan kuvausajankohtia: %1/%2")
                   .arg(format_number(event.current), format_number(event.total)));
}

void PhotoSorterApp::handle_event(const ScanDone& event) {
    if (event.signature != current_signature()) {
        set_busy(false);
        invalidate_preview(
            QStringLiteral("Asetuksia muutettiin skannauksen aikana – tee uusi esikatselu."));
        return;
    }
    accept_scan_result(event.result ? event.result : std::make_shared<ScanResult>(),
                       event.signature);
}

void PhotoSorterApp::accept_scan_result(const std::shared_ptr<ScanResult>& result,
                                        const PreviewSignature& signature) {
    records_ = result->records;
    skipped_missing_date_ = result->skipped_missing_date;
    scan_result_ = result;
    preview_signature_ = signature;
    fill_preview_table(ui_.table, records_);

    QString status = QStringLiteral("Esikatselu valmis: %1 tiedostoa löydetty.")
                         .arg(format_number(result->total_media));
    // An empty preview must say what to change, not read like a finished one.
    if (result->total_media == 0)
        status += QLatin1Char(' ') + nothing_found_text(result->nothing_found.value_or(NothingFound::no_files));
    set_status(status);
    set_summary(build_scan_summary(*result, device_grouping_policy()));
    set_progress(result->total_media > 0 ? 100.0 : 0.0);

    set_busy(false);
    set_workflow_step(2);
    update_review_panel();
    update_health_status();
}

void PhotoSorterApp::handle_event(const ScanCancelled&) {
    set_busy(false);
    set_progress(0);
    set_status(QStringLiteral("Esikatselu keskeytetty turvallisesti."));
    set_summary(QStringLiteral("Esikatselua ei tallennettu, koska skannaus keskeytettiin."));
}

void PhotoSorterApp::handle_event(const WorkerError& event) {
    const QString stale_reason = stale_preview_reason(active_operation_);
    set_busy(false);
    // A move or an undo that failed half-way has changed the sources too.
    if (!stale_reason.isEmpty())
        invalidate_preview(event.message + QLatin1Char(' ') + stale_reason);
    else
        set_status(event.message);
    dialogs_->error(event.message);
}

}  // namespace arkistomo
