// Option values: labels to policy keys, the hints, the preview signature
// and the rule that a change of a plan-relevant option drops the preview.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/main_window.h"
#include "vocabulary/policies.h"

namespace arkistomo {

// Turns the option controls into policy keys and an OptionValues record, and keeps the preview
// consistent with them. Each *_policy getter maps its combo's shown label back to a key through
// key_for_label, with a fixed fallback key. current_options gathers these with the text fields,
// check boxes and update address, and current_signature combines that record with the device
// aliases. settings_changed is the shared reaction to a change: it refreshes the hints, drops any
// existing preview and schedules a save. The bind_ methods connect the controls to it.
QString PhotoSorterApp::fallback_policy() const {
    return key_for_label(FALLBACK_LABELS(), ui_.fallback->currentText(), FALLBACK_UNCERTAIN);
}
QString PhotoSorterApp::duplicate_policy() const {
    return key_for_label(DUPLICATE_LABELS(), ui_.duplicate->currentText(), DUPLICATE_SHA256);
}
QString PhotoSorterApp::structure_policy() const {
    return key_for_label(STRUCTURE_LABELS(), ui_.structure->currentText(), STRUCTURE_MONTH);
}
QString PhotoSorterApp::month_format_policy() const {
    return key_for_label(MONTH_FORMAT_LABELS(), ui_.month_format->currentText(),
                         MONTH_FORMAT_NUMBER);
}
QString PhotoSorterApp::device_grouping_policy() const {
    return key_for_label(DEVICE_GROUP_LABELS(), ui_.device_grouping->currentText(),
                         DEVICE_GROUP_NONE);
}
QString PhotoSorterApp::rename_policy() const {
    return key_for_label(RENAME_LABELS(), ui_.rename->currentText(), RENAME_ORIGINAL);
}
QString PhotoSorterApp::verify_policy() const {
    return key_for_label(VERIFY_LABELS(), ui_.verify->currentText(), VERIFY_SIZE_MTIME);
}
// The answer is copy unless the move radio button is checked.
QString PhotoSorterApp::mode() const { return ui_.move_mode->isChecked() ? MODE_MOVE : MODE_COPY; }

OptionValues PhotoSorterApp::current_options() const {
    OptionValues v;
    v.source = ui_.source->text();
    v.destination = ui_.destination->text();
    v.mode = mode();
    v.include_subfolders = ui_.subfolders->isChecked();
    v.fallback_policy = fallback_policy();
    v.duplicate_policy = duplicate_policy();
    v.only_new = ui_.only_new->isChecked();
    v.structure_policy = structure_policy();
    v.month_format = month_format_policy();
    v.device_grouping = device_grouping_policy();
    v.separate_media = ui_.separate_media->isChecked();
    v.default_device = ui_.default_device->text();
    v.rename_policy = rename_policy();
    v.verify_policy = verify_policy();
    v.include_images = ui_.include_images->isChecked();
    v.include_raw = ui_.include_raw->isChecked();
    v.include_videos = ui_.include_videos->isChecked();
    v.include_sidecars = ui_.include_sidecars->isChecked();
    v.excluded_folders = ui_.excluded_folders->text();
    // update_url_ is part of the record, so it also feeds the preview signature.
    v.update_url = update_url_;
    return v;
}

PreviewSignature PhotoSorterApp::current_signature() const {
    // The device aliases come from the settings rather than a control, so the signature covers
    // them as well.
    return arkistomo::preview_signature(current_options(), settings_.device_aliases());
}

void PhotoSorterApp::refresh_option_labels() {
    ui_.fallback_hint->setText(fallback_hint(fallback_policy()));
    ui_.duplicate_hint->setText(duplicate_hint(duplicate_policy()));
    ui_.device_hint->setText(device_grouping_hint(device_grouping_policy()));
    ui_.rename_hint->setText(rename_hint(rename_policy()));
    ui_.verify_hint->setText(verify_hint(verify_policy()));
}

void PhotoSorterApp::settings_changed() {
    refresh_option_labels();
    // The hints are refreshed first, so they stay current while tracing is suspended or a run is
    // busy; in those states nothing is invalidated or saved.
    if (trace_suspended_ || busy_) return;
    // Only a preview that exists is dropped, meaning a signature is held or records are loaded;
    // otherwise a change just schedules the save.
    if (preview_signature_ || !records_.empty())
        invalidate_preview(QStringLiteral("Asetuksia muutettiin – tee uusi esikatselu."));
    schedule_settings_save();
}

void PhotoSorterApp::mode_changed() {
    // Re-applies the current workflow step without changing it. Unlike settings_changed, this
    // keeps the preview and only schedules the save.
    set_workflow_step(workflow_step_);
    schedule_settings_save();
}

void PhotoSorterApp::bind_preview_invalidation() {
    auto changed = [this] { settings_changed(); };
    // Text fields report every keystroke, so each typed character goes through settings_changed.
    for (QLineEdit* entry : {ui_.source, ui_.destination, ui_.default_device})
        connect(entry, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* check : {ui_.subfolders, ui_.separate_media})
        connect(check, &QCheckBox::toggled, this, changed);
    for (QComboBox* combo : {ui_.structure, ui_.month_format, ui_.device_grouping, ui_.fallback,
                             ui_.rename, ui_.verify})
        connect(combo, &QComboBox::currentTextChanged, this, changed);
    // Both radio buttons change together; the move button alone reports it once.
    connect(ui_.move_mode, &QRadioButton::toggled, this, [this] { mode_changed(); });
    // This connection only refreshes the hints. The duplicate combo appears in this list alone, so
    // changing it updates its hint without dropping the preview or scheduling a save.
    for (QComboBox* combo : {ui_.structure, ui_.month_format, ui_.device_grouping, ui_.fallback,
                             ui_.duplicate, ui_.rename, ui_.verify})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { refresh_option_labels(); });
}

// The update address has no control: it changes only from the settings
// file or a loaded workflow, and counts as a change like any option.
void PhotoSorterApp::set_update_url(const QString& url) {
    // Setting the same address again returns at once, so neither the preview nor the saved
    // settings are touched.
    if (url == update_url_) return;
    update_url_ = url;
    settings_changed();
}

void PhotoSorterApp::bind_filter_options() {
    auto changed = [this] { settings_changed(); };
    for (QCheckBox* check :
         {ui_.include_images, ui_.include_raw, ui_.include_videos, ui_.include_sidecars})
        connect(check, &QCheckBox::toggled, this, changed);
    connect(ui_.excluded_folders, &QLineEdit::textChanged, this, changed);
}

}  // namespace arkistomo
