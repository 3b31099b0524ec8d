/*
 * Lists the records that have issues in a separate window, grouped under each issue text, and
 * turns the user's selection into the corrections the application offers. Each file row carries
 * its index into problems_, the list fixed when the window opens, so a selection maps back to
 * records however the tree is grouped. Every fix goes through selection_for_fix, which first needs
 * a non-empty selection and then lets the application refuse by the scan result captured at
 * opening. The fix buttons follow the application's busy state.
 */
#include "ui/problems_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue/formatting.h"
#include "catalogue/record_corrections.h"
#include "ui/main_window.h"
#include "ui/record_tree.h"
#include "ui/styles.h"
#include "ui/widget_factory.h"

namespace arkistomo {

namespace {

/// Item data role of a file row: its position in the window's list.
constexpr int RECORD_ROLE = Qt::UserRole;

// Shown when a fix is asked for with nothing selected.
const QString CHOOSE_FILES = QStringLiteral("Valitse ensin tiedostoja.");

// Distinct issue texts in ascending code-point order; QString compares by
// UTF-16 units, which orders surrogate pairs after the rest of the BMP, so
// the texts are compared as UCS-4.
QStringList issues_in_code_point_order(const QStringList& issues) {
    // Duplicates are dropped first, so a record is listed once per distinct issue even if its list
    // repeats one.
    QStringList distinct;
    for (const QString& issue : issues)
        if (!distinct.contains(issue)) distinct.append(issue);
    std::sort(distinct.begin(), distinct.end(), [](const QString& a, const QString& b) {
        // toUcs4 gives code points, and the lists compare element by element.
        return a.toUcs4() < b.toUcs4();
    });
    return distinct;
}

}  // namespace

RecordList problem_records(const RecordList& records, const RecordList& skipped_missing_date) {
    RecordList problems;
    // Records from the main list come first, then the skipped ones; only records with at least one
    // issue are kept, and the pointers are shared with the caller's lists.
    for (const RecordList* list : {&records, &skipped_missing_date})
        for (const RecordPtr& record : *list)
            if (!record->issues.isEmpty()) problems.push_back(record);
    return problems;
}

ProblemsWindow::ProblemsWindow(PhotoSorterApp& app, RecordList problems, QWidget* parent)
    : QWidget(parent, Qt::Window),
      app_(app),
      problems_(std::move(problems)),
      opened_for_(app.scan_result()) {
    setObjectName(QStringLiteral("problems_window"));
    setWindowTitle(QStringLiteral("Tarkistettavat tiedostot"));
    // Closing the window deletes it, so Close and the title bar both end its life.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1160, 650);
    setMinimumSize(800, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(make_label(
        QStringLiteral("Tarkistettavia tiedostoja: %1")
            .arg(format_number(static_cast<std::int64_t>(problems_.size()))),
        nullptr, "problems_count_label"));
    QLabel* hint = make_wrapping_label(
        QStringLiteral("Ryhmästä voi valita yhden tai useamman tiedoston ja korjata niiden "
                       "päiväyksen tai laitenimen. Ohjelma ei muuta alkuperäisiä tiedostoja tässä "
                       "vaiheessa."),
        role::MUTED, "problems_hint_label");
    hint->setMaximumWidth(1100);
    layout->addWidget(hint);

    tree_ = make_record_tree({{"Huomio / tiedosto", 250},
                              {"Polku", 460},
                              {"Tyyppi", 90},
                              {"Päivämäärä", 135},
                              {"Laite", 160},
                              {"Kohdekansio", 260}},
                             "problems_tree", false);
    layout->addWidget(tree_, 1);
    fill_tree();
    layout->addWidget(build_buttons());

    // follow_busy touches the fix buttons, so it can run only after build_buttons has made them.
    // Open and Close are not in its list and stay enabled.
    const auto follow_busy = [this](bool busy) {
        for (QPushButton* button : {correct_, device_, uncertain_, exclude_})
            button->setEnabled(!busy);
    };
    // Applied once for the present state, then again on each busy_changed.
    follow_busy(app_.busy());
    connect(&app_, &PhotoSorterApp::busy_changed, this, follow_busy);
}

void ProblemsWindow::fill_tree() {
    QHash<QString, QTreeWidgetItem*> groups;
    for (std::size_t i = 0; i < problems_.size(); ++i) {
        const MediaRecord& record = *problems_[i];
        // A record with several issues gets a row under each of its groups, and groups appear in
        // the order in which their issue is first met.
        for (const QString& issue : issues_in_code_point_order(record.issues)) {
            // operator[] adds a null entry for a new issue, which the check below replaces with a
            // new group item.
            QTreeWidgetItem*& group = groups[issue];
            if (!group) {
                // Group items have empty cells beyond the first and no RECORD_ROLE data.
                group = new QTreeWidgetItem(QStringList{issue, QString(), QString(), QString(),
                                                        QString(), QString()});
                tree_->addTopLevelItem(group);
                group->setExpanded(true);
            }
            auto* row = new QTreeWidgetItem(
                QStringList{QFileInfo(record.source).fileName(), record.source, record.media_type,
                            format_record_date(record), record.device_name,
                            record.relative_target});
            // The index into problems_, which selected_records reads back.
            row->setData(0, RECORD_ROLE, static_cast<int>(i));
            group->addChild(row);
        }
    }
}

QWidget* ProblemsWindow::build_buttons() {
    auto* row = new QWidget;
    QHBoxLayout* layout = row_layout(row, 8);
    open_ = make_button(QStringLiteral("Avaa valittu"), "open_selected_button");
    correct_ = make_button(QStringLiteral("Aseta sama vuosi / kuukausi…"), "correct_selected_button",
                           role::ACCENT);
    device_ = make_button(QStringLiteral("Käytä oletuslaitetta"), "default_device_button");
    uncertain_ = make_button(QStringLiteral("Päivämäärä epävarma"), "mark_uncertain_button");
    exclude_ = make_button(QStringLiteral("Ohita nämä tällä kertaa"), "exclude_button");
    close_ = make_button(QStringLiteral("Sulje"), "close_button");
    for (QPushButton* button : {open_, correct_, device_, uncertain_, exclude_})
        layout->addWidget(button);
    layout->addStretch(1);
    layout->addWidget(close_);
    connect(open_, &QPushButton::clicked, this, &ProblemsWindow::open_selected);
    connect(correct_, &QPushButton::clicked, this, &ProblemsWindow::correct_selected);
    connect(device_, &QPushButton::clicked, this, &ProblemsWindow::use_default_device);
    connect(uncertain_, &QPushButton::clicked, this, &ProblemsWindow::mark_uncertain);
    connect(exclude_, &QPushButton::clicked, this, &ProblemsWindow::exclude_selected);
    // QWidget::close honours WA_DeleteOnClose, so this click deletes the window.
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    return row;
}

RecordList ProblemsWindow::selected_records() const {
    RecordList selected;
    for (QTreeWidgetItemIterator it(tree_, QTreeWidgetItemIterator::Selected); *it; ++it) {
        const QVariant position = (*it)->data(0, RECORD_ROLE);
        // Group rows carry no position and are skipped. A record selected under two groups is seen
        // twice, so the list goes through unique_by_source.
        if (position.isValid()) selected.push_back(problems_[position.toUInt()]);
    }
    return unique_by_source(selected);
}

RecordList ProblemsWindow::selection_or_tell(const QString& empty_text) {
    RecordList selected = selected_records();
    // Tells the user and still returns the empty list, so callers need only check for empty.
    if (selected.empty()) app_.dialogs().information(empty_text);
    return selected;
}

RecordList ProblemsWindow::selection_for_fix() {
    RecordList selected = selection_or_tell(CHOOSE_FILES);
    // Also empty when the application refuses the correction; the callers then do nothing.
    if (selected.empty() || app_.refuse_correction(opened_for_)) return {};
    return selected;
}

void ProblemsWindow::open_selected() {
    const RecordList selected = selection_or_tell(QStringLiteral("Valitse ensin tiedosto."));
    // Only the first selected record is opened.
    if (!selected.empty()) app_.open_path(selected.front()->source);
}

void ProblemsWindow::correct_selected() {
    const RecordList selected = selection_for_fix();
    if (!selected.empty()) app_.open_manual_date_editor(selected);
}

void ProblemsWindow::use_default_device() {
    const RecordList selected = selection_for_fix();
    if (!selected.empty()) app_.quick_use_default_device(selected);
}

void ProblemsWindow::mark_uncertain() {
    const RecordList selected = selection_for_fix();
    if (!selected.empty()) app_.quick_mark_uncertain(selected);
}

void ProblemsWindow::exclude_selected() {
    const RecordList selected = selection_for_fix();
    if (!selected.empty()) ask_and_exclude(app_, selected);
}

void ask_and_exclude(PhotoSorterApp& app, const RecordList& records) {
    // Excludes only after the user answers yes; the question states how many files are meant.
    if (app.dialogs().ask(QStringLiteral("Ohitetaanko %1 tiedostoa vain tässä ajossa?")
                              .arg(format_number(static_cast<std::int64_t>(records.size())))))
        app.quick_exclude_records(records);
}

}  // namespace arkistomo
