#include "ui/preview_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>

#include "catalogue/formatting.h"
#include "catalogue/image_integrity.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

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

TEST(PreviewTable, HasTheSevenColumnsAndAtMostTheLimitOfRows) {
    QTreeWidget table;
    configure_preview_table(&table);
    ASSERT_EQ(table.columnCount(), 7);
    const QStringList headings = {
        "Alkuperäinen tiedosto", "Tyyppi", "Päivämäärä", "Päivämäärän lähde", "Laite",
        "Kohdekansio",           "Huomiot"};
    const int widths[] = {300, 65, 135, 170, 160, 210, 230};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(table.headerItem()->text(i), headings[i]);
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
    ASSERT_EQ(table.topLevelItemCount(), PREVIEW_LIMIT);
    EXPECT_EQ(table.topLevelItem(999)->data(0, ROW_ID_ROLE).toString(), QStringLiteral("999"));
    EXPECT_EQ(table.topLevelItem(1)->data(0, ROW_TAG_ROLE).toString(), TAG_DANGER);
    EXPECT_EQ(table.topLevelItem(1)->background(3).color(), QColor(0xfd, 0xe7, 0xe7));
    EXPECT_EQ(table.topLevelItem(0)->background(3).style(), Qt::NoBrush);

    fill_preview_table(&table, RecordList(records.begin(), records.begin() + 3));
    EXPECT_EQ(table.topLevelItemCount(), 3);
}

// What step 2 is about stays in sight: the file name of a long path, the
// issues column up to the table's edge, and every cut cell in a tooltip.
TEST(PreviewTable, LongCellsKeepTheirNameInViewAndWholeTextInATooltip) {
    QTreeWidget table;
    configure_preview_table(&table);
    EXPECT_EQ(table.textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(table.header()->stretchLastSection());
    MediaRecord record = record_with({ISSUE_MISSING_DATE, ISSUE_UNKNOWN_DEVICE});
    record.source = QStringLiteral("/hyvin/pitka/polku/jossa/on/monta/kansiota/IMG_20240623_142855.JPG");
    fill_preview_table(&table, {std::make_shared<MediaRecord>(record)});
    const QStringList values = preview_row_values(record);
    for (int column = 0; column < values.size(); ++column)
        EXPECT_EQ(table.topLevelItem(0)->toolTip(column), values[column]) << column;
}

// Clicks a heading as the user does: the header turns its own indicator
// round before it tells of the click.
void click_heading(QTreeWidget& table, int column) {
    QHeaderView* header = table.header();
    const QPointF at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2.0,
                     header->height() / 2.0);
    const QPointF global = header->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &release);
}

QStringList row_ids(const QTreeWidget& table, int count) {
    QStringList out;
    for (int i = 0; i < std::min(count, table.topLevelItemCount()); ++i)
        out << table.topLevelItem(i)->data(0, ROW_ID_ROLE).toString();
    return out;
}

// Sorting is a view: the rows keep their record ids, dates sort as dates
// (not as "dd.mm.yyyy" texts), and a new preview starts unsorted.
TEST(PreviewTable, HeadingsSortTheViewDatesAsDates) {
    QTreeWidget table;
    configure_preview_table(&table);
    table.resize(1100, 300);
    table.show();
    RecordList records;
    bind_preview_sorting(&table, [&]() -> const RecordList& { return records; });
    const int days[][3] = {{2024, 1, 15}, {2023, 12, 31}, {0, 0, 0}, {2024, 1, 2}};
    for (const auto& d : days) {
        auto record = std::make_shared<MediaRecord>(record_with({}));
        if (d[0]) record->capture_date = LocalDateTime::from_parts(d[0], d[1], d[2], 12, 0, 0);
        records.push_back(record);
    }
    fill_preview_table(&table, records);
    auto ids = [&] {
        QStringList out;
        for (int i = 0; i < table.topLevelItemCount(); ++i) out << table.topLevelItem(i)->data(0, ROW_ID_ROLE).toString();
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{"0", "1", "2", "3"}));
    click_heading(table, 2);
    EXPECT_EQ(ids(), (QStringList{"2", "1", "3", "0"}));
    click_heading(table, 2);
    EXPECT_EQ(ids(), (QStringList{"0", "3", "1", "2"}));
    EXPECT_EQ(table.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    fill_preview_table(&table, records);
    EXPECT_EQ(ids(), (QStringList{"0", "1", "2", "3"}));
}

// Every record takes part, not only those with a row: the newest photo,
// far beyond the rows first shown, heads the table sorted newest first.
TEST(PreviewTable, HeadingClicksSortEveryRecordBothWays) {
    QTreeWidget table;
    configure_preview_table(&table);
    table.resize(1100, 300);
    table.show();
    RecordList records;
    bind_preview_sorting(&table, [&]() -> const RecordList& { return records; });
    const int count = PREVIEW_LIMIT + 200;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<MediaRecord>(record_with({}));
        record->source = QStringLiteral("/kuvat/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        record->capture_date = LocalDateTime::from_parts(2024, 1, 1 + i / 1440, (i / 60) % 24, i % 60, 0);
        records.push_back(record);
    }
    const QString last = QString::number(count - 1);
    fill_preview_table(&table, records);
    ASSERT_EQ(table.topLevelItemCount(), PREVIEW_LIMIT);

    const struct {
        int column;
        QStringList first_rows;
    } clicks[] = {{2, {"0", "1"}}, {2, {last, QString::number(count - 2)}}, {2, {"0", "1"}},
                  {0, {"0", "1"}}, {0, {last, QString::number(count - 2)}}};
    for (const auto& click : clicks) {
        click_heading(table, click.column);
        EXPECT_EQ(row_ids(table, 2), click.first_rows) << click.column;
        EXPECT_EQ(table.topLevelItemCount(), PREVIEW_LIMIT);
    }
    // A selected record keeps its selection through a sort that keeps its row.
    click_heading(table, 0);
    ASSERT_EQ(row_ids(table, 1), QStringList{"0"});
    table.topLevelItem(0)->setSelected(true);
    click_heading(table, 2);
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{0}));
}

TEST(PreviewTable, SelectedIdsComeInTableOrderAndSkipNonNumbers) {
    QTreeWidget table;
    configure_preview_table(&table);
    RecordList records(4, std::make_shared<MediaRecord>(record_with({})));
    fill_preview_table(&table, records);
    table.topLevelItem(1)->setData(0, ROW_ID_ROLE, QStringLiteral("x"));
    table.topLevelItem(3)->setSelected(true);
    table.topLevelItem(1)->setSelected(true);
    table.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(selected_row_ids(&table), (std::vector<int>{0, 3}));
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
