#include "ui/preview_table.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "catalogue/formatting.h"
#include "catalogue/image_integrity.h"
#include "ui/column_fitting.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

struct Column {
    const char* heading;
    int width;
};

const std::array<Column, 7> COLUMNS = {{{"Alkuperäinen tiedosto", 300},
                                        {"Tyyppi", 65},
                                        {"Päivämäärä", 135},
                                        {"Päivämäärän lähde", 170},
                                        {"Laite", 160},
                                        {"Kohdekansio", 210},
                                        {"Huomiot", 230}}};

const QColor WARNING_BACKGROUND(0xff, 0xf8, 0xdf);
const QColor DANGER_BACKGROUND(0xfd, 0xe7, 0xe7);

bool has_danger_issue(const MediaRecord& record) {
    for (const QString* issue :
         {&ISSUE_UNREADABLE_IMAGE, &ISSUE_DAMAGED_IMAGE, &ISSUE_SUSPICIOUS_DATE,
          &ISSUE_MISSING_DATE, &ISSUE_SIDECAR_ORPHAN})
        if (record.has_issue(*issue)) return true;
    return false;
}

constexpr int DATE_COLUMN = 2;
/// A date as the date column shows it, in digits of equal width.
const QString WIDEST_DATE = QStringLiteral("00.00.0000 00:00");

qlonglong date_key(const MediaRecord& record) {
    return record.capture_date ? record.capture_date->epoch_us()
                               : std::numeric_limits<qlonglong>::min();
}

/// Record positions ordered by the column: dates as dates (records without
/// one first), other columns by their text as people read it.
std::vector<int> sorted_positions(const RecordList& records, int column, Qt::SortOrder order) {
    std::vector<int> positions(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) positions[i] = static_cast<int>(i);
    std::vector<qlonglong> dates;
    QStringList texts;
    for (const RecordPtr& record : records) {
        if (column == DATE_COLUMN)
            dates.push_back(date_key(*record));
        else
            texts << preview_row_values(*record).value(column);
    }
    auto ascending = [&](int a, int b) {
        if (column == DATE_COLUMN) return dates[a] < dates[b];
        return QString::localeAwareCompare(texts[a], texts[b]) < 0;
    };
    // Stable both ways: equal rows keep the scan's order.
    if (order == Qt::AscendingOrder)
        std::stable_sort(positions.begin(), positions.end(), ascending);
    else
        std::stable_sort(positions.begin(), positions.end(),
                         [&](int a, int b) { return ascending(b, a); });
    return positions;
}

QTreeWidgetItem* make_row(const MediaRecord& record, int row_id) {
    const QStringList values = preview_row_values(record);
    auto* item = new QTreeWidgetItem(values);
    item->setData(DATE_COLUMN, SORT_KEY_ROLE, QVariant::fromValue<qlonglong>(date_key(record)));
    // A cell cut to its column keeps its whole text one hover away.
    for (int column = 0; column < values.size(); ++column) item->setToolTip(column, values[column]);
    item->setData(0, ROW_ID_ROLE, QString::number(row_id));
    const QString tag = record_tag(record);
    item->setData(0, ROW_TAG_ROLE, tag);
    if (!tag.isEmpty()) {
        const QBrush brush(tag == TAG_DANGER ? DANGER_BACKGROUND : WARNING_BACKGROUND);
        for (int column = 0; column < item->columnCount(); ++column)
            item->setBackground(column, brush);
    }
    return item;
}

}  // namespace

QString record_tag(const MediaRecord& record) {
    if (has_danger_issue(record)) return TAG_DANGER;
    if (record.excluded_from_run || !record.issues.isEmpty()) return TAG_WARNING;
    return QString();
}

QString issues_cell_text(const MediaRecord& record) {
    QStringList parts = record.issues;
    if (record.excluded_from_run) parts << EXCLUDED_NOTE;
    return parts.join(QStringLiteral("; "));
}

QStringList preview_row_values(const MediaRecord& record) {
    return {record.source,           record.media_type,  format_record_date(record),
            record.date_source,      record.device_name, record.relative_target,
            issues_cell_text(record)};
}

void configure_preview_table(QTreeWidget* table) {
    QStringList headings;
    for (const Column& column : COLUMNS) headings << QString::fromUtf8(column.heading);
    table->setColumnCount(static_cast<int>(COLUMNS.size()));
    table->setHeaderLabels(headings);
    std::vector<int> widths;
    for (int i = 0; i < static_cast<int>(COLUMNS.size()); ++i) {
        table->setColumnWidth(i, COLUMNS[i].width);
        widths.push_back(COLUMNS[i].width);
    }
    // What a row is about is seen without scrolling sideways: the last
    // column ("Huomiot") takes the width that is left, and a table narrower
    // than the columns' widths shrinks them all alike (the usual window is).
    table->header()->setStretchLastSection(true);
    // A date cut in the middle loses its year: the date column keeps room
    // for a whole one.
    QStringList whole_texts(static_cast<int>(COLUMNS.size()));
    whole_texts[DATE_COLUMN] = WIDEST_DATE;
    fit_columns_to_view(table, widths, whole_texts);
    table->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    table->setUniformRowHeights(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sideways scrolling is needed only when the user widens a column or
    // even the headings do not fit; otherwise the bar would take a row.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Cut in the middle: a path keeps its file name in view.
    table->setTextElideMode(Qt::ElideMiddle);
    // Headings sort on request (bind_preview_sorting), never as rows are
    // added, so a new preview shows in scan order.
    QHeaderView* header = table->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
}

namespace {

void show_rows(QTreeWidget* table, const RecordList& records, const std::vector<int>& positions) {
    const int count = static_cast<int>(std::min<std::size_t>(positions.size(), PREVIEW_LIMIT));
    QList<QTreeWidgetItem*> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) rows.append(make_row(*records[positions[i]], positions[i]));
    table->setUpdatesEnabled(false);
    table->clear();
    table->addTopLevelItems(rows);
    table->setUpdatesEnabled(true);
}

}  // namespace

void fill_preview_table(QTreeWidget* table, const RecordList& records) {
    std::vector<int> positions(std::min<std::size_t>(records.size(), PREVIEW_LIMIT));
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int>(i);
    table->header()->setSortIndicatorShown(false);  // a new preview shows in scan order
    show_rows(table, records, positions);
}

void sort_preview_table(QTreeWidget* table, const RecordList& records, int column,
                        Qt::SortOrder order) {
    const std::vector<int> selected = selected_row_ids(table);
    table->header()->setSortIndicator(column, order);
    table->header()->setSortIndicatorShown(true);
    show_rows(table, records, sorted_positions(records, column, order));
    // The rows chosen before stay chosen where they still have a row.
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = table->topLevelItem(i);
        if (std::find(selected.begin(), selected.end(), item->data(0, ROW_ID_ROLE).toString().toInt()) !=
            selected.end())
            item->setSelected(true);
    }
}

void bind_preview_sorting(QTreeWidget* table, std::function<const RecordList&()> records) {
    // The header turns its indicator round by itself before it tells of the
    // click, so the order last sorted by is kept here; the indicator being
    // shown says whether the rows are sorted at all (a new preview hides it).
    struct Sorted {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    auto sorted = std::make_shared<Sorted>();
    QHeaderView* header = table->header();
    QObject::connect(header, &QHeaderView::sectionClicked, table,
                     [table, header, sorted, records = std::move(records)](int column) {
                         const bool again = header->isSortIndicatorShown() && sorted->column == column;
                         sorted->order = again && sorted->order == Qt::AscendingOrder
                                             ? Qt::DescendingOrder
                                             : Qt::AscendingOrder;
                         sorted->column = column;
                         sort_preview_table(table, records(), column, sorted->order);
                     });
}

std::vector<int> selected_row_ids(const QTreeWidget* table) {
    QModelIndexList rows = table->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<int> ids;
    for (const QModelIndex& index : rows) {
        bool ok = false;
        const int id = index.data(ROW_ID_ROLE).toString().toInt(&ok);
        if (ok) ids.push_back(id);
    }
    return ids;
}

QString record_details_text(const MediaRecord& record) {
    QStringList lines;
    lines << QStringLiteral("%1: %2").arg(record.media_type, QFileInfo(record.source).fileName())
          << QStringLiteral("Päivämäärä: %1").arg(format_record_date(record))
          << QStringLiteral("Lähde: %1").arg(record.date_source)
          << QStringLiteral("Laite: %1 (%2)").arg(record.device_name, record.device_source)
          << QStringLiteral("Koko: %1").arg(format_bytes(record.size_bytes))
          << QStringLiteral("Kohde: %1").arg(record.relative_target);
    if (record.width.value_or(0) != 0 && record.height.value_or(0) != 0)
        lines << QStringLiteral("Mitat: %1 × %2 px").arg(*record.width).arg(*record.height);
    if (!record.issues.isEmpty())
        lines << QStringLiteral("Huomiot: ") + record.issues.join(QStringLiteral("; "));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace arkistomo
