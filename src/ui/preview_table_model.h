#pragma once
// The preview's rows: one for every record of the preview, however many,
// made only when the view asks for a cell. Sorting and the filter change an
// order of record positions, never the records, so a row id is always the
// record's position in the preview list. Only for the user-interface thread.

#include <QAbstractTableModel>
#include <QString>
#include <QStringMatcher>
#include <functional>
#include <vector>

#include "catalogue/media_record.h"

namespace arkistomo {

class PreviewTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit PreviewTableModel(QObject* parent = nullptr);

    /// A new preview: a row for each record in scan order, unsorted, and
    /// nothing selected. The filter in force stays in force.
    void show_records(const RecordList& records);

    /// The same preview after corrections changed its records or moved some
    /// in or out: the sort and the filter are applied again, and selected
    /// records stay selected wherever they still have a row.
    void refresh_records(const RecordList& records);

    /// Orders every record by a column: dates as dates (records without one
    /// first), other columns by their text as people read it; equal rows
    /// keep scan order both ways. Selection follows the records.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// The column last sorted by, -1 while the rows are in scan order.
    int sorted_column() const { return sort_column_; }
    Qt::SortOrder sorted_order() const { return sort_order_; }

    /// Shows only the records whose file name, target folder or issues
    /// contain `text` (any case), and with `issues_only` only those with
    /// something in the issues column. Empty text and no toggle show all.
    void set_filter(const QString& text, bool issues_only);

    /// The record position shown in `row`, -1 for no such row.
    int position_at(int row) const;
    /// How many records the preview holds, shown or not.
    int record_count() const { return static_cast<int>(records_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    /// Old record positions to new ones, -1 for a record that is gone.
    using PositionMap = std::function<std::vector<int>(const std::vector<int>&)>;

    bool passes_filter(const MediaRecord& record) const;
    void apply_filter();
    void narrow_rows();
    void apply_sort();
    void rearrange(const std::function<void()>& change, const PositionMap& remap = {});

    RecordList records_;      // the window's record pointers, not copies
    std::vector<int> order_;  // every position, in sort order
    std::vector<int> rows_;   // the positions of order_ that pass the filter
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    QString filter_text_;
    QStringMatcher filter_matcher_{QString(), Qt::CaseInsensitive};
    bool issues_only_ = false;
};

}  // namespace arkistomo
