// The layout of the main window, built once from top to bottom: header
// band, workflow steps, the folder group, the action row, the review area,
// the video notice and the split pane. The optional groups are in
// main_window_groups.cpp.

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
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/main_window.h"
#include "ui/page_scroll_area.h"
#include "ui/preview_table.h"
#include "ui/styles.h"
#include "ui/thumbnail_label.h"
#include "ui/widget_factory.h"
#include "ui/wrapping_column.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

// Builds the main window once: a header band above a scrolling body. The body's rows are the step
// labels, folder group, advanced group, action row, utilities group and review area, and the
// preview split pane takes the height those rows leave. Each build_ method creates its widgets,
// stores the ones other code needs in ui_ and returns a single widget or layout to its caller.
// Only after all rows exist does build_ui collect the config widgets, connect the controls, fill
// the hints, set the first workflow step and hide both optional groups.
void PhotoSorterApp::build_ui() {
    auto* app_frame = new QWidget;
    app_frame->setObjectName(QStringLiteral("app_frame"));
    set_role(app_frame, role::APP_FRAME);
    auto* outer = new QVBoxLayout(app_frame);
    // Zero margins and spacing let the header band reach the window edges and sit directly on the
    // scroll area.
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
    const std::initializer_list<QWidget*> rows = {
        build_steps(),           build_folder_group(), build_advanced_group(), build_action_row(),
        build_utilities_group(), build_review_area()};
    for (QWidget* row : rows) {
        // QSizePolicy::Minimum makes each row's size hint its minimum height, while the horizontal
        // policy each row chose is kept.
        row->setSizePolicy(row->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        body->addWidget(row);
        if (row == *rows.begin()) body->addSpacing(2);  // 10 px after the steps
    }
    // Stretch 1 goes only to the split pane, so it gets every pixel of height the rows leave.
    body->addWidget(build_split_pane(), 1);
    auto* scroll = new PageScrollArea;
    scroll->setObjectName(QStringLiteral("body_scroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->set_page(body_frame);
    outer->addWidget(scroll, 1);
    setCentralWidget(app_frame);

    // The order matters here. connect_controls needs the buttons, the four context-help slots and
    // the configured table to exist already, and refresh_option_labels reads combos and hint
    // labels built in the rows above.
    collect_config_widgets();
    connect_controls();
    refresh_option_labels();
    set_workflow_step(1);
    // Both optional groups start hidden; hidden rows take no room in the body.
    set_advanced_visible(false);
    set_utilities_visible(false);
}

QWidget* PhotoSorterApp::build_header() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header_frame"));
    set_role(header, role::HEADER_FRAME);
    // A plain QWidget paints a style-sheet background only with this attribute, so the header band
    // needs it for its own background.
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(22, 14, 22, 14);
    column->setSpacing(2);

    auto* title_row = new QHBoxLayout;
    title_row->setSpacing(7);
    ui_.title = make_label(QStringLiteral("Arkistomo"), role::TITLE, "title_label");
    title_row->addWidget(ui_.title);
    // The stretch pushes the three buttons and the health label against the right edge.
    title_row->addStretch(1);
    ui_.header_help =
        make_button(QStringLiteral("Ohje"), "header_help_button", role::HEADER_BUTTON);
    ui_.update_check = make_button(QStringLiteral("Tarkista päivitykset"), "update_check_button",
                                   role::HEADER_BUTTON);
    ui_.about = make_button(QStringLiteral("Tietoja"), "about_button", role::HEADER_BUTTON);
    ui_.health =
        make_label(QStringLiteral("Valmis aloittamaan"), role::HEALTH_GOOD, "health_label");
    // The casts give the initializer list a single element type; all four widgets are centred
    // vertically beside the title.
    for (QWidget* w :
         {static_cast<QWidget*>(ui_.header_help), static_cast<QWidget*>(ui_.update_check),
          static_cast<QWidget*>(ui_.about), static_cast<QWidget*>(ui_.health)})
        title_row->addWidget(w, 0, Qt::AlignVCenter);
    column->addLayout(title_row);

    ui_.subtitle = make_label(QStringLiteral("Kolme helppoa vaihetta: valitse kansiot → tarkista "
                                             "esikatselu → järjestä turvallisesti."),
                              role::SUBTITLE, "subtitle_label");
    column->addWidget(ui_.subtitle);
    return header;
}

QWidget* PhotoSorterApp::build_steps() {
    auto* row = new QWidget;
    auto* layout = row_layout(row, 5);
    const char* texts[] = {"1. Valitse", "2. Tarkista", "3. Järjestä"};
    for (int i = 0; i < 3; ++i) {
        // Object names run from step_label_1 to step_label_3, while ui_.steps is indexed 0 to 2.
        const QByteArray name = "step_label_" + QByteArray::number(i + 1);
        ui_.steps[i] = make_label(QString::fromUtf8(texts[i]), role::STEP_IDLE, name.constData());
        ui_.steps[i]->setAlignment(Qt::AlignCenter);
        layout->addWidget(ui_.steps[i], 1);
    }
    return row;
}

QWidget* PhotoSorterApp::build_folder_group() {
    QGroupBox* group = make_group(QStringLiteral("1. Valitse kuvat ja kohde"), "folder_group");
    auto* grid = grid_layout(group, 12, 12, 6);
    // Only the entry column stretches, so the captions and the Valitse… buttons keep their own
    // width.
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
    // The mode line and the option line span all three columns under the two folder rows.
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
    // Copy starts checked, so mode() reports MODE_COPY until the move button is chosen.
    ui_.copy_mode->setChecked(true);
    // The group is owned by the line widget and makes the two radio buttons exclusive.
    auto* modes = new QButtonGroup(line);
    modes->addButton(ui_.copy_mode);
    modes->addButton(ui_.move_mode);
    // Slot 0 must stay the copy_move help, because connect_controls pairs it with the first
    // HELP_TOPICS entry.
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
    // Each combo starts at the same key that the matching *_policy() getter passes as its
    // fallback: STRUCTURE_MONTH, MONTH_FORMAT_NUMBER and DEVICE_GROUP_NONE.
    ui_.structure = make_combo(STRUCTURE_LABELS(), STRUCTURE_MONTH, 32, "structure_combo");
    ui_.month_format =
        make_combo(MONTH_FORMAT_LABELS(), MONTH_FORMAT_NUMBER, 26, "month_format_combo");
    ui_.device_grouping =
        make_combo(DEVICE_GROUP_LABELS(), DEVICE_GROUP_NONE, 29, "device_grouping_combo");
    // Each entry holds one column's caption, help-button name and combo. The array order decides
    // which context_help slot each column gets.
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
        // Slots 1 to 3 follow the structure, months and devices order of HELP_TOPICS.
        ui_.context_help[i + 1] =
            make_button(QStringLiteral("?"), columns[i].help_name, role::HELP_BUTTON);
        caption_row->addWidget(ui_.context_help[i + 1]);
        caption_row->addStretch(1);
        cell->addLayout(caption_row);
        cell->addWidget(columns[i].combo, 0, Qt::AlignLeft);
        // Equal stretch splits the line's width evenly across the three columns.
        layout->addLayout(cell, 1);
    }
    return line;
}

QWidget* PhotoSorterApp::build_action_row() {
    auto* row = new QWidget;
    auto* layout = row_layout(row, 8);
    ui_.scan =
        make_button(QStringLiteral("1. Seuraava: tarkista kuvat"), "scan_button", role::ACCENT);
    ui_.import_new = make_button(QStringLiteral("Tuo uudet kuvat…"), "import_button");
    ui_.problems = make_button(QStringLiteral("Tarkista tiedostot"), "problems_button");
    ui_.utilities_toggle = make_button(QStringLiteral("Lisätoiminnot ▾"), "utilities_toggle");
    ui_.cancel =
        make_button(QStringLiteral("Keskeytä turvallisesti"), "cancel_button", role::WARNING);
    ui_.run =
        make_button(QStringLiteral("3. Aloita turvallinen kopiointi"), "run_button", role::PRIMARY);
    layout->addWidget(ui_.scan);
    layout->addWidget(ui_.import_new);
    layout->addWidget(ui_.problems);
    // The stretch divides the row: scan, import and problems sit at the left, and the utilities
    // toggle, cancel and run sit at the right.
    layout->addStretch(1);
    layout->addWidget(ui_.utilities_toggle);
    layout->addWidget(ui_.cancel);
    layout->addWidget(ui_.run);
    // The problems, cancel and run buttons all start disabled.
    for (QPushButton* b : {ui_.problems, ui_.cancel, ui_.run}) b->setEnabled(false);
    return row;
}

QWidget* PhotoSorterApp::build_review_area() {
    auto* area = new WrappingColumn;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ui_.review_card = make_wrapping_label(QStringLiteral("Valitse kansiot ja jatka tarkistukseen."),
                                          role::REVIEW_CARD, "review_card");
    ui_.status = make_wrapping_label(QStringLiteral("Valitse lähde- ja kohdekansio."), role::STATUS,
                                     "status_label");
    ui_.summary = make_wrapping_label(QStringLiteral("Esikatselun yhteenveto näkyy tässä."),
                                      role::MUTED, "summary_label");
    // The summary text can be selected with the mouse but not edited.
    ui_.summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui_.progress = new QProgressBar;
    ui_.progress->setObjectName(QStringLiteral("progress_bar"));
    // A run that is 37.5 % done, for example, is set as 375.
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

QWidget* PhotoSorterApp::build_split_pane() {
    ui_.split = new QSplitter(Qt::Horizontal);
    ui_.split->setObjectName(QStringLiteral("preview_split"));
    // Neither pane can be dragged down to zero width.
    ui_.split->setChildrenCollapsible(false);
    auto* table_part = new QWidget;
    auto* table_layout = new QVBoxLayout(table_part);
    // The 7 px right margin keeps the table and its filter row off the splitter handle.
    table_layout->setContentsMargins(0, 0, 7, 0);
    table_layout->setSpacing(4);
    table_layout->addLayout(build_table_filter());
    ui_.table = new QTreeView;
    ui_.table->setObjectName(QStringLiteral("preview_table"));
    // About seven rows stay in view however small the window (below that
    // the page scrolls); otherwise the table takes every pixel the rows
    // above leave. The filter row and 210 px of table, with the heading
    // and a horizontal scroll bar (shown only when the columns are wider
    // than the table), take the 240 px that the table alone took before
    // the filter, so a window that did not scroll then does not now.
    ui_.table->setMinimumHeight(210);
    configure_preview_table(ui_.table);
    table_layout->addWidget(ui_.table);
    ui_.split->addWidget(table_part);
    ui_.split->addWidget(build_selected_panel());
    // Extra width is shared 4:1 in favour of the table. The initial sizes use the same ratio and
    // are scaled to the real width, so a splitter about 1000 px wide starts near 800 and 200.
    ui_.split->setStretchFactor(0, 4);
    ui_.split->setStretchFactor(1, 1);
    ui_.split->setSizes({1000, 250});
    return ui_.split;
}

// Returns a layout rather than a widget, so build_split_pane adds it with addLayout above the
// table.
QHBoxLayout* PhotoSorterApp::build_table_filter() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    ui_.table_filter = make_entry("preview_filter");
    ui_.table_filter->setPlaceholderText(
        QStringLiteral("Suodata nimen, kohteen tai huomautuksen mukaan…"));
    // Clearing empties the text, which emits textChanged and so reruns apply_table_filter.
    ui_.table_filter->setClearButtonEnabled(true);
    ui_.issues_only =
        make_check(QStringLiteral("Vain huomautukselliset"), "preview_issues_only", false);
    row->addWidget(ui_.table_filter, 1);
    row->addWidget(ui_.issues_only);
    return row;
}

QWidget* PhotoSorterApp::build_selected_panel() {
    ui_.selected = make_group(QStringLiteral("Valittu tiedosto"), "selected_group");
    auto* column = new QVBoxLayout(ui_.selected);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    ui_.image = new ThumbnailLabel;
    ui_.image->setObjectName(QStringLiteral("thumbnail_label"));
    ui_.image->show_text(
        QStringLiteral("Valitse esikatselurivi nähdäksesi kuvan tai tiedoston tiedot."));
    ui_.details =
        make_wrapping_label(QStringLiteral("Valitse esikatselurivi nähdäksesi tiedoston tiedot."),
                            nullptr, "details_label");
    ui_.details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui_.details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long details scroll inside their own box instead of growing the panel.
    auto* details_box = new QScrollArea;
    details_box->setObjectName(QStringLiteral("details_scroll"));
    details_box->setFrameShape(QFrame::NoFrame);
    // Resizable content with horizontal scrolling turned off makes the details label wrap at the
    // box width and scroll only vertically.
    details_box->setWidgetResizable(true);
    details_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    details_box->setWidget(ui_.details);
    details_box->setMinimumHeight(40);
    ui_.open_source = make_button(QStringLiteral("Avaa alkuperäinen"), "open_source_button");
    ui_.open_target = make_button(QStringLiteral("Avaa kohdekansio"), "open_target_button");
    // Both open buttons start disabled because no preview row is selected yet.
    ui_.open_source->setEnabled(false);
    ui_.open_target->setEnabled(false);
    // Equal stretch lets the thumbnail and the details box share extra height; the buttons keep
    // their natural height.
    column->addWidget(ui_.image, 1);
    column->addSpacing(10);
    column->addWidget(details_box, 1);
    column->addSpacing(12);
    column->addWidget(ui_.open_source);
    column->addSpacing(6);
    column->addWidget(ui_.open_target);
    return ui_.selected;
}

}  // namespace arkistomo
