// The window's state machine: workflow step, busy state, which buttons are
// usable, and dropping the preview. Every enabled/disabled decision for the
// operation buttons is made here.

#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/destination_checks.h"
#include "ui/main_window.h"
#include "ui/preview_table.h"
#include "ui/styles.h"
#include "ui/thumbnail_label.h"
#include "vocabulary/policies.h"

namespace arkistomo {

// The step is clamped to 1..3, so 0 shows step 1 and 7 shows step 3. Each of the three step labels
// is then compared with it: for step 2, label 1 is done, label 2 is active and label 3 is idle.
// The run button's text and role are re-read from mode() on every call, so calling this again
// after the mode changes refreshes that button.
void PhotoSorterApp::set_workflow_step(int step) {
    workflow_step_ = std::clamp(step, 1, 3);
    for (int i = 0; i < 3; ++i) {
        const int number = i + 1;
        set_role(ui_.steps[i], number == workflow_step_  ? role::STEP_ACTIVE
                               : number < workflow_step_ ? role::STEP_DONE
                                                         : role::STEP_IDLE);
    }
    ui_.scan->setText(workflow_step_ == 1 ? QStringLiteral("1. Seuraava: tarkista kuvat")
                                          : QStringLiteral("Tee uusi esikatselu"));
    if (mode() == MODE_MOVE) {
        ui_.run->setText(QStringLiteral("3. Aloita varmennettu siirto"));
        set_role(ui_.run, role::WARNING);
    } else {
        ui_.run->setText(QStringLiteral("3. Aloita turvallinen kopiointi"));
        set_role(ui_.run, role::PRIMARY);
    }
}

void PhotoSorterApp::set_advanced_visible(bool visible) {
    // The flag is kept so that toggle_advanced can flip it without asking the widget.
    advanced_visible_ = visible;
    ui_.advanced->setVisible(visible);
    ui_.advanced_toggle->setText(visible ? QStringLiteral("Piilota lisäasetukset ▴")
                                         : QStringLiteral("Näytä lisäasetukset ▾"));
}

void PhotoSorterApp::set_utilities_visible(bool visible) {
    utilities_visible_ = visible;
    ui_.utilities->setVisible(visible);
    ui_.utilities_toggle->setText(visible ? QStringLiteral("Piilota lisätoiminnot ▴")
                                          : QStringLiteral("Lisätoiminnot ▾"));
}

// Ignored while an operation runs, so the panels keep their layout until it ends.
void PhotoSorterApp::toggle_advanced() {
    if (!busy_) set_advanced_visible(!advanced_visible_);
}

void PhotoSorterApp::toggle_utilities() {
    if (!busy_) set_utilities_visible(!utilities_visible_);
}

bool PhotoSorterApp::preview_valid() const {
    // True only when a preview has recorded a signature, that signature still equals the one for
    // the current settings, and at least one record exists. invalidate_preview resets the
    // signature, so this stays false until a new preview records one.
    return preview_signature_ && *preview_signature_ == current_signature() && !records_.empty();
}

bool PhotoSorterApp::has_selection() const {
    // The selection model is checked for null before it is asked, so an unset model counts as no
    // selection.
    return ui_.table->selectionModel() && ui_.table->selectionModel()->hasSelection();
}

void PhotoSorterApp::set_busy(bool busy, const QString& operation) {
    busy_ = busy;
    // operation_started_ only ever turns on: once any operation has started it stays true after
    // the window goes idle.
    operation_started_ = operation_started_ || busy;
    // The operation name is held only while busy. A done handler that needs it, such as the
    // undo's, must read it before calling set_busy(false).
    active_operation_ = busy ? operation : QString();
    for (QWidget* widget : config_widgets_)
        if (widget) widget->setEnabled(!busy);

    const bool idle = !busy;
    // Computed once and shared by the run, test run, target tree and conflict buttons, so all four
    // follow the same rule.
    const bool valid = preview_valid();
    ui_.run->setEnabled(idle && valid);
    ui_.problems->setEnabled(idle && scan_result_ != nullptr);
    // Also usable when the preview has no records but did skip files for a missing date.
    ui_.fix_dates->setEnabled(idle && (!records_.empty() || !skipped_missing_date_.empty()));
    for (QPushButton* button : {ui_.test_run, ui_.target_tree, ui_.conflicts})
        button->setEnabled(idle && valid);
    ui_.duplicates->setEnabled(idle && !records_.empty());
    ui_.html_report->setEnabled(idle && last_html_report_.has_value());
    ui_.cancel->setEnabled(busy);
    // Needs non-blank typed text; whether the folder exists is not checked here.
    ui_.open_destination->setEnabled(idle && !ui_.destination->text().trimmed().isEmpty());
    ui_.open_source->setEnabled(idle && has_selection());
    ui_.open_target->setEnabled(idle && has_selection());

    // While busy, undo goes off at once. When idle it is not enabled here; refresh_action_buttons
    // below starts the look at the destination that decides it.
    if (busy)
        ui_.undo->setEnabled(false);
    else
        refresh_profile_combo();
    // The signal goes out last, after the health line and the action buttons, so its listeners see
    // the final button states.
    update_health_status();
    refresh_action_buttons();
    emit busy_changed(busy);
}

// When an operation starts, the history, resume and undo buttons go off
// and any look under way is outdated; when it ends, they follow a new look
// at the destination, off the window's thread as for a typed folder: the
// operation may have left the destination on a share that no longer
// answers.
void PhotoSorterApp::refresh_action_buttons() {
    // Tool buttons are refreshed in both branches, before any background look starts.
    refresh_tool_buttons();
    if (!busy_ && !ui_.destination->text().trimmed().isEmpty()) {
        look_at_destination_in_background(/*offer_resume=*/false, /*tell_in_use=*/false);
        return;
    }
    ++destination_looks_;
    ui_.history->setEnabled(false);
    ui_.resume->setEnabled(false);
    ui_.undo->setEnabled(false);
}

void PhotoSorterApp::refresh_tool_buttons() {
    const bool idle = !busy_;
    ui_.similar->setEnabled(idle && preview_valid());
    ui_.error_report->setEnabled(idle);
    ui_.update_check->setEnabled(idle && !update_check_running_);
}

void PhotoSorterApp::update_undo_button() {
    // The counter is bumped as in refresh_action_buttons, marking any background look under way as
    // outdated before this check answers on the window's thread.
    ++destination_looks_;
    const QString destination = ui_.destination->text().trimmed();
    if (busy_ || destination.isEmpty()) {
        ui_.undo->setEnabled(false);
        return;
    }
    // The trimmed text has its home prefix expanded before the destination is asked about an
    // undoable move.
    ui_.undo->setEnabled(has_undoable_move(expand_home(destination)));
}

void PhotoSorterApp::invalidate_preview(const QString& message) {
    // Every piece of state built from the last preview is dropped, and the signature is reset, so
    // preview_valid() is false from here on.
    records_.clear();
    skipped_missing_date_.clear();
    duplicate_groups_.clear();
    scan_result_.reset();
    preview_signature_.reset();

    // The table is refilled from the now empty record list, which clears its rows.
    fill_preview_table(ui_.table, records_);
    clear_thumbnail(QStringLiteral("Kuvien pikkukuva näkyy tässä."));
    ui_.details->setText(QStringLiteral("Valitse esikatselurivi nähdäksesi tiedoston tiedot."));
    // Buttons are switched off directly rather than through set_busy, so the busy state and the
    // cancel button are left as they were.
    disable_preview_buttons();

    set_progress(0);
    set_summary(QStringLiteral("Esikatselu ei ole enää voimassa."));
    set_status(message);
    // Going back to step 1 also gives the scan button its first-step text again.
    set_workflow_step(1);
    update_health_status();
    // The similar-image search needs a valid preview too.
    refresh_tool_buttons();
}

void PhotoSorterApp::disable_preview_buttons() {
    for (QPushButton* button :
         {ui_.open_source, ui_.open_target, ui_.run, ui_.problems, ui_.fix_dates, ui_.test_run,
          ui_.target_tree, ui_.conflicts, ui_.duplicates})
        button->setEnabled(false);
}

void PhotoSorterApp::set_status(const QString& text) { ui_.status->setText(text); }
void PhotoSorterApp::set_summary(const QString& text) { ui_.summary->setText(text); }

void PhotoSorterApp::set_progress(double percent) {
    // The bar holds tenths of a percent: 42.37 becomes lround(423.7) = 424, and 120 is first
    // clamped to 100, giving 1000.
    progress_ = std::clamp(percent, 0.0, 100.0);
    ui_.progress->setValue(static_cast<int>(std::lround(progress_ * 10.0)));
}

void PhotoSorterApp::set_progress(int current, int total) {
    // A total of zero or below gives 0 instead of dividing by it; 3 of 8 gives 37.5, shown as 375.
    set_progress(total > 0 ? 100.0 * current / total : 0.0);
}

void PhotoSorterApp::set_health(const QString& text, const char* role_name) {
    ui_.health->setText(text);
    set_role(ui_.health, role_name);
}

void PhotoSorterApp::clear_thumbnail(const QString& text) {
    // The stored pixmap is dropped so the label shows the text instead of a stale image.
    thumbnail_ = QPixmap();
    ui_.image->show_text(text);
}

}  // namespace arkistomo
