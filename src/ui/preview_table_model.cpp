/*
 * Holds the preview's records as shared pointers and keeps two lists of their positions: order_,
 * every position in the current sort, and rows_, the positions of order_ that pass the filter,
 * which is what the view sees row by row. Each change of sort, filter or records goes through
 * rearrange. It notes where the view's persistent indexes stood by record position, runs the
 * change, and moves those indexes to the rows their records now have. The sort is applied before
 * the filter each time, because rows_ is built from order_. Cell texts, tags and tooltips are
 * worked out from a record only when the view asks for them.
 */
#include "ui/preview_table_model.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QHash>
#include <algorithm>
#include <limits>
#include <numeric>

#include "ui/preview_table.h"

namespace arkistomo {

namespace {

const QColor WARNING_BACKGROUND(0xff, 0xf8, 0xdf);
const QColor DANGER_BACKGROUND(0xfd, 0xe7, 0xe7);

std::vector<int> scan_order(std::size_t count) {
    std::vector<int> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

// A missing date gets the smallest key, so such records come first in ascending order and last in
// descending order.
qlonglong date_key(const MediaRecord& record) {
    return record.capture_date ? record.capture_date->epoch_us()
                               : std::numeric_limits<qlonglong>::min();
}

/// Each record's rank among the column's texts in reading order. The
/// collator makes one key per distinct text instead of comparing texts at
/// every step, which is what keeps sorting 100 000 paths short; texts that
/// read alike share a rank, so their records keep scan order.
std::vector<qlonglong> text_ranks(const RecordList& records, int column) {
    // Texts are numbered in order of first appearance, so one collator key is made per distinct
    // text; text_of maps each record to that number.
    QHash<QString, int> distinct_index;
    QStringList distinct;
    std::vector<int> text_of(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString text = preview_cell_text(*records[i], column);
        auto found = distinct_index.constFind(text);
        if (found == distinct_index.constEnd()) {
            found = distinct_index.insert(text, static_cast<int>(distinct.size()));
            distinct << text;
        }
        text_of[i] = *found;
    }
    QCollator collator;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (const QString& text : distinct) keys.push_back(collator.sortKey(text));
    std::vector<int> by_text = scan_order(keys.size());
    std::sort(by_text.begin(), by_text.end(),
              [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    // Equal keys share the rank of the first of their run, so ranks can skip numbers. With scan
    // texts b, a, b: distinct is b, a; by_text is 1, 0; and the ranks come out 1, 0, 1.
    std::vector<qlonglong> rank_of_text(keys.size());
    for (std::size_t r = 0; r < by_text.size(); ++r) {
        const bool same_as_previous = r > 0 && keys[by_text[r]].compare(keys[by_text[r - 1]]) == 0;
        rank_of_text[by_text[r]] = same_as_previous ? rank_of_text[by_text[r - 1]] : qlonglong(r);
    }
    std::vector<qlonglong> ranks(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) ranks[i] = rank_of_text[text_of[i]];
    return ranks;
}

std::vector<qlonglong> sort_keys(const RecordList& records, int column) {
    // Only the date column sorts by time; every other column sorts by collated text rank.
    if (column != PREVIEW_DATE_COLUMN) return text_ranks(records, column);
    std::vector<qlonglong> keys;
    keys.reserve(records.size());
    for (const RecordPtr& record : records) keys.push_back(date_key(*record));
    return keys;
}

/// The name of a file without its folders, whichever separator the path uses.
QStringView file_name_of(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent, so mid(0) keeps the whole path; for
    // a/b\c.jpg the larger index is the backslash's and the result is c.jpg.
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return QStringView(path).mid(slash + 1);
}

}  // namespace

PreviewTableModel::PreviewTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PreviewTableModel::show_records(const RecordList& records) {
    // A reset rather than a rearrange: the view drops its selection and current row. The sort goes
    // back to scan order, while the filter fields are left as they are.
    beginResetModel();
    records_ = records;
    sort_column_ = -1;
    sort_order_ = Qt::AscendingOrder;
    apply_sort();
    apply_filter();
    endResetModel();
}

void PreviewTableModel::refresh_records(const RecordList& records) {
    // The old pointers, which the remap uses to find the record behind each old position.
    const RecordList before = records_;
    // A correction may move records in or out of the list, so a selected
    // row follows its record, not its old position.
    rearrange(
        [&] {
            records_ = records;
            apply_sort();
            apply_filter();
        },
        [&](const std::vector<int>& old_positions) {
            QHash<const MediaRecord*, int> position_of;
            // Walking backwards lets the lowest position win if a pointer appears more than once,
            // since insert replaces the earlier entry.
            for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i)
                position_of.insert(records_[i].get(), i);
            std::vector<int> positions;
            positions.reserve(old_positions.size());
            for (int old : old_positions)
                positions.push_back(old >= 0 && old < static_cast<int>(before.size())
                                        ? position_of.value(before[old].get(), -1)
                                        : -1);
            return positions;
        });
}

void PreviewTableModel::sort(int column, Qt::SortOrder order) {
    rearrange([&] {
        // An out-of-range column falls back to scan order, and sorted_column then reports -1.
        sort_column_ = column >= 0 && column < PREVIEW_COLUMN_COUNT ? column : -1;
        sort_order_ = order;
        apply_sort();
        apply_filter();
    });
}

void PreviewTableModel::set_filter(const QString& text, bool issues_only) {
    const QString trimmed = text.trimmed();
    // Nothing is rebuilt when the trimmed text and the toggle are unchanged, so adding spaces at
    // either end costs nothing.
    if (trimmed == filter_text_ && issues_only == issues_only_) return;
    // Typing one more letter, or turning the toggle on, only narrows: the
    // rows shown are all that need a look, which keeps typing quick in a
    // large library.
    const bool narrower =
        trimmed.contains(filter_text_, Qt::CaseInsensitive) && (issues_only || !issues_only_);
    // Containing the old text is enough, not only starting with it: any record matching ab also
    // matches b. An empty old text is contained in every text, so the first letter typed narrows
    // too. Turning the toggle off never narrows, and then rows_ is rebuilt from order_.
    rearrange([&] {
        filter_text_ = trimmed;
        filter_matcher_.setPattern(trimmed);
        issues_only_ = issues_only;
        if (narrower)
            narrow_rows();
        else
            apply_filter();
    });
}

int PreviewTableModel::position_at(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : -1;
}

bool PreviewTableModel::passes_filter(const MediaRecord& record) const {
    // An excluded record counts as having something in the issues column, because issues_cell_text
    // adds the excluded note.
    if (issues_only_ && record.issues.isEmpty() && !record.excluded_from_run) return false;
    if (filter_text_.isEmpty()) return true;
    // Only the file name of the source is searched, not its folders; the matcher ignores case
    // because of how it was built.
    return filter_matcher_.indexIn(file_name_of(record.source)) >= 0 ||
           filter_matcher_.indexIn(record.relative_target) >= 0 ||
           filter_matcher_.indexIn(issues_cell_text(record)) >= 0;
}

void PreviewTableModel::apply_filter() {
    rows_.clear();
    // With no filter, rows_ is a copy of order_ and no record is tested.
    if (filter_text_.isEmpty() && !issues_only_) {
        rows_ = order_;
        return;
    }
    for (int position : order_)
        if (passes_filter(*records_[position])) rows_.push_back(position);
}

void PreviewTableModel::narrow_rows() {
    // The remaining rows keep their order, which is still the sort order.
    std::erase_if(rows_, [&](int position) { return !passes_filter(*records_[position]); });
}

void PreviewTableModel::apply_sort() {
    // Each sort starts from scan order. stable_sort then keeps scan order among equal keys in both
    // directions, because descending swaps the compared arguments instead of reversing the result.
    order_ = scan_order(records_.size());
    if (sort_column_ < 0) return;
    const std::vector<qlonglong> keys = sort_keys(records_, sort_column_);
    if (sort_order_ == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int a, int b) { return keys[a] < keys[b]; });
    else
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int a, int b) { return keys[b] < keys[a]; });
}

void PreviewTableModel::rearrange(const std::function<void()>& change, const PositionMap& remap) {
    emit layoutAboutToBeChanged();
    // The view's selection and current row are persistent indexes; they are
    // carried over by record position, so they stay on their records.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> positions;
    positions.reserve(before.size());
    // Positions are read before change runs, while rows_ still describes what the view shows.
    for (const QModelIndex& index : before) positions.push_back(position_at(index.row()));
    change();
    // Without a remap the positions are taken as unchanged, which holds for sort and filter
    // changes because records_ stays the same list.
    if (remap && !positions.empty()) positions = remap(positions);
    std::vector<int> row_of(records_.size(), -1);
    // row_of inverts rows_; a record that is filtered out keeps -1, so its indexes become invalid
    // and drop out of the selection.
    for (std::size_t row = 0; row < rows_.size(); ++row) row_of[rows_[row]] = static_cast<int>(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int position = positions[i];
        const bool shown =
            position >= 0 && position < static_cast<int>(row_of.size()) && row_of[position] >= 0;
        after << (shown ? index(row_of[position], before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
    // Corrected records show their new texts in rows that did not move.
    if (remap && !rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, PREVIEW_COLUMN_COUNT - 1));
}

int PreviewTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PreviewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : PREVIEW_COLUMN_COUNT;
}

QVariant PreviewTableModel::data(const QModelIndex& index, int role) const {
    const int position = position_at(index.row());
    // Invalid indexes and rows past the end give no data.
    if (!index.isValid() || position < 0) return QVariant();
    const MediaRecord& record = *records_[position];
    switch (role) {
        // A cell cut to its column keeps its whole text one hover away.
        case Qt::DisplayRole:
        // The tooltip repeats the cell text.
        case Qt::ToolTipRole:
            return preview_cell_text(record, index.column());
        case Qt::BackgroundRole: {
            const QString tag = record_tag(record);
            if (tag.isEmpty()) return QVariant();
            // Rows without a tag keep the view's own background.
            return QBrush(tag == TAG_DANGER ? DANGER_BACKGROUND : WARNING_BACKGROUND);
        }
        case ROW_ID_ROLE:
            // The position as decimal text; selected_row_ids parses it back to an int.
            return QString::number(position);
        case ROW_TAG_ROLE:
            return record_tag(record);
        default:
            return QVariant();
    }
}

QVariant PreviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only column headings are given, so rows show no numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    return preview_column_heading(section);
}

}  // namespace arkistomo
