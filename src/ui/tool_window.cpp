/*
 * Sets up the result windows of the analysis tools. make_result_tree returns a tree without a
 * parent, which the caller must add to a layout. expand_groups_if_few acts only on the rows
 * present when it is called, so call it after the tree is filled.
 */
#include "ui/tool_window.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace arkistomo {

void prepare_tool_window(QDialog* window, const QString& title, int width, int height,
                         const char* name) {
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(title);
    window->setModal(false);
    // Qt deletes the dialog once it is closed, so the caller must not use the pointer after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(width, height);
}

QTreeWidget* make_result_tree(const QStringList& headings, const std::vector<int>& widths,
                              const char* name, bool flat) {
    auto* tree = new QTreeWidget;
    tree->setObjectName(QString::fromLatin1(name));
    tree->setColumnCount(static_cast<int>(headings.size()));
    tree->setHeaderLabels(headings);
    tree->setRootIsDecorated(!flat);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->header()->setStretchLastSection(false);
    // Columns beyond the end of `widths` keep their default width.
    for (std::size_t i = 0; i < widths.size(); ++i) tree->setColumnWidth(static_cast<int>(i), widths[i]);
    return tree;
}

void expand_groups_if_few(QTreeWidget* tree) {
    // Exactly EXPANDED_GROUPS_LIMIT groups still expand; one more collapses every group.
    const bool expand = tree->topLevelItemCount() <= EXPANDED_GROUPS_LIMIT;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setExpanded(expand);
}

}  // namespace arkistomo
