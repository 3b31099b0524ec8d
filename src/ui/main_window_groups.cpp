// The two groups that start hidden: the advanced settings (with the file
// filter) and the utilities; and the list of controls
// that a running operation disables.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/flat_combo_box.h"
#include "ui/flow_layout.h"
#include "ui/main_window.h"
#include "ui/styles.h"
#include "ui/widget_factory.h"
#include "vocabulary/policies.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

// Builds a four-column grid in which columns 1 and 3 take the extra width. Row 0 holds the three
// switches, row 1 the default device, rows 2–5 the four policy lines, and row 6 the filter group
// across all columns. The widgets are stored in ui_, where collect_config_widgets and the error
// report read them.
QWidget* PhotoSorterApp::build_advanced_group() {
    ui_.advanced = make_group(QStringLiteral("Lisäasetukset"), "advanced_group");
    auto* grid = grid_layout(ui_.advanced, 12, 12, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Searching subfolders starts on, while "only new" and separating media types start off.
    ui_.subfolders =
        make_check(QStringLiteral("Etsi myös alikansioista"), "subfolders_check", true);
    ui_.only_new = make_check(QStringLiteral("Vain uudet: ohita täysin identtinen kohteesta"),
                              "only_new_check", false);
    ui_.separate_media = make_check(QStringLiteral("Erota kuvat ja videot omiin kansioihin"),
                                    "separate_media_check", false);
    grid->addWidget(ui_.subfolders, 0, 0);
    grid->addWidget(ui_.only_new, 0, 1, 1, 2);
    grid->addWidget(ui_.separate_media, 0, 3);

    ui_.default_device = make_entry("default_device_entry", 34);
    // The fixed size policy keeps the entry at the width make_entry gives it, instead of
    // stretching across the growing column 1.
    ui_.default_device->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui_.alias_editor = make_button(QStringLiteral("Muokkaa laitenimiä…"), "alias_editor_button");
    // The device hint starts with empty text.
    ui_.device_hint = make_wrapping_label(QString(), role::MUTED, "device_hint");
    grid->addWidget(make_label(QStringLiteral("Lähdekansion oletuslaite:")), 1, 0);
    grid->addWidget(ui_.default_device, 1, 1, Qt::AlignLeft);
    grid->addWidget(ui_.alias_editor, 1, 2);
    grid->addWidget(ui_.device_hint, 1, 3);

    // Each call writes the new combo and hint into the ui_ fields passed by reference.
    add_policy_line(grid, 2, QStringLiteral("Kun kuvausajankohta puuttuu:"), ui_.fallback,
                    ui_.fallback_hint, "fallback");
    add_policy_line(grid, 3, QStringLiteral("Samanniminen tiedosto:"), ui_.duplicate,
                    ui_.duplicate_hint, "duplicate");
    add_policy_line(grid, 4, QStringLiteral("Tiedostonimi kohteessa:"), ui_.rename, ui_.rename_hint,
                    "rename");
    add_policy_line(grid, 5, QStringLiteral("Kopioinnin varmennus:"), ui_.verify, ui_.verify_hint,
                    "verify");
    grid->addWidget(build_filter_group(), 6, 0, 1, 4);
    return ui_.advanced;
}

// The name chooses both the label map and the default key. Any name other than "fallback",
// "duplicate" or "rename" falls through to the verify policy. The same name builds the object
// names, for example "rename" gives "rename_combo" and "rename_hint".
void PhotoSorterApp::add_policy_line(QGridLayout* grid, int row, const QString& caption,
                                     QComboBox*& combo, QLabel*& hint, const char* name) {
    // Holding both values in one struct lets a single chained conditional pick them together.
    struct Policy {
        const LabelMap& labels;
        const QString& default_key;
    };
    const QByteArray key(name);
    const Policy policy = key == "fallback"    ? Policy{FALLBACK_LABELS(), FALLBACK_UNCERTAIN}
                          : key == "duplicate" ? Policy{DUPLICATE_LABELS(), DUPLICATE_SHA256}
                          : key == "rename"    ? Policy{RENAME_LABELS(), RENAME_ORIGINAL}
                                               : Policy{VERIFY_LABELS(), VERIFY_SIZE_MTIME};
    combo = make_combo(policy.labels, policy.default_key, 38, (key + "_combo").constData());
    hint = make_wrapping_label(QString(), role::MUTED, (key + "_hint").constData());
    grid->addWidget(make_label(caption), row, 0);
    grid->addWidget(combo, row, 1, Qt::AlignLeft);
    // The hint spans columns 2 and 3, so it takes the rest of the row beside the combo.
    grid->addWidget(hint, row, 2, 1, 2);
}

// A two-column grid whose column 1 stretches; all four type checkboxes start checked, so a fresh
// window handles every supported kind.
QWidget* PhotoSorterApp::build_filter_group() {
    QGroupBox* group = make_group(QStringLiteral("Tiedostosuodatus"), "filter_group");
    auto* grid = grid_layout(group, 8, 6, 4);
    grid->setColumnStretch(1, 1);

    ui_.include_images =
        make_check(QStringLiteral("JPG, HEIC, PNG ym. kuvat"), "include_images_check", true);
    ui_.include_raw = make_check(QStringLiteral("RAW-kuvat"), "include_raw_check", true);
    ui_.include_videos = make_check(QStringLiteral("Videot"), "include_videos_check", true);
    ui_.include_sidecars =
        make_check(QStringLiteral("XMP-oheistiedostot"), "include_sidecars_check", true);
    auto* checks = new QHBoxLayout;
    checks->setSpacing(12);
    // The checkboxes sit in one row in this order: images, RAW, videos, sidecars.
    for (QCheckBox* check :
         {ui_.include_images, ui_.include_raw, ui_.include_videos, ui_.include_sidecars})
        checks->addWidget(check);
    // The trailing stretch keeps the checkboxes packed to the left instead of spread over the row.
    checks->addStretch(1);
    grid->addWidget(make_label(QStringLiteral("Käsittele:")), 0, 0);
    grid->addLayout(checks, 0, 1);

    ui_.excluded_folders = make_entry("excluded_folders_entry", 88);
    // The entry starts with the default exclusion list. As the hint below says, names in it are
    // separated by semicolons.
    ui_.excluded_folders->setText(DEFAULT_EXCLUDED_FOLDERS);
    grid->addWidget(make_label(QStringLiteral("Ohita kansiot:")), 1, 0);
    grid->addWidget(ui_.excluded_folders, 1, 1);
    grid->addWidget(
        make_label(QStringLiteral("Erota nimet puolipisteellä. Esim. cache; .thumbnails; Temp"),
                   role::MUTED, "excluded_folders_hint"),
        2, 1);
    return group;
}

// Tool buttons flow on the left and take the spare width (stretch 1). The workflow block stays at
// its own size on the right, aligned to the top.
QWidget* PhotoSorterApp::build_utilities_group() {
    ui_.utilities = make_group(QStringLiteral("Lisätoiminnot"), "utilities_group");
    auto* layout = new QHBoxLayout(ui_.utilities);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(16);

    auto* tools = new QWidget;
    auto* flow = new FlowLayout(tools, 8, 6);
    // Each row creates one button, stores it in ui_ through the slot pointer, and sets its
    // starting state. Only "Ohje" and the error report start enabled; the other ten wait until
    // their state is set elsewhere.
    const struct {
        QPushButton** slot;
        const char* text;
        const char* name;
        bool enabled;
    } buttons[] = {
        {&ui_.fix_dates, "Korjaa valittujen tiedot…", "fix_dates_button", false},
        {&ui_.test_run, "Testaa ensin…", "test_run_button", false},
        {&ui_.target_tree, "Näytä kohderakenne", "target_tree_button", false},
        {&ui_.conflicts, "Tarkista kohderistiriidat", "conflicts_button", false},
        {&ui_.duplicates, "Etsi kaksoiskappaleet", "duplicates_button", false},
        {&ui_.open_destination, "Avaa kohdekansio", "open_destination_button", false},
        {&ui_.utilities_help, "Ohje", "utilities_help_button", true},
        {&ui_.html_report, "Avaa HTML-raportti", "html_report_button", false},
        {&ui_.similar, "Etsi lähes samat kuvat", "similar_button", false},
        {&ui_.history, "Ajohistoria…", "history_button", false},
        {&ui_.resume, "Jatka keskeytynyttä ajoa", "resume_button", false},
        {&ui_.error_report, "Luo virheraportti…", "error_report_button", true},
    };
    // The table's order is the order the buttons appear in the flow, wrapping as the width allows.
    for (const auto& b : buttons) {
        *b.slot = make_button(QString::fromUtf8(b.text), b.name);
        (*b.slot)->setEnabled(b.enabled);
        flow->addWidget(*b.slot);
    }
    layout->addWidget(tools, 1);
    layout->addWidget(build_profile_block(), 0, Qt::AlignTop);
    return ui_.utilities;
}

// A single row: the workflow combo, its load, save and delete buttons, then the undo button after
// a small gap.
QWidget* PhotoSorterApp::build_profile_block() {
    auto* block = new QWidget;
    auto* layout = row_layout(block, 5);
    ui_.profile = new FlatComboBox;
    ui_.profile->setObjectName(QStringLiteral("profile_combo"));
    // The combo is not editable, so a workflow can only be picked from the list, never typed.
    ui_.profile->setEditable(false);
    ui_.profile->setMinimumContentsLength(22);
    ui_.profile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui_.profile_load = make_button(QStringLiteral("Lataa"), "profile_load_button");
    ui_.profile_save = make_button(QStringLiteral("Tallenna työnkulku"), "profile_save_button");
    ui_.profile_delete = make_button(QStringLiteral("Poista"), "profile_delete_button");
    ui_.undo = make_button(QStringLiteral("Kumoa viimeisin siirto"), "undo_button");
    // Undo starts disabled. The destination lookup enables it only when an undoable move is found,
    // the destination is not in use and no operation is running.
    ui_.undo->setEnabled(false);
    layout->addWidget(make_label(QStringLiteral("Työnkulku:")));
    layout->addWidget(ui_.profile);
    layout->addWidget(ui_.profile_load);
    layout->addWidget(ui_.profile_save);
    layout->addWidget(ui_.profile_delete);
    layout->addSpacing(11);
    layout->addWidget(ui_.undo);
    return block;
}

// Reads the ui_ pointers as they are at the time of the call, so it must run after every group
// that creates them. Several buttons are left out of the list, among them the undo button, the
// open-destination button, the test run and the date fixes. Their enabled state follows their own
// rules; for example, destination_edited enables open_destination only when not busy.
void PhotoSorterApp::collect_config_widgets() {
    config_widgets_ = {ui_.source,
                       ui_.choose_source,
                       ui_.destination,
                       ui_.choose_destination,
                       ui_.copy_mode,
                       ui_.move_mode,
                       ui_.subfolders,
                       ui_.structure,
                       ui_.month_format,
                       ui_.device_grouping,
                       ui_.separate_media,
                       ui_.default_device,
                       ui_.alias_editor,
                       ui_.fallback,
                       ui_.duplicate,
                       ui_.rename,
                       ui_.verify,
                       ui_.only_new,
                       ui_.scan,
                       ui_.import_new,
                       ui_.profile,
                       ui_.profile_load,
                       ui_.profile_save,
                       ui_.profile_delete,
                       ui_.advanced_toggle,
                       ui_.utilities_toggle,
                       ui_.utilities_help,
                       ui_.include_images,
                       ui_.include_raw,
                       ui_.include_videos,
                       ui_.include_sidecars,
                       ui_.excluded_folders,
                       ui_.similar,
                       ui_.history,
                       ui_.resume,
                       ui_.error_report};
}

}  // namespace arkistomo
