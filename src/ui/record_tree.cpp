#include "ui/record_tree.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace arkistomo {

QTreeWidget* make_record_tree(const std::vector<TreeColumn>& columns, const char* name, bool flat) {
    auto* tree = new QTreeWidget;
    tree->setObjectName(QString::fromLatin1(name));
    QStringList headings;
    for (const TreeColumn& column : columns) headings << QString::fromUtf8(column.heading);
    tree->setColumnCount(static_cast<int>(headings.size()));
    tree->setHeaderLabels(headings);
    tree->setRootIsDecorated(!flat);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->header()->setStretchLastSection(false);
    for (std::size_t i = 0; i < columns.size(); ++i)
        tree->setColumnWidth(static_cast<int>(i), columns[i].width);
    return tree;
}

}  // namespace arkistomo
