// The preview table of the main window with more records than the
// thousand rows it once stopped at: every record has a row, the headings
// sort all of them both ways, and the filter box and the issues toggle
// narrow the rows.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

#include "catalogue/formatting.h"
#include "preview_rows.h"
#include "ui/preview_table.h"
#include "vocabulary/vocabulary.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::WindowHarness;

// 1500 records, half again past the old thousand-row limit; with an issue on every 100th record,
// 1500 / 100 = 15 rows carry one.
constexpr int kCount = 1500;

/// A finished scan of kCount photos, one a minute, in scan order, the
/// newest far beyond the first thousand; every 100th without a device.
std::shared_ptr<ScanResult> large_result() {
    auto result = std::make_shared<ScanResult>();
    for (int i = 0; i < kCount; ++i) {
        auto record = std::make_shared<MediaRecord>();
        record->source = QStringLiteral("/kuvat/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        record->media_type = MEDIA_IMAGE;
        // Record i is i minutes past midnight on 1 January. For i = 1499 this gives day 1 + 1499 /
        // 1440 = 2, hour (1499 / 60) % 24 = 0 and minute 59. Dates therefore rise with i, as the
        // zero-padded names do, so date order, name order and id order all agree.
        record->capture_date =
            LocalDateTime::from_parts(2024, 1, 1 + i / 1440, (i / 60) % 24, i % 60, 0);
        record->date_source = DATE_SOURCE_EXIF;
        record->device_name = QStringLiteral("Sony a6700");
        record->relative_target = QStringLiteral("2024/01");
        // Ids 99, 199, … 1499 get the issue, and issue_counts is tallied from the same issues so
        // the result's counts match its records.
        if (i % 100 == 99) record->add_issue(ISSUE_UNKNOWN_DEVICE);
        for (const QString& issue : record->issues) count_issue(result->issue_counts, issue);
        result->records.push_back(record);
    }
    result->total_media = kCount;
    result->image_count = kCount;
    return result;
}

// The result reaches the window as a ScanDone event tagged with the window's current signature,
// and it is handled only when poll_events drains the queue.
void show_large_preview(WindowHarness& h) {
    h.fill_folders();
    h.window().events()->post(ScanDone{large_result(), h.window().current_signature()});
    h.window().poll_events();
}

QString first_id(const QTreeView* table) {
    return test::row_data(table, 0, ROW_ID_ROLE).toString();
}

QString last_id(const QTreeView* table) {
    return test::row_data(table, test::row_count(table) - 1, ROW_ID_ROLE).toString();
}

// A first click on a heading sorts ascending, a second click on the same heading sorts descending,
// and a click on another heading starts again ascending. Because the three orders agree, ids 0 and
// 1499 trade the ends on each click.
TEST(PreviewWindow, HeadingClicksSortEveryRecordBothWays) {
    WindowHarness h;
    h.window().show();
    show_large_preview(h);
    QTreeView* table = h.ui().table;
    ASSERT_EQ(test::row_count(table), kCount);
    ASSERT_EQ(last_id(table), QString::number(kCount - 1));
    const QString newest = QString::number(kCount - 1);
    const struct {
        int column;
        QString first, last;
        Qt::SortOrder indicator;
    } clicks[] = {{2, "0", newest, Qt::AscendingOrder},
                  {2, newest, "0", Qt::DescendingOrder},
                  {2, "0", newest, Qt::AscendingOrder},
                  {0, "0", newest, Qt::AscendingOrder},
                  {0, newest, "0", Qt::DescendingOrder}};
    for (const auto& click : clicks) {
        test::click_heading(table, click.column);
        EXPECT_EQ(test::row_count(table), kCount) << click.column;
        EXPECT_EQ(first_id(table), click.first) << click.column;
        EXPECT_EQ(last_id(table), click.last) << click.column;
        EXPECT_EQ(table->header()->sortIndicatorOrder(), click.indicator) << click.column;
    }
}

TEST(PreviewWindow, TheFilterBoxAndTheIssuesToggleNarrowTheRows) {
    WindowHarness h;
    show_large_preview(h);
    const MainWindowWidgets& ui = h.ui();
    EXPECT_EQ(ui.table_filter->placeholderText(),
              QStringLiteral("Suodata nimen, kohteen tai huomautuksen mukaan…"));
    EXPECT_EQ(ui.issues_only->text(), QStringLiteral("Vain huomautukselliset"));
    EXPECT_FALSE(ui.issues_only->isChecked());

    // Only IMG_01290 to IMG_01299 contain this text, so ten rows remain. Row 9 is record 1299,
    // which also has the issue, so it survives the toggle with its selection.
    ui.table_filter->setText(QStringLiteral("img_0129"));
    EXPECT_EQ(test::row_ids(ui.table), (QStringList{"1290", "1291", "1292", "1293", "1294", "1295",
                                                    "1296", "1297", "1298", "1299"}));
    test::click_row(ui.table, 9);
    EXPECT_EQ(h.window().selected_record(), h.window().records()[1299]);
    ui.issues_only->setChecked(true);
    EXPECT_EQ(test::row_ids(ui.table), QStringList{"1299"});
    EXPECT_EQ(h.window().selected_record(), h.window().records()[1299]);
    // With the text cleared, the toggle alone leaves the 15 records with an issue, the last being
    // 1499. Unchecking it restores all 1500 rows, and the selection is still on 1299.
    ui.table_filter->clear();
    EXPECT_EQ(test::row_count(ui.table), kCount / 100);
    EXPECT_EQ(last_id(ui.table), QStringLiteral("1499"));
    ui.issues_only->setChecked(false);
    EXPECT_EQ(test::row_count(ui.table), kCount);
    EXPECT_EQ(h.window().selected_record(), h.window().records()[1299]);
}

}  // namespace
}  // namespace arkistomo
