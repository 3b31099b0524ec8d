// The buttons that follow what the destination holds from earlier runs:
// "Ajohistoria…", resuming and undoing. While the user types a folder they
// are looked up off the window's thread, once the typing pauses, so that a
// network share that answers slowly, or a server name half typed, never
// holds up the window.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/destination_checks.h"
#include "transfer/run_lock.h"
#include "ui/background_work.h"
#include "ui/main_window.h"

namespace arkistomo {

namespace {

// Long enough that typing a path asks once, short enough to feel at once.
constexpr int LOOK_AFTER_TYPING_MS = 300;

const QString CHOOSE_FOLDERS_STATUS = QStringLiteral("Valitse lähde- ja kohdekansio.");
const QString FOLDERS_CHOSEN_STATUS = QStringLiteral(
    "Kansiot on valittu – jatka painikkeella “1. Seuraava: tarkista kuvat”.");

const QString DESTINATION_IN_USE_STATUS =
    QStringLiteral("Kohdekansiossa on käynnissä toinen Arkistomon ajo tai palautus. Jatkaminen ja "
                   "kumoaminen onnistuvat, kun se on päättynyt.");

}  // namespace

void PhotoSorterApp::bind_destination_buttons() {
    destination_look_timer_.setSingleShot(true);
    connect(&destination_look_timer_, &QTimer::timeout, this,
            [this] { look_at_destination_in_background(); });
    connect(ui_.destination, &QLineEdit::textChanged, this, [this] { destination_edited(); });
    connect(ui_.source, &QLineEdit::textChanged, this, [this] { refresh_folder_prompt(); });
}

// The first prompt asks for the folders; once both are there (typed,
// chosen or restored from the last session) it points to the next step
// instead. Any other status is left alone.
void PhotoSorterApp::refresh_folder_prompt() {
    const bool both = !ui_.source->text().trimmed().isEmpty() &&
                      !ui_.destination->text().trimmed().isEmpty();
    const QString& current = ui_.status->text();
    if (both && current == CHOOSE_FOLDERS_STATUS)
        set_status(FOLDERS_CHOSEN_STATUS);
    else if (!both && current == FOLDERS_CHOSEN_STATUS)
        set_status(CHOOSE_FOLDERS_STATUS);
}

void PhotoSorterApp::destination_edited() {
    // Whatever was found belongs to the folder named before.
    ++destination_looks_;
    refresh_folder_prompt();
    // Opening creates a missing folder, so a name is all it needs.
    ui_.open_destination->setEnabled(!busy_ && !ui_.destination->text().trimmed().isEmpty());
    ui_.undo->setEnabled(false);
    ui_.history->setEnabled(false);
    ui_.resume->setEnabled(false);
    destination_look_timer_.start(LOOK_AFTER_TYPING_MS);
}

void PhotoSorterApp::look_at_destination_in_background(bool offer_resume, bool tell_in_use) {
    const QString destination = expand_home(ui_.destination->text().trimmed());
    // An operation refreshes the buttons itself when it ends.
    if (busy_ || destination.isEmpty()) return;
    const std::uint64_t look = ++destination_looks_;
    ++looks_in_flight_;
    start_background_work([look, offer_resume, tell_in_use, destination, find = look_at_destination_,
                           post = tool_events_] {
        post->post(DestinationLooked{look, offer_resume, tell_in_use, find(destination)});
    });
}

void PhotoSorterApp::handle_tool_event(const DestinationLooked& event) {
    --looks_in_flight_;
    if (event.look != destination_looks_ || busy_) return;
    apply_destination_findings(event.findings);
    // A run going on in another program writes a run state that looks
    // interrupted; it is not ours to offer.
    if (event.findings.in_use) {
        if (event.tell_in_use) set_status(DESTINATION_IN_USE_STATUS);
    } else if (event.offer_resume && !event.findings.resume_offer.isEmpty()) {
        set_status(event.findings.resume_offer);
    }
}

bool PhotoSorterApp::refuse_destination_in_use(const QString& destination) {
    if (!destination_in_use(destination)) return false;
    ui_.resume->setEnabled(false);
    ui_.undo->setEnabled(false);
    set_status(DESTINATION_IN_USE_STATUS);
    dialogs_->warning(destination_busy_message(destination));
    return true;
}

void PhotoSorterApp::apply_destination_findings(const DestinationFindings& findings) {
    const bool idle = !busy_;
    ui_.history->setEnabled(idle && findings.has_history);
    ui_.resume->setEnabled(idle && findings.has_resumable_run && !findings.in_use);
    ui_.undo->setEnabled(idle && findings.has_undoable_move && !findings.in_use);
}

}  // namespace arkistomo
