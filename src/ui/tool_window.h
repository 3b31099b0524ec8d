#pragma once
// What the result windows of the analysis tools share: a top-level window
// that is not modal and goes away when closed, and a tree or table of
// findings with fixed column widths.

#include <QDialog>
#include <QStringList>
#include <vector>

class QTreeWidget;

namespace arkistomo {

/// Makes the dialog a non-modal window of the given size that deletes
/// itself when closed; `name` is its object name.
void prepare_tool_window(QDialog* window, const QString& title, int width, int height,
                         const char* name);

/// A tree with the headings and widths and a vertical scroll bar, rows
/// selectable one or several at a time. `flat` shows it as a plain table.
QTreeWidget* make_result_tree(const QStringList& headings, const std::vector<int>& widths,
                              const char* name, bool flat);

/// Up to this many groups a result tree opens with every group expanded, so
/// that the files can be seen at once; more would make a long list that is
/// easier to walk group by group.
inline constexpr int EXPANDED_GROUPS_LIMIT = 50;

/// Expands every top-level row of the tree when there are at most
/// EXPANDED_GROUPS_LIMIT of them, else collapses them all.
void expand_groups_if_few(QTreeWidget* tree);

}  // namespace arkistomo
