// The sort run in the window: the checks and the question before it
// starts, its events while it runs, and the result at its end.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/destination_checks.h"
#include "transfer/run_history.h"
#include "transfer/run_start_checks.h"
#include "transfer/run_texts.h"
#include "ui/background_work.h"
#include "ui/main_window.h"
#include "vocabulary/policies.h"

namespace arkistomo {

SortPolicies PhotoSorterApp::sort_policies() const {
    SortPolicies policies;
    policies.duplicate_policy = duplicate_policy();
    policies.only_new = ui_.only_new->isChecked();
    policies.rename_policy = rename_policy();
    policies.verify_policy = verify_policy();
    return policies;
}

void PhotoSorterApp::run_sorting() {
    const QString destination_text = ui_.destination->text().trimmed();
    if (!records_.empty() && !destination_text.isEmpty()) {
        const QStringList too_long =
            too_long_target_paths(destination_text, records_, rename_policy());
        if (!too_long.isEmpty()) {
            dialogs_->error(too_long_paths_message(too_long));
            return;
        }
    }
    const std::optional<FolderPair> folders = validate_folders();
    if (!folders || busy_ || records_.empty()) return;
    if (!preview_valid()) {
        invalidate_preview(QStringLiteral("Asetuksia muutettiin – tee uusi esikatselu."));
        return;
    }

    SortRequest request;
    request.destination = folders->destination;
    request.mode = mode();
    request.policies = sort_policies();
    request.run_source = ui_.source->text();
    std::int64_t estimate = 0;
    for (const RecordPtr& record : skipped_missing_date_) request.skip_list.push_back(*record);
    for (const RecordPtr& record : records_) {
        if (record->excluded_from_run) {
            request.skip_list.push_back(*record);
        } else {
            request.records.push_back(*record);
            estimate += record->size_bytes;
        }
    }
    if (request.records.empty()) {
        dialogs_->information(ALL_EXCLUDED_MESSAGE);
        return;
    }
    const std::optional<std::int64_t> free = disk_free_(request.destination);
    if (const auto refusal = free_space_refusal(request.mode, estimate, free)) {
        dialogs_->error(*refusal);
        return;
    }
    if (refuse_destination_in_use(request.destination)) return;
    if (!dialogs_->ask(sort_confirmation_text(static_cast<int>(request.records.size()),
                                              request.mode, request.destination, estimate, free,
                                              request.policies,
                                              static_cast<int>(skipped_missing_date_.size()))))
        return;

    cancel_event_->store(false);
    set_busy(true, QStringLiteral("sort"));
    set_progress(0);
    set_status(QStringLiteral("Järjestellään tiedostoja…"));
    set_summary(QStringLiteral(
        "Keskeytys lopettaa työn seuraavan tiedoston kohdalla. Jo onnistuneet toimet säilyvät ja "
        "ovat raportissa."));
    start_sort_worker(std::move(request));
}

void PhotoSorterApp::start_sort_worker(SortRequest request) {
    running_mode_ = request.mode;
    // The run writes its history entry itself, while it holds the lock. The
    // mode in it is the one the run uses: a resumed run takes the stored one.
    request.history_settings = settings_payload();
    start_background_work([request = std::move(request), cancel = cancel_event_,
                           sink = sort_event_sink(events_)] {
        sort_worker(request, *cancel, sink);
    });
}

void PhotoSorterApp::handle_event(const SortProgress& event) {
    set_progress(event.handled, event.total);
    set_status(sort_progress_text(event));
}

// Why the preview no longer describes the disk after an operation; empty
// when it still does. A move took the sources away and an undo brought
// them back; a resumed run finished a plan made before the preview now on
// screen, in folders that preview knew nothing of. A test run or a copy
// leaves the sources as they were.
QString PhotoSorterApp::stale_preview_reason(const QString& operation) const {
    if (operation == QStringLiteral("undo"))
        return QStringLiteral("Tiedostot palautettiin lähdekansioon – tee uusi esikatselu ennen "
                              "seuraavaa ajoa.");
    if (operation == QStringLiteral("resume"))
        return QStringLiteral("Jatkettu ajo muutti kansioita – tee uusi esikatselu ennen "
                              "seuraavaa ajoa.");
    if (operation == QStringLiteral("sort") && running_mode_ == MODE_MOVE)
        return QStringLiteral("Tiedostot siirrettiin lähdekansiosta – tee uusi esikatselu ennen "
                              "seuraavaa ajoa.");
    return QString();
}

void PhotoSorterApp::handle_event(const SortDone& event) {
    const SortResult result = event.result ? *event.result : SortResult();
    const QString operation = active_operation_;
    set_busy(false);
    set_progress(100);
    const QString stale_reason = stale_preview_reason(operation);
    if (!stale_reason.isEmpty()) {
        // Dropped before the result box, so that nothing in the window offers
        // a second run over sources that are gone.
        invalidate_preview(sort_status_text(result) + QLatin1Char(' ') + stale_reason);
        set_progress(100);
    } else {
        set_status(sort_status_text(result));
    }
    set_summary(sort_summary_text(result));
    // A test run copies a sample aside; the real run is still ahead.
    if (stale_reason.isEmpty() && !result.test_run) set_workflow_step(3);
    if (result.html_report_path) {
        last_html_report_ = *result.html_report_path;
        ui_.html_report->setEnabled(true);
    }
    show_sort_result(result);
}

void PhotoSorterApp::handle_event(const RunRefused& event) {
    set_busy(false);
    set_progress(0);
    set_status(event.message);
    // The summary still describes the start of the run that never began.
    set_summary(QStringLiteral("Kohdekansio on toisen ajon käytössä, joten mitään ei aloitettu "
                               "eikä tiedostoihin koskettu."));
    dialogs_->warning(event.message);
}

void PhotoSorterApp::show_sort_result(const SortResult& result) {
    last_errors_ = result.failures;
    refresh_action_buttons();
    const auto message = sort_result_message(result);
    dialogs_->report(message.text, message.warning);
}

}  // namespace arkistomo
