/*
 * Helpers that read and choose table rows through the view's own model, by the row's position as
 * shown rather than by the record behind it. cell and row_ids both go through row_data.
 * click_heading sends a synthetic mouse press and release to the header viewport, so the header
 * handles the click as it would a real one.
 */
#include "preview_rows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTreeView>

#include "ui/preview_table.h"

namespace arkistomo::test {

int row_count(const QAbstractItemView* table) { return table->model()->rowCount(); }

QString cell(const QAbstractItemView* table, int row, int column) {
    return row_data(table, row, Qt::DisplayRole, column).toString();
}

// A row or column out of range gives an invalid index, so the result is an empty QVariant rather
// than an error.
QVariant row_data(const QAbstractItemView* table, int row, int role, int column) {
    return table->model()->index(row, column).data(role);
}

void select_row(QAbstractItemView* table, int row) {
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void click_row(QAbstractItemView* table, int row) {
    table->setCurrentIndex(table->model()->index(row, 0));
}

void click_heading(QTreeView* table, int column) {
    QHeaderView* header = table->header();
    // Aims at the section's centre in header viewport coordinates: for example, a section at 100
    // with width 80 in a 24 px header gives (140, 12).
    const QPointF at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2.0,
                     header->height() / 2.0);
    const QPointF global = header->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    // The release carries NoButton because no button is still held once it is let go.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &release);
}

QStringList row_ids(const QAbstractItemView* table) {
    QStringList ids;
    // ROW_ID_ROLE is read from column 0, the default of row_data.
    for (int row = 0; row < row_count(table); ++row)
        ids << row_data(table, row, ROW_ID_ROLE).toString();
    return ids;
}

}  // namespace arkistomo::test
