#pragma once
// The preview table: one row per planned file for the first PREVIEW_LIMIT
// records, coloured by how much attention the row needs, and the details
// text of a selected record. Only for the user-interface thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "catalogue/media_record.h"

class QTreeWidget;

namespace arkistomo {

inline const QString TAG_DANGER = QStringLiteral("danger");
inline const QString TAG_WARNING = QStringLiteral("warning");

/// Item data roles of a row: its record position as decimal text, its tag.
inline constexpr int ROW_ID_ROLE = 0x0100;   // Qt::UserRole
inline constexpr int ROW_TAG_ROLE = 0x0101;  // Qt::UserRole + 1
/// What a column sorts by when its text would sort wrongly (dates).
inline constexpr int SORT_KEY_ROLE = 0x0102;

/// Shown in the issues cell of a record that the run will leave out.
inline const QString EXCLUDED_NOTE = QStringLiteral("Ohitetaan tällä kertaa");

/// "danger" for an unreadable image, a suspicious or missing date or an
/// orphan sidecar; "warning" for an excluded record or any other issue;
/// "" otherwise.
QString record_tag(const MediaRecord& record);

/// The issues joined by "; ", followed by the excluded note when the record
/// is left out of the run.
QString issues_cell_text(const MediaRecord& record);

/// The seven cells of a record's row.
QStringList preview_row_values(const MediaRecord& record);

/// Sets up the seven columns, their headings and widths, and multiple selection.
void configure_preview_table(QTreeWidget* table);

/// Replaces every row with the first PREVIEW_LIMIT records; row ids are the
/// positions in `records`.
void fill_preview_table(QTreeWidget* table, const RecordList& records);

/// Orders every record (not only those with a row) by a column, dates as
/// dates and records without one first, ties in scan order, and shows the
/// first PREVIEW_LIMIT of that order. Row ids stay the positions in
/// `records`, so selections, corrections and runs are unaffected.
void sort_preview_table(QTreeWidget* table, const RecordList& records, int column,
                        Qt::SortOrder order);

/// A click on a heading sorts by that column, ascending; a click on the
/// heading sorted by reverses the order. `records` gives the preview's
/// records at the moment of the click.
void bind_preview_sorting(QTreeWidget* table, std::function<const RecordList&()> records);

/// Row ids of the selected rows in table order; ids that are not numbers are skipped.
std::vector<int> selected_row_ids(const QTreeWidget* table);

/// The details of one record, one fact per line.
QString record_details_text(const MediaRecord& record);

}  // namespace arkistomo
