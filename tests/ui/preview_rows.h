#pragma once
// Reading and choosing rows of a table view as the person at the window
// does: by the row shown, whatever record it holds.

#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;
class QTreeView;

namespace arkistomo::test {

int row_count(const QAbstractItemView* table);
QString cell(const QAbstractItemView* table, int row, int column);
QVariant row_data(const QAbstractItemView* table, int row, int role, int column = 0);

/// Adds a row to the selection, as a click with Ctrl held does.
void select_row(QAbstractItemView* table, int row);
/// Makes a row the current and only selected one, as a plain click does.
void click_row(QAbstractItemView* table, int row);

/// Clicks a heading as the user does: the header turns its own indicator
/// round before it tells of the click.
void click_heading(QTreeView* table, int column);

/// The row ids of the rows shown, top to bottom.
QStringList row_ids(const QAbstractItemView* table);

}  // namespace arkistomo::test
