#include "ui/preview_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

#include "catalogue/formatting.h"
#include "catalogue/image_integrity.h"
#include "preview_rows.h"
#include "ui/preview_table_model.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

// The table once gave rows to this many records only.
constexpr int PREVIEW_LIMIT = 1000;

MediaRecord record_with(const QStringList& issues, bool excluded = false) {
    MediaRecord record;
    record.source = QStringLiteral("/kuvat/IMG_0001.JPG");
    record.media_type = MEDIA_IMAGE;
    record.issues = issues;
    record.excluded_from_run = excluded;
    return record;
}

TEST(RecordTag, FollowsTheIssuesAndTheExcludedFlag) {
    const struct {
        QStringList issues;
        bool excluded;
        QString tag;
    } cases[] = {
        {{}, false, QString()},
        {{ISSUE_UNREADABLE_IMAGE}, false, TAG_DANGER},
        {{ISSUE_DAMAGED_IMAGE}, false, TAG_DANGER},
        {{ISSUE_SUSPICIOUS_DATE}, true, TAG_DANGER},
        {{ISSUE_UNKNOWN_DEVICE, ISSUE_MISSING_DATE}, false, TAG_DANGER},
        {{ISSUE_SIDECAR_ORPHAN}, false, TAG_DANGER},
        {{}, true, TAG_WARNING},
        {{ISSUE_PAIR_METADATA}, false, TAG_WARNING},
        {{ISSUE_VIDEO_METADATA}, false, TAG_WARNING},
        {{ISSUE_SMALL_IMAGE}, false, TAG_WARNING},
    };
    for (const auto& c : cases)
        EXPECT_EQ(record_tag(record_with(c.issues, c.excluded)), c.tag)
            << c.issues.join(",").toStdString();
}

TEST(IssuesCell, AddsTheExcludedNoteAfterTheIssues) {
    EXPECT_EQ(issues_cell_text(record_with({}, true)), QStringLiteral("Ohitetaan tällä kertaa"));
    EXPECT_EQ(issues_cell_text(record_with({ISSUE_SMALL_IMAGE, ISSUE_UNKNOWN_DEVICE}, true)),
              QStringLiteral("Erittäin pieni kuva; Laite tuntematon; Ohitetaan tällä kertaa"));
    EXPECT_EQ(issues_cell_text(record_with({ISSUE_SMALL_IMAGE})),
              QStringLiteral("Erittäin pieni kuva"));
}

// Every record has a row, also beyond the thousand that once had a limit.
TEST(PreviewTable, HasTheSevenColumnsAndARowForEveryRecord) {
    QTreeView table;
    configure_preview_table(&table);
    ASSERT_EQ(table.model()->columnCount(), 7);
    const QStringList headings = {
        "Alkuperäinen tiedosto", "Tyyppi", "Päivämäärä", "Päivämäärän lähde", "Laite",
        "Kohdekansio",           "Huomiot"};
    const int widths[] = {300, 65, 135, 170, 160, 210, 230};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(table.model()->headerData(i, Qt::Horizontal).toString(), headings[i]);
        EXPECT_EQ(table.columnWidth(i), widths[i]);
    }
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::ExtendedSelection);

    RecordList records;
    for (int i = 0; i < PREVIEW_LIMIT + 5; ++i) {
        auto record = std::make_shared<MediaRecord>(
            record_with(i % 2 ? QStringList{ISSUE_MISSING_DATE} : QStringList{}));
        records.push_back(record);
    }
    fill_preview_table(&table, records);
    ASSERT_EQ(test::row_count(&table), PREVIEW_LIMIT + 5);
    EXPECT_EQ(test::row_data(&table, 999, ROW_ID_ROLE).toString(), QStringLiteral("999"));
    EXPECT_EQ(test::row_data(&table, PREVIEW_LIMIT + 4, ROW_ID_ROLE).toString(),
              QString::number(PREVIEW_LIMIT + 4));
    EXPECT_EQ(test::row_data(&table, 1, ROW_TAG_ROLE).toString(), TAG_DANGER);
    EXPECT_EQ(test::row_data(&table, 1, Qt::BackgroundRole, 3).value<QBrush>().color(),
              QColor(0xfd, 0xe7, 0xe7));
    EXPECT_EQ(test::row_data(&table, 0, Qt::BackgroundRole, 3).value<QBrush>().style(),
              Qt::NoBrush);

    fill_preview_table(&table, RecordList(records.begin(), records.begin() + 3));
    EXPECT_EQ(test::row_count(&table), 3);
}

// What step 2 is about stays in sight: the file name of a long path, the
// issues column up to the table's edge, and every cut cell in a tooltip.
TEST(PreviewTable, LongCellsKeepTheirNameInViewAndWholeTextInATooltip) {
    QTreeView table;
    configure_preview_table(&table);
    EXPECT_EQ(table.textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(table.header()->stretchLastSection());
    MediaRecord record = record_with({ISSUE_MISSING_DATE, ISSUE_UNKNOWN_DEVICE});
    record.source = QStringLiteral("/hyvin/pitka/polku/jossa/on/monta/kansiota/IMG_20240623_142855.JPG");
    fill_preview_table(&table, {std::make_shared<MediaRecord>(record)});
    const QStringList values = preview_row_values(record);
    for (int column = 0; column < values.size(); ++column)
        EXPECT_EQ(test::row_data(&table, 0, Qt::ToolTipRole, column).toString(), values[column])
            << column;
}

void click_heading(QTreeView& table, int column) { test::click_heading(&table, column); }

QStringList row_ids(const QTreeView& table, int count) {
    QStringList out;
    for (int i = 0; i < std::min(count, test::row_count(&table)); ++i)
        out << test::row_data(&table, i, ROW_ID_ROLE).toString();
    return out;
}

// Sorting is a view: the rows keep their record ids, dates sort as dates
// (not as "dd.mm.yyyy" texts), and a new preview starts unsorted.
TEST(PreviewTable, HeadingsSortTheViewDatesAsDates) {
    QTreeView table;
    configure_preview_table(&table);
    table.resize(1100, 300);
    table.show();
    RecordList records;
    bind_preview_sorting(&table);
    const int days[][3] = {{2024, 1, 15}, {2023, 12, 31}, {0, 0, 0}, {2024, 1, 2}};
    for (const auto& d : days) {
        auto record = std::make_shared<MediaRecord>(record_with({}));
        if (d[0]) record->capture_date = LocalDateTime::from_parts(d[0], d[1], d[2], 12, 0, 0);
        records.push_back(record);
    }
    fill_preview_table(&table, records);
    auto ids = [&] { return test::row_ids(&table); };
    EXPECT_EQ(ids(), (QStringList{"0", "1", "2", "3"}));
    click_heading(table, 2);
    EXPECT_EQ(ids(), (QStringList{"2", "1", "3", "0"}));
    click_heading(table, 2);
    EXPECT_EQ(ids(), (QStringList{"0", "3", "1", "2"}));
    EXPECT_EQ(table.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    fill_preview_table(&table, records);
    EXPECT_EQ(ids(), (QStringList{"0", "1", "2", "3"}));
}

// Every record takes part and keeps its row: the newest photo, far beyond
// the first thousand, heads the table sorted newest first.
TEST(PreviewTable, HeadingClicksSortEveryRecordBothWays) {
    QTreeView table;
    configure_preview_table(&table);
    table.resize(1100, 300);
    table.show();
    RecordList records;
    bind_preview_sorting(&table);
    const int count = PREVIEW_LIMIT + 200;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<MediaRecord>(record_with({}));
        record->source = QStringLiteral("/kuvat/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        record->capture_date = LocalDateTime::from_parts(2024, 1, 1 + i / 1440, (i / 60) % 24, i % 60, 0);
        records.push_back(record);
    }
    const QString last = QString::number(count - 1);
    fill_preview_table(&table, records);
    ASSERT_EQ(test::row_count(&table), count);

    const struct {
        int column;
        QStringList first_rows;
    } clicks[] = {{2, {"0", "1"}}, {2, {last, QString::number(count - 2)}}, {2, {"0", "1"}},
                  {0, {"0", "1"}}, {0, {last, QString::number(count - 2)}}};
    for (const auto& click : clicks) {
        click_heading(table, click.column);
        EXPECT_EQ(row_ids(table, 2), click.first_rows) << click.column;
        EXPECT_EQ(test::row_count(&table), count);
    }
    // A selected record keeps its selection through a sort that keeps its row.
    click_heading(table, 0);
    ASSERT_EQ(row_ids(table, 1), QStringList{"0"});
    test::select_row(&table, 0);
    click_heading(table, 2);
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{0}));
}

// Any view's rows: ids come from the rows' data, whatever made them.
TEST(PreviewTable, SelectedIdsComeInTableOrderAndSkipNonNumbers) {
    QTreeWidget table;
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < 4; ++i) {
        auto* item = new QTreeWidgetItem(&table, {QStringLiteral("IMG_0001.JPG")});
        item->setData(0, ROW_ID_ROLE, QString::number(i));
    }
    table.topLevelItem(1)->setData(0, ROW_ID_ROLE, QStringLiteral("x"));
    table.topLevelItem(3)->setSelected(true);
    table.topLevelItem(1)->setSelected(true);
    table.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{0, 3}));
}

RecordPtr planned(const QString& source, const QString& target, const QStringList& issues = {},
                  bool excluded = false) {
    auto record = std::make_shared<MediaRecord>(record_with(issues, excluded));
    record->source = QDir::toNativeSeparators(source);
    record->relative_target = QDir::toNativeSeparators(target);
    return record;
}

/// Five records whose names, folders, targets and issues tell them apart.
RecordList filter_records() {
    return {planned("/kuvat/loma/IMG_0001.JPG", "2024/06"),
            planned("/kuvat/loma/IMG_0002.JPG", "2023/12", {ISSUE_UNKNOWN_DEVICE}),
            planned("/kuvat/mökki/DSC_5000.JPG", "2024/07"),
            planned("/kuvat/IMG_kesä/VID_0003.MP4", "Päivämäärä epävarma", {ISSUE_MISSING_DATE}),
            planned("/kuvat/loma/IMG_0004.JPG", "2024/06", {}, true)};
}

// The filter looks at the file name (not its folders), the target folder
// and the issues cell, in any case; the toggle keeps rows with issues or
// left out of the run; clearing both brings every row back in its order.
TEST(PreviewTable, TheFilterAndTheIssuesToggleNarrowTheRowsAndClearingRestoresThem) {
    QTreeView table;
    configure_preview_table(&table);
    fill_preview_table(&table, filter_records());
    const struct {
        QString text;
        bool issues_only;
        QStringList ids;
    } cases[] = {
        {"img_", false, {"0", "1", "4"}},
        {QDir::toNativeSeparators("2024/07"), false, {"2"}},
        {"EPÄVARMA", false, {"3"}},
        {"laite tuntematon", false, {"1"}},
        {"ohitetaan", false, {"4"}},
        {"  DSC  ", false, {"2"}},
        {"kesä", false, {}},
        {"", true, {"1", "3", "4"}},
        {"img", true, {"1", "4"}},
        {"img_0004", true, {"4"}},
        {"img_000", true, {"1", "4"}},
        {"", false, {"0", "1", "2", "3", "4"}},
    };
    for (const auto& c : cases) {
        filter_preview_table(&table, c.text, c.issues_only);
        EXPECT_EQ(test::row_ids(&table), c.ids) << c.text.toStdString() << " " << c.issues_only;
    }
    // The filter keeps the sort's order and outlasts a new preview.
    sort_preview_table(&table, 0, Qt::DescendingOrder);
    filter_preview_table(&table, QStringLiteral("img"), false);
    EXPECT_EQ(test::row_ids(&table), (QStringList{"4", "1", "0"}));
    fill_preview_table(&table, filter_records());
    EXPECT_EQ(test::row_ids(&table), (QStringList{"0", "1", "4"}));
}

// A selection belongs to records: it follows them through a sort, and a
// record the filter hides leaves it, so nothing unseen is ever acted on.
TEST(PreviewTable, SelectionFollowsItsRecordsThroughSortAndFilter) {
    QTreeView table;
    configure_preview_table(&table);
    fill_preview_table(&table, filter_records());
    test::select_row(&table, 0);
    test::select_row(&table, 3);
    sort_preview_table(&table, 0, Qt::DescendingOrder);
    ASSERT_EQ(test::row_ids(&table), (QStringList{"2", "4", "1", "0", "3"}));
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{0, 3}));
    filter_preview_table(&table, QStringLiteral("img"), false);
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{0}));
    filter_preview_table(&table, QString(), false);
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{0}));
}

// After a correction moves a record out of the list, the sort, the filter
// and the selection stay, and the selection is on the same record at its
// new position.
TEST(PreviewTable, ARefreshKeepsTheViewAndTheSelectedRecordsWhenRecordsMove) {
    QTreeView table;
    configure_preview_table(&table);
    const RecordList records = filter_records();
    fill_preview_table(&table, records);
    sort_preview_table(&table, 0, Qt::AscendingOrder);
    filter_preview_table(&table, QStringLiteral("_000"), false);
    ASSERT_EQ(test::row_ids(&table), (QStringList{"3", "0", "1", "4"}));
    test::select_row(&table, 3);  // IMG_0004.JPG, position 4
    records[3]->source = QDir::toNativeSeparators(QStringLiteral("/kuvat/AAA_0003.MP4"));
    refresh_preview_table(&table, RecordList(records.begin() + 1, records.end()));
    EXPECT_EQ(test::row_ids(&table), (QStringList{"2", "0", "3"}));
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{3}));
    EXPECT_EQ(test::cell(&table, 0, 0), records[3]->source);
    EXPECT_TRUE(table.header()->isSortIndicatorShown());
}

TEST(RecordDetails, ListsTheFactsAndLeavesOutUnknownSizes) {
    MediaRecord record = record_with({ISSUE_SMALL_IMAGE, ISSUE_UNKNOWN_DEVICE});
    record.capture_date = LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55);
    record.date_source = DATE_SOURCE_EXIF;
    record.relative_target = QStringLiteral("2024/06");
    record.size_bytes = 1536;
    record.width = 120;
    record.height = 90;
    EXPECT_EQ(
        record_details_text(record),
        QStringLiteral("Kuva: IMG_0001.JPG\nPäivämäärä: 23.06.2024 14:28\nLähde: EXIF-kuvauspäivä\n"
                       "Laite: Tuntematon laite (Tuntematon)\nKoko: 1,5 Kt\nKohde: 2024/06\n"
                       "Mitat: 120 × 90 px\nHuomiot: Erittäin pieni kuva; Laite tuntematon"));
    record.height = 0;
    record.issues.clear();
    EXPECT_EQ(record_details_text(record).split('\n').size(), 6);
}

}  // namespace
}  // namespace arkistomo
