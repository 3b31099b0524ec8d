/*
 * A non-modal window, deleted on close, that lists the candidate records with all of them
 * selected. It lets the user set a date from year, month and day, a device name, or both. Each row
 * stores its index into candidates_, and chosen_records uses that index to map selected rows back
 * to records. apply_changes checks its steps in order: the preview it was opened for, the
 * selection, the boxes, the date, then the device. It may widen the choice to pair partners, asks
 * for confirmation, hands the records and the correction to the app, and closes. The apply button
 * follows the app's busy state.
 */
#include "ui/date_editor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/device_names.h"
#include "catalogue/formatting.h"
#include "catalogue/manual_date.h"
#include "catalogue/record_corrections.h"
#include "ui/main_window.h"
#include "ui/record_tree.h"
#include "ui/styles.h"
#include "ui/widget_factory.h"

namespace arkistomo {

namespace {

// "Ei tiedossa" followed by "01" … "last".
LabelMap date_part_labels(int last) {
    // The first entry carries an empty value; then come "01" up to `last`, each using the same
    // text twice. For last = 12 that makes 13 entries.
    LabelMap labels{{QString(), UNKNOWN_PART}};
    for (int i = 1; i <= last; ++i) {
        // Pads to two digits in base 10, so 7 becomes "07" and 12 stays "12".
        const QString text = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        labels.emplace_back(text, text);
    }
    return labels;
}

bool any_undated(const RecordList& records) {
    // True at the first record without a capture date. An empty list gives false.
    for (const RecordPtr& record : records)
        if (!record->capture_date) return true;
    return false;
}

}  // namespace

DateEditorWindow::DateEditorWindow(PhotoSorterApp& app, RecordList candidates, QWidget* parent)
    : QDialog(parent), app_(app), candidates_(std::move(candidates)), opened_for_(app.scan_result()) {
    setObjectName(QStringLiteral("date_editor_window"));
    setWindowTitle(QStringLiteral("Korjaa valittujen tiedot"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1120, 700);
    setMinimumSize(800, 540);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    QLabel* intro = make_wrapping_label(
        QStringLiteral("Aseta tarvittaessa sama päiväys ja/tai laitenimi usealle tiedostolle. "
                       "Muutos vaikuttaa vain Arkistomon järjestelyyn ja raporttiin – alkuperäisiä "
                       "EXIF-, RAW-, XMP- tai videometatietoja ei muuteta."),
        nullptr, "date_editor_intro_label");
    intro->setMaximumWidth(1060);
    layout->addWidget(intro);

    table_ = make_record_tree({{"Tiedosto", 500},
                               {"Tyyppi", 100},
                               {"Päivämäärä", 125},
                               {"Laite", 170},
                               {"Huomiot", 280}},
                              "date_editor_table", true);
    layout->addWidget(table_, 1);
    fill_table();
    layout->addWidget(build_entries());
    layout->addWidget(build_buttons());

    // The initial state is set here because busy_changed reports only later changes.
    apply_->setEnabled(!app_.busy());
    connect(&app_, &PhotoSorterApp::busy_changed, this,
            [this](bool busy) { apply_->setEnabled(!busy); });
}

void DateEditorWindow::fill_table() {
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const MediaRecord& record = *candidates_[i];
        auto* item = new QTreeWidgetItem(QStringList{record.source, record.media_type,
                                                     format_record_date(record),
                                                     record.device_name,
                                                     record.issues.join(QStringLiteral("; "))});
        // The row keeps its position in candidates_, so chosen_records finds the right record
        // whatever place the row has in the table.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        table_->addTopLevelItem(item);
    }
    // Every row starts selected, so applying without touching the table changes all candidates.
    table_->selectAll();
}

QWidget* DateEditorWindow::build_entries() {
    QGroupBox* group = make_group(QStringLiteral("Asetettavat tiedot"), "date_editor_group");
    QGridLayout* grid = grid_layout(group, 10, 8, 8);

    // The date box starts checked only when at least one candidate has no capture date.
    date_check_ = make_check(QStringLiteral("Aseta tai korvaa päiväys"), "date_check",
                             any_undated(candidates_));
    year_ = make_entry("year_entry", 8);
    // Capping the maximum width at the minimum keeps the year field at its starting size instead
    // of stretching.
    year_->setMaximumWidth(year_->minimumWidth());
    // The year defaults to the current year; month and day start from the empty value that their
    // first entry carries.
    year_->setText(QString::number(LocalDateTime::now().year()));
    month_ = make_combo(date_part_labels(12), QString(), 11, "month_combo");
    day_ = make_combo(date_part_labels(31), QString(), 11, "day_combo");
    auto* date_line = new QWidget;
    QHBoxLayout* date_row = row_layout(date_line, 8);
    date_row->addWidget(make_label(QStringLiteral("Vuosi:")));
    date_row->addWidget(year_);
    date_row->addWidget(make_label(QStringLiteral("Kuukausi:")));
    date_row->addWidget(month_);
    date_row->addWidget(make_label(QStringLiteral("Päivä:")));
    date_row->addWidget(day_);
    date_row->addStretch(1);
    grid->addWidget(date_check_, 0, 0);
    grid->addWidget(date_line, 0, 1);

    device_check_ = make_check(QStringLiteral("Aseta tai korvaa laite"), "device_check", false);
    device_ = make_entry("device_entry", 45);
    auto* device_line = new QWidget;
    QHBoxLayout* device_row = row_layout(device_line, 8);
    device_row->addWidget(device_);
    device_row->addWidget(make_label(QStringLiteral("Esim. Sony a6700 tai Google Pixel 7 Pro"),
                                     role::MUTED, "device_example_label"));
    device_row->addStretch(1);
    grid->addWidget(device_check_, 1, 0);
    grid->addWidget(device_line, 1, 1);

    pair_check_ = make_check(
        QStringLiteral("Käytä samoja tietoja myös samaan RAW/JPG/XMP-pariin kuuluville "
                       "tiedostoille"),
        "pair_check", true);
    // The pair box spans both grid columns. Column 1 takes any spare width, so the entry rows
    // stretch and the check boxes do not.
    grid->addWidget(pair_check_, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* DateEditorWindow::build_buttons() {
    auto* row = new QWidget;
    QHBoxLayout* layout = row_layout(row, 8);
    select_all_ = make_button(QStringLiteral("Valitse kaikki"), "select_all_button");
    close_ = make_button(QStringLiteral("Sulje"), "close_button");
    apply_ = make_button(QStringLiteral("Käytä muutokset"), "apply_button", role::PRIMARY);
    layout->addWidget(select_all_);
    layout->addStretch(1);
    layout->addWidget(close_);
    layout->addWidget(apply_);
    // "Valitse kaikki" restores the full selection that fill_table set at the start.
    connect(select_all_, &QPushButton::clicked, table_, &QTreeWidget::selectAll);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    connect(apply_, &QPushButton::clicked, this, &DateEditorWindow::apply_changes);
    return row;
}

RecordList DateEditorWindow::chosen_records() const {
    RecordList chosen;
    // Walks the rows in table order and keeps only the selected ones, translating each through its
    // stored index.
    for (int i = 0; i < table_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = table_->topLevelItem(i);
        if (item->isSelected())
            chosen.push_back(candidates_[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())]);
    }
    return chosen;
}

void DateEditorWindow::apply_changes() {
    // When the app refuses a correction for the preview this window belongs to, nothing changes
    // and the window stays open.
    if (app_.refuse_correction(opened_for_)) return;
    Dialogs& dialogs = app_.dialogs();
    RecordList chosen = chosen_records();
    // Each failed check warns and returns with the entries and the selection untouched.
    if (chosen.empty()) {
        dialogs.warning(QStringLiteral("Valitse ainakin yksi tiedosto."));
        return;
    }
    if (!date_check_->isChecked() && !device_check_->isChecked()) {
        dialogs.warning(QStringLiteral("Valitse päiväys ja/tai laite, jota haluat muuttaa."));
        return;
    }
    RecordCorrection correction;
    if (date_check_->isChecked()) {
        // The year is passed as typed; month and day pass through date_part_number. Checking
        // against the current year gives either a date or a warning text.
        const ManualDateCheck check = check_manual_date(
            {year_->text(), date_part_number(month_->currentText()),
             date_part_number(day_->currentText())},
            LocalDateTime::now().year());
        if (!check.date) {
            dialogs.warning(check.warning);
            return;
        }
        correction.date = check.date;
    }
    // The device text is cleaned even when its box is unchecked, but it is used only when checked.
    // A name that cleans to nothing counts as missing.
    const QString device = clean_folder_component(device_->text(), QString());
    if (device_check_->isChecked()) {
        if (device.isEmpty()) {
            dialogs.warning(QStringLiteral("Anna käytettävä laitenimi."));
            return;
        }
        correction.device = device;
    }
    // Partners are added only after every check has passed, drawing on both the app's records and
    // the records skipped for a missing date.
    if (pair_check_->isChecked())
        chosen = with_pair_partners(chosen, PreviewLists{app_.records(), app_.skipped_missing_date()});

    // The count in the question is taken after widening, so it includes pair partners. Answering
    // no keeps the window open.
    if (!dialogs.ask(QStringLiteral("Päivitetään tiedot %1 tiedostolle?\n\nAlkuperäisiä "
                                    "metatietoja ei muuteta.")
                         .arg(format_number(static_cast<std::int64_t>(chosen.size())))))
        return;
    app_.apply_manual_changes(chosen, correction);
    close();
}

}  // namespace arkistomo
