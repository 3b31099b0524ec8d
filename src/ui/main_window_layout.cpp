// The layout of the main window, built once from top to bottom: header
// band, workflow steps, the folder group, the advanced settings, the action
// row, the utilities, the review area, the video notice and the split pane.

#include "catalogue/vocabulary.h"
#include "settings/policies.h"
#include "ui/flat_combo_box.h"
#include "ui/flow_layout.h"
#include "ui/main_window.h"
#include "ui/preview_table.h"
#include "ui/styles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arkistomo {

namespace {

QLabel* make_label(const QString& text, const char* role_name = nullptr, const char* name = nullptr) {
    auto* label = new QLabel(text);
    if (role_name) set_role(label, role_name);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* make_wrapping_label(const QString& text, const char* role_name, const char* name) {
    QLabel* label = make_label(text, role_name, name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton* make_button(const QString& text, const char* name, const char* role_name = nullptr) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    if (role_name) set_role(button, role_name);
    button->setAutoDefault(false);
    return button;
}

QComboBox* make_combo(const LabelMap& labels, const QString& default_key, int characters, const char* name) {
    auto* combo = new FlatComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);  // read-only: only the offered labels
    for (const auto& entry : labels) combo->addItem(entry.second);
    combo->setCurrentText(label_for_key(labels, default_key, default_key));
    combo->setMinimumContentsLength(characters);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return combo;
}

QLineEdit* make_entry(const char* name, int characters = 0) {
    auto* entry = new QLineEdit;
    entry->setObjectName(QString::fromLatin1(name));
    if (characters > 0) entry->setMinimumWidth(character_width(entry, characters) + 10);
    return entry;
}

QCheckBox* make_check(const QString& text, const char* name, bool checked) {
    auto* check = new QCheckBox(text);
    check->setObjectName(QString::fromLatin1(name));
    check->setChecked(checked);
    return check;
}

QHBoxLayout* row_layout(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QGroupBox* make_group(const QString& title, const char* name) {
    auto* group = new QGroupBox(title);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

}  // namespace

void PhotoSorterApp::build_ui() {
    auto* app_frame = new QWidget;
    app_frame->setObjectName(QStringLiteral("app_frame"));
    set_role(app_frame, role::APP_FRAME);
    auto* outer = new QVBoxLayout(app_frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(build_header());

    // With both optional groups shown the rows need more height than a
    // small window has; they keep their natural height and the body
    // scrolls, instead of being squeezed over each other.
    auto* body_frame = new QWidget;
    set_role(body_frame, role::APP_FRAME);
    auto* body = new QVBoxLayout(body_frame);
    body->setContentsMargins(14, 14, 14, 14);
    body->setSpacing(8);  // hidden rows take no room and no spacing
    const std::initializer_list<QWidget*> rows = {build_steps(),         build_folder_group(),
                                                  build_advanced_group(), build_action_row(),
                                                  build_utilities_group(), build_review_area(),
                                                  build_video_notice()};
    for (QWidget* row : rows) {
        row->setSizePolicy(row->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        body->addWidget(row);
        if (row == *rows.begin()) body->addSpacing(2);  // 10 px after the steps
    }
    body->addWidget(build_split_pane(), 1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("body_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(body_frame);
    outer->addWidget(scroll, 1);
    setCentralWidget(app_frame);

    collect_config_widgets();
    connect_controls();
    refresh_option_labels();
    set_workflow_step(1);
    set_advanced_visible(false);
    set_utilities_visible(false);
    update_ffprobe_visibility();
}

QWidget* PhotoSorterApp::build_header() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header_frame"));
    set_role(header, role::HEADER_FRAME);
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(22, 14, 22, 14);
    column->setSpacing(2);

    auto* title_row = new QHBoxLayout;
    title_row->setSpacing(7);
    ui_.title = make_label(QStringLiteral("Arkistomo"), role::TITLE, "title_label");
    title_row->addWidget(ui_.title);
    title_row->addStretch(1);
    ui_.header_help = make_button(QStringLiteral("Ohje"), "header_help_button", role::HEADER_BUTTON);
    ui_.update_check = make_button(QStringLiteral("Tarkista päivitykset"), "update_check_button", role::HEADER_BUTTON);
    ui_.about = make_button(QStringLiteral("Tietoja"), "about_button", role::HEADER_BUTTON);
    ui_.health = make_label(QStringLiteral("Valmis aloittamaan"), role::HEALTH_GOOD, "health_label");
    for (QWidget* w : {static_cast<QWidget*>(ui_.header_help), static_cast<QWidget*>(ui_.update_check),
                       static_cast<QWidget*>(ui_.about), static_cast<QWidget*>(ui_.health)})
        title_row->addWidget(w, 0, Qt::AlignVCenter);
    column->addLayout(title_row);

    ui_.subtitle = make_label(
        QStringLiteral("Kolme helppoa vaihetta: valitse kansiot → tarkista esikatselu → järjestä turvallisesti."),
        role::SUBTITLE, "subtitle_label");
    column->addWidget(ui_.subtitle);
    return header;
}

QWidget* PhotoSorterApp::build_steps() {
    auto* row = new QWidget;
    auto* layout = row_layout(row, 5);
    const char* texts[] = {"1. Valitse", "2. Tarkista", "3. Järjestä"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "step_label_" + QByteArray::number(i + 1);
        ui_.steps[i] = make_label(QString::fromUtf8(texts[i]), role::STEP_IDLE, name.constData());
        ui_.steps[i]->setAlignment(Qt::AlignCenter);
        layout->addWidget(ui_.steps[i], 1);
    }
    return row;
}

QWidget* PhotoSorterApp::build_folder_group() {
    QGroupBox* group = make_group(QStringLiteral("1. Valitse kuvat ja kohde"), "folder_group");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);

    ui_.source = make_entry("source_entry");
    ui_.choose_source = make_button(QStringLiteral("Valitse…"), "choose_source_button");
    ui_.destination = make_entry("destination_entry");
    ui_.choose_destination = make_button(QStringLiteral("Valitse…"), "choose_destination_button");
    grid->addWidget(make_label(QStringLiteral("Lähdekansio:")), 0, 0);
    grid->addWidget(ui_.source, 0, 1);
    grid->addWidget(ui_.choose_source, 0, 2);
    grid->addWidget(make_label(QStringLiteral("Kohdekansio:")), 1, 0);
    grid->addWidget(ui_.destination, 1, 1);
    grid->addWidget(ui_.choose_destination, 1, 2);
    grid->addWidget(build_mode_line(), 2, 0, 1, 3);
    grid->addWidget(build_option_line(), 3, 0, 1, 3);

    ui_.advanced_toggle = make_button(QStringLiteral("Näytä lisäasetukset ▾"), "advanced_toggle");
    grid->addWidget(ui_.advanced_toggle, 4, 0, 1, 3, Qt::AlignLeft);
    return group;
}

QWidget* PhotoSorterApp::build_mode_line() {
    auto* line = new QWidget;
    auto* layout = row_layout(line, 0);
    ui_.copy_mode = new QRadioButton(QStringLiteral("Kopioi turvallisesti (suositus)"));
    ui_.copy_mode->setObjectName(QStringLiteral("copy_radio"));
    ui_.move_mode = new QRadioButton(QStringLiteral("Siirrä alkuperäiset"));
    ui_.move_mode->setObjectName(QStringLiteral("move_radio"));
    ui_.copy_mode->setChecked(true);
    auto* modes = new QButtonGroup(line);
    modes->addButton(ui_.copy_mode);
    modes->addButton(ui_.move_mode);
    ui_.context_help[0] = make_button(QStringLiteral("?"), "copy_move_help", role::HELP_BUTTON);
    layout->addWidget(ui_.copy_mode);
    layout->addSpacing(20);
    layout->addWidget(ui_.move_mode);
    layout->addSpacing(8);
    layout->addWidget(ui_.context_help[0]);
    layout->addStretch(1);
    return line;
}

QWidget* PhotoSorterApp::build_option_line() {
    auto* line = new QWidget;
    auto* layout = row_layout(line, 12);
    ui_.structure = make_combo(STRUCTURE_LABELS(), STRUCTURE_MONTH, 32, "structure_combo");
    ui_.month_format = make_combo(MONTH_FORMAT_LABELS(), MONTH_FORMAT_NUMBER, 26, "month_format_combo");
    ui_.device_grouping = make_combo(DEVICE_GROUP_LABELS(), DEVICE_GROUP_NONE, 29, "device_grouping_combo");
    const struct {
        const char* caption;
        const char* help_name;
        QComboBox* combo;
    } columns[] = {{"Kansiorakenne:", "structure_help", ui_.structure},
                   {"Kuukausien nimet:", "months_help", ui_.month_format},
                   {"Laitejako:", "devices_help", ui_.device_grouping}};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(3);
        auto* caption_row = new QHBoxLayout;
        caption_row->setSpacing(5);
        caption_row->addWidget(make_label(QString::fromUtf8(columns[i].caption)));
        ui_.context_help[i + 1] = make_button(QStringLiteral("?"), columns[i].help_name, role::HELP_BUTTON);
        caption_row->addWidget(ui_.context_help[i + 1]);
        caption_row->addStretch(1);
        cell->addLayout(caption_row);
        cell->addWidget(columns[i].combo, 0, Qt::AlignLeft);
        layout->addLayout(cell, 1);
    }
    return line;
}

QWidget* PhotoSorterApp::build_advanced_group() {
    ui_.advanced = make_group(QStringLiteral("Lisäasetukset"), "advanced_group");
    auto* grid = new QGridLayout(ui_.advanced);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    ui_.subfolders = make_check(QStringLiteral("Etsi myös alikansioista"), "subfolders_check", true);
    ui_.only_new = make_check(QStringLiteral("Vain uudet: ohita täysin identtinen kohteesta"), "only_new_check", false);
    ui_.separate_media = make_check(QStringLiteral("Erota kuvat ja videot omiin kansioihin"), "separate_media_check", false);
    grid->addWidget(ui_.subfolders, 0, 0);
    grid->addWidget(ui_.only_new, 0, 1, 1, 2);
    grid->addWidget(ui_.separate_media, 0, 3);

    ui_.default_device = make_entry("default_device_entry", 34);
    ui_.default_device->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui_.alias_editor = make_button(QStringLiteral("Muokkaa laitenimiä…"), "alias_editor_button");
    ui_.device_hint = make_wrapping_label(QString(), role::MUTED, "device_hint");
    grid->addWidget(make_label(QStringLiteral("Lähdekansion oletuslaite:")), 1, 0);
    grid->addWidget(ui_.default_device, 1, 1, Qt::AlignLeft);
    grid->addWidget(ui_.alias_editor, 1, 2);
    grid->addWidget(ui_.device_hint, 1, 3);

    add_policy_line(grid, 2, QStringLiteral("Kun kuvausajankohta puuttuu:"), ui_.fallback, ui_.fallback_hint, "fallback");
    add_policy_line(grid, 3, QStringLiteral("Samanniminen tiedosto:"), ui_.duplicate, ui_.duplicate_hint, "duplicate");
    add_policy_line(grid, 4, QStringLiteral("Tiedostonimi kohteessa:"), ui_.rename, ui_.rename_hint, "rename");
    add_policy_line(grid, 5, QStringLiteral("Kopioinnin varmennus:"), ui_.verify, ui_.verify_hint, "verify");
    grid->addWidget(build_ffprobe_strip(), 6, 0, 1, 4);
    grid->addWidget(build_filter_group(), 7, 0, 1, 4);
    return ui_.advanced;
}

void PhotoSorterApp::add_policy_line(QGridLayout* grid, int row, const QString& caption, QComboBox*& combo,
                                     QLabel*& hint, const char* name) {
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
    grid->addWidget(hint, row, 2, 1, 2);
}

QWidget* PhotoSorterApp::build_ffprobe_strip() {
    ui_.ffprobe_strip = new QWidget;
    ui_.ffprobe_strip->setObjectName(QStringLiteral("ffprobe_strip"));
    auto* layout = row_layout(ui_.ffprobe_strip, 7);
    ui_.ffprobe_status = make_wrapping_label(QString(), role::MUTED, "ffprobe_status_label");
    ui_.ffprobe_status->setMaximumWidth(560);
    ui_.ffprobe_recheck = make_button(QStringLiteral("Tarkista uudelleen"), "ffprobe_recheck_button");
    ui_.ffprobe_help = make_button(QStringLiteral("FFprobe-asennusohje"), "ffprobe_help_button");
    ui_.ffmpeg_download = make_button(QStringLiteral("Avaa FFmpegin lataussivu"), "ffmpeg_download_button");
    layout->addWidget(ui_.ffprobe_status, 1);
    layout->addStretch(1);
    layout->addWidget(ui_.ffprobe_recheck);
    layout->addWidget(ui_.ffprobe_help);
    layout->addWidget(ui_.ffmpeg_download);
    return ui_.ffprobe_strip;
}

QWidget* PhotoSorterApp::build_filter_group() {
    QGroupBox* group = make_group(QStringLiteral("Tiedostosuodatus"), "filter_group");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);

    ui_.include_images = make_check(QStringLiteral("JPG, HEIC, PNG ym. kuvat"), "include_images_check", true);
    ui_.include_raw = make_check(QStringLiteral("RAW-kuvat"), "include_raw_check", true);
    ui_.include_videos = make_check(QStringLiteral("Videot"), "include_videos_check", true);
    ui_.include_sidecars = make_check(QStringLiteral("XMP-oheistiedostot"), "include_sidecars_check", true);
    auto* checks = new QHBoxLayout;
    checks->setSpacing(12);
    for (QCheckBox* check : {ui_.include_images, ui_.include_raw, ui_.include_videos, ui_.include_sidecars})
        checks->addWidget(check);
    checks->addStretch(1);
    grid->addWidget(make_label(QStringLiteral("Käsittele:")), 0, 0);
    grid->addLayout(checks, 0, 1);

    ui_.excluded_folders = make_entry("excluded_folders_entry", 88);
    ui_.excluded_folders->setText(DEFAULT_EXCLUDED_FOLDERS);
    grid->addWidget(make_label(QStringLiteral("Ohita kansiot:")), 1, 0);
    grid->addWidget(ui_.excluded_folders, 1, 1);
    grid->addWidget(make_label(QStringLiteral("Erota nimet puolipisteellä. Esim. cache; .thumbnails; Temp"),
                               role::MUTED, "excluded_folders_hint"),
                    2, 1);
    return group;
}

QWidget* PhotoSorterApp::build_action_row() {
    auto* row = new QWidget;
    auto* layout = row_layout(row, 8);
    ui_.scan = make_button(QStringLiteral("1. Seuraava: tarkista kuvat"), "scan_button", role::ACCENT);
    ui_.import_new = make_button(QStringLiteral("Tuo uudet kuvat…"), "import_button");
    ui_.problems = make_button(QStringLiteral("Tarkista tiedostot"), "problems_button");
    ui_.utilities_toggle = make_button(QStringLiteral("Lisätoiminnot ▾"), "utilities_toggle");
    ui_.cancel = make_button(QStringLiteral("Keskeytä turvallisesti"), "cancel_button", role::WARNING);
    ui_.run = make_button(QStringLiteral("3. Aloita turvallinen kopiointi"), "run_button", role::PRIMARY);
    layout->addWidget(ui_.scan);
    layout->addWidget(ui_.import_new);
    layout->addWidget(ui_.problems);
    layout->addStretch(1);
    layout->addWidget(ui_.utilities_toggle);
    layout->addWidget(ui_.cancel);
    layout->addWidget(ui_.run);
    for (QPushButton* b : {ui_.problems, ui_.cancel, ui_.run}) b->setEnabled(false);
    return row;
}

QWidget* PhotoSorterApp::build_utilities_group() {
    ui_.utilities = make_group(QStringLiteral("Lisätoiminnot"), "utilities_group");
    auto* layout = new QHBoxLayout(ui_.utilities);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(16);

    auto* tools = new QWidget;
    auto* flow = new FlowLayout(tools, 8, 6);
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
    for (const auto& b : buttons) {
        *b.slot = make_button(QString::fromUtf8(b.text), b.name);
        (*b.slot)->setEnabled(b.enabled);
        flow->addWidget(*b.slot);
    }
    layout->addWidget(tools, 1);
    layout->addWidget(build_profile_block(), 0, Qt::AlignTop);
    return ui_.utilities;
}

QWidget* PhotoSorterApp::build_profile_block() {
    auto* block = new QWidget;
    auto* layout = row_layout(block, 5);
    ui_.profile = new FlatComboBox;
    ui_.profile->setObjectName(QStringLiteral("profile_combo"));
    ui_.profile->setEditable(false);
    ui_.profile->setMinimumContentsLength(22);
    ui_.profile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui_.profile_load = make_button(QStringLiteral("Lataa"), "profile_load_button");
    ui_.profile_save = make_button(QStringLiteral("Tallenna työnkulku"), "profile_save_button");
    ui_.profile_delete = make_button(QStringLiteral("Poista"), "profile_delete_button");
    ui_.undo = make_button(QStringLiteral("Kumoa viimeisin siirto"), "undo_button");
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

QWidget* PhotoSorterApp::build_review_area() {
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ui_.review_card = make_wrapping_label(QStringLiteral("Valitse kansiot ja jatka tarkistukseen."),
                                          role::REVIEW_CARD, "review_card");
    ui_.status = make_wrapping_label(QStringLiteral("Valitse lähde- ja kohdekansio."), role::STATUS, "status_label");
    ui_.summary = make_wrapping_label(QStringLiteral("Esikatselun yhteenveto näkyy tässä."), role::MUTED,
                                      "summary_label");
    ui_.summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui_.progress = new QProgressBar;
    ui_.progress->setObjectName(QStringLiteral("progress_bar"));
    ui_.progress->setRange(0, 1000);  // tenths of a percent
    ui_.progress->setValue(0);
    ui_.progress->setTextVisible(false);
    column->addWidget(ui_.review_card);
    column->addSpacing(6);
    column->addWidget(ui_.status);
    column->addSpacing(5);
    column->addWidget(ui_.summary);
    column->addSpacing(7);
    column->addWidget(ui_.progress);
    return area;
}

QWidget* PhotoSorterApp::build_video_notice() {
    ui_.video_notice = new QWidget;
    ui_.video_notice->setObjectName(QStringLiteral("video_notice_strip"));
    auto* layout = row_layout(ui_.video_notice, 7);
    ui_.video_notice_text = make_wrapping_label(QString(), role::VIDEO_NOTICE, "video_notice_label");
    ui_.video_notice_text->setMaximumWidth(980);
    ui_.video_continue = make_button(QStringLiteral("Jatka silti"), "video_continue_button");
    ui_.video_help = make_button(QStringLiteral("Näytä asennusohje"), "video_help_button");
    layout->addWidget(ui_.video_notice_text, 1);
    layout->addWidget(ui_.video_continue);
    layout->addWidget(ui_.video_help);
    return ui_.video_notice;
}

QWidget* PhotoSorterApp::build_split_pane() {
    ui_.split = new QSplitter(Qt::Horizontal);
    ui_.split->setObjectName(QStringLiteral("preview_split"));
    ui_.split->setChildrenCollapsible(false);
    auto* table_part = new QWidget;
    auto* table_layout = new QVBoxLayout(table_part);
    table_layout->setContentsMargins(0, 0, 7, 0);
    ui_.table = new QTreeWidget;
    ui_.table->setObjectName(QStringLiteral("preview_table"));
    ui_.table->setMinimumHeight(220);
    configure_preview_table(ui_.table);
    table_layout->addWidget(ui_.table);
    ui_.split->addWidget(table_part);
    ui_.split->addWidget(build_selected_panel());
    ui_.split->setStretchFactor(0, 4);
    ui_.split->setStretchFactor(1, 1);
    ui_.split->setSizes({1000, 250});
    return ui_.split;
}

QWidget* PhotoSorterApp::build_selected_panel() {
    ui_.selected = make_group(QStringLiteral("Valittu tiedosto"), "selected_group");
    auto* column = new QVBoxLayout(ui_.selected);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    ui_.image = make_label(QStringLiteral("Valitse esikatselurivi nähdäksesi kuvan tai tiedoston tiedot."),
                           nullptr, "thumbnail_label");
    ui_.image->setAlignment(Qt::AlignCenter);
    ui_.image->setWordWrap(true);
    ui_.details = make_wrapping_label(QStringLiteral("Valitse esikatselurivi nähdäksesi tiedoston tiedot."),
                                      nullptr, "details_label");
    ui_.details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui_.details->setMaximumWidth(290);
    ui_.details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui_.open_source = make_button(QStringLiteral("Avaa alkuperäinen"), "open_source_button");
    ui_.open_target = make_button(QStringLiteral("Avaa kohdekansio"), "open_target_button");
    ui_.open_source->setEnabled(false);
    ui_.open_target->setEnabled(false);
    column->addWidget(ui_.image);
    column->addSpacing(10);
    column->addWidget(ui_.details);
    column->addSpacing(12);
    column->addWidget(ui_.open_source);
    column->addSpacing(6);
    column->addWidget(ui_.open_target);
    column->addStretch(1);
    return ui_.selected;
}

void PhotoSorterApp::collect_config_widgets() {
    config_widgets_ = {ui_.source,         ui_.choose_source,    ui_.destination,   ui_.choose_destination,
                       ui_.copy_mode,      ui_.move_mode,        ui_.subfolders,    ui_.structure,
                       ui_.month_format,   ui_.device_grouping,  ui_.separate_media, ui_.default_device,
                       ui_.alias_editor,   ui_.fallback,         ui_.duplicate,     ui_.rename,
                       ui_.verify,         ui_.only_new,         ui_.scan,          ui_.import_new,
                       ui_.profile,        ui_.profile_load,     ui_.profile_save,  ui_.profile_delete,
                       ui_.advanced_toggle, ui_.utilities_toggle, ui_.utilities_help,
                       ui_.include_images, ui_.include_raw,      ui_.include_videos, ui_.include_sidecars,
                       ui_.excluded_folders, ui_.similar,        ui_.history,       ui_.resume,
                       ui_.error_report};
}

}  // namespace arkistomo
