// The settings file in the window: the options last used are applied at
// start and saved shortly after every change and on close; saved workflows
// (profiles) are saved, loaded and deleted from the utilities row.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "common/flag_scope.h"
#include "settings/settings_payload.h"
#include "ui/main_window.h"
#include "vocabulary/policies.h"

namespace arkistomo {

namespace {

// A burst of changes, such as typing a folder path, gives one save this
// long after the last change.
constexpr int SETTINGS_SAVE_DELAY_MS = 450;

// Wraps a profile name in typographic quotes for dialog and status texts.
QString quoted(const QString& name) { return QStringLiteral("“%1”").arg(name); }

}  // namespace

// An empty path selects application_settings_path(). The timer is single-shot, so every start
// restarts the full 450 ms countdown. load_saved_settings reads through the store created here.
void PhotoSorterApp::open_settings(const QString& settings_path) {
    settings_ =
        SettingsStore(settings_path.isEmpty() ? application_settings_path() : settings_path);
    settings_save_timer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the delay is meant as written.
    settings_save_timer_.setTimerType(Qt::PreciseTimer);
    settings_save_timer_.setInterval(SETTINGS_SAVE_DELAY_MS);
    connect(&settings_save_timer_, &QTimer::timeout, this,
            &PhotoSorterApp::save_scheduled_settings);
}

// Values are applied with the listeners quiet, so loading does not schedule a save. A settings
// folder that cannot be created is only reported in the status line.
void PhotoSorterApp::load_saved_settings() {
    settings_.load();
    apply_last_settings_quietly();
    refresh_profile_combo();
    refresh_option_labels();
    // A profile folder that cannot be written to must not keep the program
    // from starting; the user hears once that nothing will be remembered.
    const QString folder_error = create_settings_folder(settings_.path());
    if (!folder_error.isEmpty())
        set_status(QStringLiteral("Asetuksia ei voida tallentaa, koska asetuskansiota ei voitu "
                                  "luoda: %1")
                       .arg(folder_error));
}

void PhotoSorterApp::apply_last_settings_quietly() {
    // While the scope lasts trace_suspended_ is set, so widget changes from the apply do not
    // schedule a save.
    FlagScope quiet(trace_suspended_);
    apply_settings_payload(settings_.last_settings());
}

nlohmann::ordered_json PhotoSorterApp::settings_payload() const {
    return arkistomo::settings_payload(current_options());
}

void PhotoSorterApp::apply_settings_payload(const nlohmann::ordered_json& payload) {
    // A payload that options_from_payload rejects is ignored entirely, and the widgets keep their
    // values.
    const std::optional<OptionValues> values = options_from_payload(payload);
    if (!values) return;
    ui_.source->setText(values->source);
    ui_.destination->setText(values->destination);
    (values->mode == MODE_MOVE ? ui_.move_mode : ui_.copy_mode)->setChecked(true);
    ui_.subfolders->setChecked(values->include_subfolders);
    // Each combo is given the label for the stored key, falling back to the named default. For
    // example, an unknown fallback_policy shows the FALLBACK_UNCERTAIN label.
    ui_.fallback->setCurrentText(
        label_for_key(FALLBACK_LABELS(), values->fallback_policy, FALLBACK_UNCERTAIN));
    ui_.duplicate->setCurrentText(
        label_for_key(DUPLICATE_LABELS(), values->duplicate_policy, DUPLICATE_SHA256));
    ui_.only_new->setChecked(values->only_new);
    ui_.structure->setCurrentText(
        label_for_key(STRUCTURE_LABELS(), values->structure_policy, STRUCTURE_MONTH));
    ui_.month_format->setCurrentText(
        label_for_key(MONTH_FORMAT_LABELS(), values->month_format, MONTH_FORMAT_NUMBER));
    ui_.device_grouping->setCurrentText(
        label_for_key(DEVICE_GROUP_LABELS(), values->device_grouping, DEVICE_GROUP_NONE));
    ui_.separate_media->setChecked(values->separate_media);
    ui_.default_device->setText(values->default_device);
    ui_.rename->setCurrentText(
        label_for_key(RENAME_LABELS(), values->rename_policy, RENAME_ORIGINAL));
    ui_.verify->setCurrentText(
        label_for_key(VERIFY_LABELS(), values->verify_policy, VERIFY_SIZE_MTIME));
    // Until filter_values_ready_ is set, the type filters, excluded folders and update URL keep
    // their current values.
    if (filter_values_ready_) {
        ui_.include_images->setChecked(values->include_images);
        ui_.include_raw->setChecked(values->include_raw);
        ui_.include_videos->setChecked(values->include_videos);
        ui_.include_sidecars->setChecked(values->include_sidecars);
        ui_.excluded_folders->setText(values->excluded_folders);
        set_update_url(values->update_url);
    }
    refresh_option_labels();
}

void PhotoSorterApp::save_user_settings() {
    // The current widget options are written, not the values at the time the save was scheduled.
    // When the store had to set aside an unreadable file, its new name is shown.
    const SettingsSaveResult result = settings_.save(settings_payload());
    if (!result.kept_damaged_file.isEmpty())
        set_status(QStringLiteral("Asetustiedostoa ei voitu lukea. Se säilytettiin nimellä %1, "
                                  "ja asetukset tallennettiin uuteen tiedostoon.")
                       .arg(result.kept_damaged_file));
}

void PhotoSorterApp::schedule_settings_save() {
    // Ignored while trace_suspended_ is set. Each start restarts the countdown, so changes made
    // 100 ms apart give a single save 450 ms after the last one.
    if (trace_suspended_) return;
    settings_save_timer_.start();
}

void PhotoSorterApp::save_scheduled_settings() {
    settings_save_timer_.stop();
    save_user_settings();
}

void PhotoSorterApp::on_close() {
    // Stopping a pending save means close writes once, here, instead of the timer firing again
    // afterwards.
    settings_save_timer_.stop();
    save_user_settings();
}

void PhotoSorterApp::refresh_profile_combo() {
    // The current name is remembered and restored after the rebuild. indexOf gives -1 when that
    // name is gone, leaving nothing selected. Signals are blocked so the rebuild does not fire
    // selection handlers.
    const QString current = ui_.profile->currentText();
    const QStringList names = settings_.sorted_profile_names();
    {
        QSignalBlocker quiet(ui_.profile);
        ui_.profile->clear();
        ui_.profile->addItems(names);
        ui_.profile->setCurrentIndex(names.indexOf(current));
    }
    ui_.profile_delete->setEnabled(!busy_ && !names.isEmpty());
}

// Cancelling does nothing, and a name that is only whitespace gets a warning. An existing name is
// overwritten only after a yes. The new entry is then selected by exact, case-sensitive match and
// the file is written at once.
void PhotoSorterApp::save_profile_prompt() {
    const std::optional<QString> answer =
        dialogs_->ask_text(APP_TITLE, QStringLiteral("Anna työnkululle nimi:"), QString());
    if (!answer) return;
    const QString name = answer->trimmed();
    if (name.isEmpty()) {
        dialogs_->warning(QStringLiteral("Työnkulun nimi ei voi olla tyhjä."));
        return;
    }
    if (settings_.profile(name) &&
        !dialogs_->ask(QStringLiteral("Korvataanko työnkulku %1?").arg(quoted(name))))
        return;
    settings_.set_profile(name, settings_payload());
    refresh_profile_combo();
    ui_.profile->setCurrentIndex(
        ui_.profile->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    save_user_settings();
    set_status(QStringLiteral("Työnkulku %1 tallennettiin käyttäjäkohtaisiin asetuksiin.")
                   .arg(quoted(name)));
}

void PhotoSorterApp::load_selected_profile() {
    const QString name = ui_.profile->currentText().trimmed();
    const std::optional<nlohmann::ordered_json> payload =
        name.isEmpty() ? std::nullopt : settings_.profile(name);
    // An empty selection or a name with no stored profile stops here with a hint.
    if (!payload) {
        dialogs_->information(QStringLiteral("Valitse ensin tallennettu työnkulku."));
        return;
    }
    {
        FlagScope quiet(trace_suspended_);
        apply_settings_payload(*payload);
    }
    // The applied options no longer match the preview on screen, so the preview is dropped.
    invalidate_preview(
        QStringLiteral("Työnkulku %1 ladattiin – tee uusi esikatselu.").arg(quoted(name)));
    // The listeners were quiet, so the buttons are brought up to date here;
    // those that follow the destination through a look off this thread.
    refresh_tool_buttons();
    destination_edited();
    // Saving makes the loaded profile's options the last-used settings.
    save_user_settings();
}

void PhotoSorterApp::delete_selected_profile() {
    const QString name = ui_.profile->currentText().trimmed();
    if (name.isEmpty() || !settings_.profile(name)) {
        dialogs_->information(QStringLiteral("Valitse poistettava työnkulku."));
        return;
    }
    if (!dialogs_->ask(QStringLiteral("Poistetaanko työnkulku %1?").arg(quoted(name)))) return;
    settings_.remove_profile(name);
    // Clearing the selection first means the rebuild looks for an empty name and leaves nothing
    // selected.
    ui_.profile->setCurrentIndex(-1);
    refresh_profile_combo();
    save_user_settings();
    set_status(QStringLiteral("Työnkulku %1 poistettiin.").arg(quoted(name)));
}

}  // namespace arkistomo
