// Continuing an interrupted run: offered at start-up, started from its
// button with the stored mode and policies.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/error_text.h"
#include "platform/destination_checks.h"
#include "transfer/destination_findings.h"
#include "transfer/resume_plan.h"
#include "transfer/run_state.h"
#include "transfer/stored_state_check.h"
#include "ui/background_work.h"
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

// Reading the stored state takes seconds for a large run, so it is read
// off the window's thread; the window is busy meanwhile, and the questions
// follow when the plan arrives. The reading cannot be stopped half-way.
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
    const QString status_before = ui_.status->text();
    set_busy(true, QStringLiteral("resume_read"));
    ui_.cancel->setEnabled(false);
    set_status(RESUME_READING_STATUS);
    start_background_work([destination, status_before, post = events_] {
        ResumeStateRead read{destination, nullptr, status_before, QString()};
        try {
            if (std::optional<ResumePlan> plan = read_resume_plan(destination))
                read.plan = std::make_shared<ResumePlan>(std::move(*plan));
        } catch (const std::exception& error) {
            read.failure = error_text(error);
        }
        post->post(std::move(read));
    });
}

void PhotoSorterApp::handle_event(const ResumeStateRead& event) {
    set_busy(false);
    set_status(event.status_before);
    if (!event.failure.isEmpty()) {
        dialogs_->error(QStringLiteral("Keskeytyneen ajon tilaa ei voitu lukea: %1").arg(event.failure));
        return;
    }
    if (!event.plan) {
        dialogs_->information(RESUME_NOTHING_FOUND);
        return;
    }
    ResumePlan& plan = *event.plan;
    if (!plan.damage.isEmpty()) {
        dialogs_->error(damaged_state_message(event.destination, plan.damage));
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
    start_sort_worker(resume_request(std::move(plan), event.destination));
}

}  // namespace arkistomo
