// The buttons that follow what the destination holds from earlier runs:
// "Ajohistoria…", resuming and undoing. While the user types a folder they
// are looked up off the window's thread, once the typing pauses, so that a
// network share that answers slowly, or a server name half typed, never
// holds up the window.

#include <QLineEdit>
#include <QPushButton>

#include "platform/destination_checks.h"
#include "ui/background_work.h"
#include "ui/main_window.h"

namespace arkistomo {

namespace {

// Long enough that typing a path asks once, short enough to feel at once.
constexpr int LOOK_AFTER_TYPING_MS = 300;

}  // namespace

void PhotoSorterApp::bind_destination_buttons() {
    destination_look_timer_.setSingleShot(true);
    connect(&destination_look_timer_, &QTimer::timeout, this,
            [this] { look_at_destination_in_background(); });
    connect(ui_.destination, &QLineEdit::textChanged, this, [this] { destination_edited(); });
}

void PhotoSorterApp::destination_edited() {
    // Whatever was found belongs to the folder named before.
    ++destination_looks_;
    ui_.undo->setEnabled(false);
    ui_.history->setEnabled(false);
    ui_.resume->setEnabled(false);
    destination_look_timer_.start(LOOK_AFTER_TYPING_MS);
}

void PhotoSorterApp::look_at_destination_in_background(bool offer_resume) {
    const QString destination = expand_home(ui_.destination->text().trimmed());
    // An operation refreshes the buttons itself when it ends.
    if (busy_ || destination.isEmpty()) return;
    const std::uint64_t look = ++destination_looks_;
    start_background_work(
        [look, offer_resume, destination, find = look_at_destination_, post = tool_events_] {
            post->post(DestinationLooked{look, offer_resume, find(destination)});
        });
}

void PhotoSorterApp::handle_tool_event(const DestinationLooked& event) {
    if (event.look != destination_looks_ || busy_) return;
    apply_destination_findings(event.findings);
    if (event.offer_resume && !event.findings.resume_offer.isEmpty())
        set_status(event.findings.resume_offer);
}

void PhotoSorterApp::apply_destination_findings(const DestinationFindings& findings) {
    const bool idle = !busy_;
    ui_.history->setEnabled(idle && findings.has_history);
    ui_.resume->setEnabled(idle && findings.has_resumable_run);
    ui_.undo->setEnabled(idle && findings.has_undoable_move);
}

}  // namespace arkistomo
