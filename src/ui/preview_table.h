#pragma once
// The preview table: one row per planned file for every record of the
// preview, coloured by how much attention the row needs, sortable by any
// column and narrowed by a filter, and the details text of a selected
// record. Only for the user-interface thread.

#include <QString>
#include <QStringList>
#include <vector>

#include "catalogue/media_record.h"

class QAbstractItemView;
class QTreeView;

namespace arkistomo {

inline const QString TAG_DANGER = QStringLiteral("danger");
inline const QString TAG_WARNING = QStringLiteral("warning");

/// Item data roles of a row: its record position as decimal text, its tag.
inline constexpr int ROW_ID_ROLE = 0x0100;   // Qt::UserRole
inline constexpr int ROW_TAG_ROLE = 0x0101;  // Qt::UserRole + 1

inline constexpr int PREVIEW_COLUMN_COUNT = 7;
/// The column of capture dates, which sort as dates, not as their text.
inline constexpr int PREVIEW_DATE_COLUMN = 2;

/// Shown in the issues cell of a record that the run will leave out.
inline const QString EXCLUDED_NOTE = QStringLiteral("Ohitetaan tällä kertaa");

/// "danger" for an unreadable image, a suspicious or missing date or an
/// orphan sidecar; "warning" for an excluded record or any other issue;
/// "" otherwise.
QString record_tag(const MediaRecord& record);

/// The issues joined by "; ", followed by the excluded note when the record
/// is left out of the run.
QString issues_cell_text(const MediaRecord& record);

/// The text of one cell of a record's row; "" for a column that does not exist.
QString preview_cell_text(const MediaRecord& record, int column);

/// The seven cells of a record's row.
QStringList preview_row_values(const MediaRecord& record);

/// The heading of a column; "" for a column that does not exist.
QString preview_column_heading(int column);

/// Gives the table its model (a PreviewTableModel) and sets up the seven
/// columns, their headings and widths, and multiple selection.
void configure_preview_table(QTreeView* table);

/// Shows a new preview: a row for every record, in scan order, unsorted;
/// row ids are the positions in `records`. The filter in force stays.
void fill_preview_table(QTreeView* table, const RecordList& records);

/// Shows the records again after corrections, keeping the sort, the filter
/// and the selected records.
void refresh_preview_table(QTreeView* table, const RecordList& records);

/// Orders every record by a column, dates as dates and records without one
/// first, ties in scan order. Row ids stay the positions in the records,
/// so selections, corrections and runs are unaffected.
void sort_preview_table(QTreeView* table, int column, Qt::SortOrder order);

/// A click on a heading sorts by that column, ascending; a click on the
/// heading sorted by reverses the order.
void bind_preview_sorting(QTreeView* table);

/// Narrows the rows to the records that match `text` in their file name,
/// target folder or issues, and with `issues_only` to those with issues.
void filter_preview_table(QTreeView* table, const QString& text, bool issues_only);

/// Row ids of the selected rows in table order; ids that are not numbers are skipped.
std::vector<int> selected_row_ids(const QAbstractItemView* table);

/// The details of one record, one fact per line.
QString record_details_text(const MediaRecord& record);

}  // namespace arkistomo
