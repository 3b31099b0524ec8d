/*
 * Shows the groups of byte-identical files from a duplicate search as a two-level tree and lets
 * the user leave the extra copies of chosen groups out of the current run. Each group row stores
 * its index in groups_ under GROUP_ROLE, with its file rows beneath it. The exclude button maps
 * the selection back to group indices, then passes opened_for_ to refuse_correction before
 * anything changes. It then collects all but the first matching preview record of each chosen
 * group and hands them to ask_and_exclude.
 */
#include "ui/duplicate_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/formatting.h"
#include "tools/tool_texts.h"
#include "ui/main_window.h"
#include "ui/problems_window.h"
#include "ui/tool_window.h"
#include "ui/widget_factory.h"

namespace arkistomo {

namespace {

/// Item data role of a group row: the group's position in the result.
constexpr int GROUP_ROLE = Qt::UserRole;

}  // namespace

DuplicateWindow::DuplicateWindow(PhotoSorterApp& app, const DuplicateResult& result,
                                 QWidget* parent)
    : QDialog(parent), app_(app), opened_for_(app.scan_result()), groups_(result.groups) {
    prepare_tool_window(this, QStringLiteral("Täysin identtiset kaksoiskappaleet"), 1140, 630,
                        "duplicate_window");
    auto* column = new QVBoxLayout(this);
    column->addWidget(make_label(duplicate_found_line(result), nullptr, "duplicate_found_label"));
    if (result.report_path) {
        QLabel* report = make_wrapping_label(QStringLiteral("Raportti: %1").arg(*result.report_path),
                                             nullptr, "duplicate_report_label");
        report->setStyleSheet(QStringLiteral("color: #555555;"));
        report->setMaximumWidth(1080);
        column->addWidget(report);
    }
    tree_ = make_result_tree({QStringLiteral("Ryhmä / tiedosto"), QStringLiteral("Polku"),
                              QStringLiteral("Koko"), QStringLiteral("SHA-256")},
                             {180, 620, 110, 200}, "duplicate_tree", false);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const DuplicateGroup& group = groups_[g];
        const QString size = format_bytes(group.size_bytes);
        // The group row shows the one-based group number and its file count, so index 0 with three
        // paths is titled as group 1 of 3 files, plus the shared size and only the first 16 digest
        // characters; file rows show the full digest.
        auto* top = new QTreeWidgetItem(
            tree_,
            {duplicate_group_title(static_cast<int>(g) + 1, static_cast<int>(group.paths.size())),
             QString(), size, group.digest.left(16) + QStringLiteral("…")});
        // Only group rows carry this role; a selected file row is resolved to its parent before
        // the role is read.
        top->setData(0, GROUP_ROLE, static_cast<int>(g));
        for (const QString& path : group.paths)
            new QTreeWidgetItem(top, {QFileInfo(path).fileName(), path, size, group.digest});
    }
    expand_groups_if_few(tree_);
    column->addWidget(tree_, 1);

    auto* buttons = new QHBoxLayout;
    exclude_ = make_button(QStringLiteral("Ohita valittujen ryhmien kopiot tällä kertaa"),
                           "exclude_copies_button");
    exclude_->setToolTip(
        QStringLiteral("Kustakin valitusta ryhmästä järjestetään vain "
                       "esikatselussa ensimmäisenä oleva tiedosto."));
    connect(exclude_, &QPushButton::clicked, this, &DuplicateWindow::exclude_copies_of_selected);
    buttons->addWidget(exclude_);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

RecordList DuplicateWindow::copies_in(const DuplicateGroup& group) const {
    // Group paths are matched against record sources converted to native separators, so a source
    // stored with forward slashes still matches.
    const QSet<QString> paths(group.paths.begin(), group.paths.end());
    RecordList members;
    // Dated records are searched before those skipped for a missing date, and that order decides
    // which member counts as the first one kept.
    for (const RecordList* list : {&app_.records(), &app_.skipped_missing_date()})
        for (const RecordPtr& record : *list)
            if (paths.contains(QDir::toNativeSeparators(record->source))) members.push_back(record);
    // Dropping the first match keeps one file of the group in the run; a group with one or no
    // matching record yields nothing.
    if (!members.empty()) members.erase(members.begin());
    return members;
}

void DuplicateWindow::exclude_copies_of_selected() {
    QSet<int> chosen;
    for (QTreeWidgetItem* item : tree_->selectedItems()) {
        // Several rows of one group add its index only once, because the set ignores duplicates.
        QTreeWidgetItem* top = item->parent() ? item->parent() : item;
        chosen.insert(top->data(0, GROUP_ROLE).toInt());
    }
    if (chosen.isEmpty()) {
        app_.dialogs().information(QStringLiteral("Valitse ensin ryhmiä."));
        return;
    }
    if (app_.refuse_correction(opened_for_)) return;
    RecordList copies;
    // Groups are walked in display order, so the copies follow group order whatever the selection
    // order was.
    for (std::size_t g = 0; g < groups_.size(); ++g)
        if (chosen.contains(static_cast<int>(g)))
            for (RecordPtr& record : copies_in(groups_[g])) copies.push_back(std::move(record));
    if (!copies.empty()) ask_and_exclude(app_, copies);
}

}  // namespace arkistomo
