// Continuing an interrupted run: offered at start-up, started from its
// button with the stored mode and policies.

#include <QLineEdit>

#include "platform/destination_checks.h"
#include "transfer/destination_findings.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/resume_plan.h"
#include "transfer/run_state.h"
#include "transfer/stored_state_check.h"
#include "ui/main_window.h"

namespace arkistomo {

// At start-up the saved destination may be a share that has gone away, so
// the state is read off the window's thread; the offer appears with the
// buttons when the answer comes.
// An operation started before the offer is due has looked at the
// destination itself; an offer arriving after it would cover its result.
void PhotoSorterApp::offer_resume_if_available() {
    refresh_tool_buttons();
    if (operation_started_) return;
    look_at_destination_in_background(true);
}

void PhotoSorterApp::resume_interrupted_run() {
    if (busy_) return;
    const QString destination_text = ui_.destination->text().trimmed();
    if (destination_text.isEmpty()) {
        dialogs_->information(RESUME_NO_DESTINATION);
        return;
    }
    const QString destination = expand_home(destination_text);
    // Checked before any question: a run still going in another program
    // leaves a run state that looks interrupted.
    if (refuse_destination_in_use(destination)) return;
    auto state = load_resume_state(destination);
    if (!state) {
        // What a run killed at its very end left behind goes now, not at
        // some later run.
        clean_up_destination(destination);
        dialogs_->information(RESUME_NOTHING_FOUND);
        return;
    }
    ResumePlan plan = resume_plan(std::move(*state));
    if (!plan.damage.isEmpty()) {
        dialogs_->error(damaged_state_message(destination, plan.damage));
        return;
    }
    if (plan.records.empty() && !plan.owes_reports) {
        dialogs_->information(RESUME_NOTHING_LEFT);
        return;
    }
    if (resume_source_differs(plan, ui_.source->text()) &&
        !dialogs_->ask(RESUME_SOURCE_DIFFERS_QUESTION))
        return;
    if (!dialogs_->ask(resume_question(plan))) return;

    cancel_event_->store(false);
    set_busy(true, QStringLiteral("resume"));
    set_status(QStringLiteral("Jatketaan keskeytynyttä ajoa turvallisesti…"));
    start_sort_worker(resume_request(std::move(plan), destination));
}

}  // namespace arkistomo
