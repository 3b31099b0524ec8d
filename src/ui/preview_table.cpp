#include "ui/preview_table.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>
#include <array>

#include "catalogue/formatting.h"
#include "ui/column_fitting.h"
#include "ui/preview_table_model.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

struct Column {
    const char* heading;
    int width;
};

const std::array<Column, PREVIEW_COLUMN_COUNT> COLUMNS = {{{"Alkuperäinen tiedosto", 300},
                                                           {"Tyyppi", 65},
                                                           {"Päivämäärä", 135},
                                                           {"Päivämäärän lähde", 170},
                                                           {"Laite", 160},
                                                           {"Kohdekansio", 210},
                                                           {"Huomiot", 230}}};

bool has_danger_issue(const MediaRecord& record) {
    for (const QString* issue :
         {&ISSUE_UNREADABLE_IMAGE, &ISSUE_DAMAGED_IMAGE, &ISSUE_SUSPICIOUS_DATE,
          &ISSUE_MISSING_DATE, &ISSUE_SIDECAR_ORPHAN})
        if (record.has_issue(*issue)) return true;
    return false;
}

/// A date as the date column shows it, in digits of equal width.
const QString WIDEST_DATE = QStringLiteral("00.00.0000 00:00");

PreviewTableModel* model_of(const QTreeView* table) {
    return qobject_cast<PreviewTableModel*>(table->model());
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

QString preview_cell_text(const MediaRecord& record, int column) {
    switch (column) {
        case 0:
            return record.source;
        case 1:
            return record.media_type;
        case PREVIEW_DATE_COLUMN:
            return format_record_date(record);
        case 3:
            return record.date_source;
        case 4:
            return record.device_name;
        case 5:
            return record.relative_target;
        case 6:
            return issues_cell_text(record);
        default:
            return QString();
    }
}

QStringList preview_row_values(const MediaRecord& record) {
    QStringList values;
    for (int column = 0; column < PREVIEW_COLUMN_COUNT; ++column)
        values << preview_cell_text(record, column);
    return values;
}

QString preview_column_heading(int column) {
    if (column < 0 || column >= PREVIEW_COLUMN_COUNT) return QString();
    return QString::fromUtf8(COLUMNS[column].heading);
}

void configure_preview_table(QTreeView* table) {
    // The view makes rows only for what is in sight, so every record of a
    // large library has its row without the window filling up.
    table->setModel(new PreviewTableModel(table));
    std::vector<int> widths;
    for (int i = 0; i < PREVIEW_COLUMN_COUNT; ++i) {
        table->setColumnWidth(i, COLUMNS[i].width);
        widths.push_back(COLUMNS[i].width);
    }
    // What a row is about is seen without scrolling sideways: the last
    // column ("Huomiot") takes the width that is left, and a table narrower
    // than the columns' widths shrinks them all alike (the usual window is).
    table->header()->setStretchLastSection(true);
    // A date cut in the middle loses its year: the date column keeps room
    // for a whole one.
    QStringList whole_texts(PREVIEW_COLUMN_COUNT);
    whole_texts[PREVIEW_DATE_COLUMN] = WIDEST_DATE;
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
    // Headings sort on request (bind_preview_sorting), so a new preview
    // shows in scan order.
    QHeaderView* header = table->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
}

void fill_preview_table(QTreeView* table, const RecordList& records) {
    table->header()->setSortIndicatorShown(false);  // a new preview shows in scan order
    model_of(table)->show_records(records);
}

void refresh_preview_table(QTreeView* table, const RecordList& records) {
    model_of(table)->refresh_records(records);
}

void sort_preview_table(QTreeView* table, int column, Qt::SortOrder order) {
    table->header()->setSortIndicator(column, order);
    table->header()->setSortIndicatorShown(true);
    model_of(table)->sort(column, order);
    table->scrollToTop();
}

void bind_preview_sorting(QTreeView* table) {
    // The header turns its indicator round by itself before it tells of the
    // click, so the order comes from what the model was last sorted by.
    QObject::connect(table->header(), &QHeaderView::sectionClicked, table, [table](int column) {
        const PreviewTableModel* model = model_of(table);
        const bool again = model->sorted_column() == column;
        sort_preview_table(table, column,
                           again && model->sorted_order() == Qt::AscendingOrder
                               ? Qt::DescendingOrder
                               : Qt::AscendingOrder);
    });
}

void filter_preview_table(QTreeView* table, const QString& text, bool issues_only) {
    model_of(table)->set_filter(text, issues_only);
    table->scrollToTop();
}

std::vector<int> selected_row_ids(const QAbstractItemView* table) {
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
