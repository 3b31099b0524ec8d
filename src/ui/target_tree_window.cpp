/*
 * Builds a standalone window that shows, as a tree with file counts and sizes, how folder totals
 * fall into the destination structure. Each entry's key is a list of folder names; its row is hung
 * under the row whose key is the same list without its last name, looked up in a map of the rows
 * made so far. The top two levels open expanded, and the window frees itself when closed.
 */
#include "ui/target_tree_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "catalogue/formatting.h"
#include "ui/styles.h"
#include "ui/widget_factory.h"

namespace arkistomo {

TargetTreeWindow::TargetTreeWindow(const std::vector<TargetFolderTotals>& folders, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("target_tree_window"));
    setWindowTitle(QStringLiteral("Kohderakenteen esikatselu"));
    // Closing, also through the close button, deletes the window, so a pointer kept elsewhere must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 640);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    QLabel* heading =
        make_label(QStringLiteral("Näin esikatselun tiedostot jakautuvat kohdekansioihin"), nullptr,
                   "target_tree_heading");
    // A fixed family and size for the heading only; the labels below keep the application font.
    QFont font(QStringLiteral("Segoe UI"), 12);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addWidget(make_label(QStringLiteral("Luvut kertovat tiedostojen määrän ja arvioidun "
                                                "koon. Kansioita ei luoda vielä."),
                                 role::MUTED, "target_tree_hint"));

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("target_tree"));
    tree_->setHeaderLabels({QStringLiteral("Kohderakenne"), QStringLiteral("Tiedostot"),
                            QStringLiteral("Koko")});
    tree_->setColumnWidth(0, 520);
    tree_->setColumnWidth(1, 110);
    tree_->setColumnWidth(2, 130);
    tree_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    tree_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Parents come before their children, so each row's parent exists.
    std::map<QStringList, QTreeWidgetItem*> rows;
    for (const TargetFolderTotals& folder : folders) {
        // For the key ["2023", "05"] the parent key is ["2023"]; a one-name key gives an empty
        // list, which no row has, so that folder becomes a top-level row.
        const QStringList parent_key = folder.key.mid(0, folder.key.size() - 1);
        const auto parent_row = rows.find(parent_key);
        auto* row = parent_row == rows.end() ? new QTreeWidgetItem(tree_)
                                             : new QTreeWidgetItem(parent_row->second);
        row->setText(0, folder.key.last());
        row->setText(1, format_number(folder.files));
        row->setText(2, format_bytes(folder.bytes));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Keys of one or two names open expanded, so ["2023", "05"] is open while ["2023", "05",
        // "Kamera"] stays collapsed until clicked.
        row->setExpanded(folder.key.size() <= 2);
        // emplace keeps the first row when a key repeats, so a repeated folder gets a second row
        // but its children attach to the first.
        rows.emplace(folder.key, row);
    }
    layout->addWidget(tree_, 1);

    close_ = make_button(QStringLiteral("Sulje"), "target_tree_close_button");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

}  // namespace arkistomo
