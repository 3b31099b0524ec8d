// The two queues and what the window does with each scan event, fed with
// events made by the test instead of a running worker.

#include "ui/worker_events.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <thread>

#include "catalogue/formatting.h"
#include "catalogue/image_integrity.h"
#include "preview_rows.h"
#include "ui/preview_table.h"
#include "ui/styles.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::WindowHarness;

// Builds a finished scan of count image records that share date, device and target folder, with
// sources numbered IMG_00000.JPG upwards. Each issue is tallied once per record into issue_counts,
// so one issue over 3 records counts 3.
std::shared_ptr<ScanResult> synthetic_result(int count, const QStringList& issues = {}) {
    auto result = std::make_shared<ScanResult>();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<MediaRecord>();
        record->source = QStringLiteral("/kuvat/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        record->media_type = MEDIA_IMAGE;
        record->capture_date = LocalDateTime::from_parts(2024, 6, 23, 12, 0, 0);
        record->date_source = DATE_SOURCE_EXIF;
        record->device_name = QStringLiteral("Sony a6700");
        record->relative_target = QStringLiteral("2024/06");
        record->issues = issues;
        for (const QString& issue : issues) count_issue(result->issue_counts, issue);
        result->records.push_back(record);
    }
    result->total_media = count;
    result->image_count = count;
    return result;
}

// The poster makes all 1000 posts before the first take, so the test checks order across threads,
// not interleaving. After the thousandth take the queue must be empty.
TEST(EventQueue, IsFirstInFirstOutAcrossThreads) {
    WorkerEventQueue queue;
    std::thread poster([&] {
        for (int i = 1; i <= 1000; ++i) queue.post(ScanProgress{i, 1000});
    });
    poster.join();
    for (int i = 1; i <= 1000; ++i) {
        auto event = queue.try_take();
        ASSERT_TRUE(event);
        EXPECT_EQ(std::get<ScanProgress>(*event).current, i);
    }
    EXPECT_FALSE(queue.try_take());
}

// The sink keeps the queue by shared pointer and posts each event as it arrives, so two calls
// leave two events, taken in the same order.
TEST(ScanEventSink, ForwardsEveryScanEventIntoTheQueue) {
    auto queue = std::make_shared<WorkerEventQueue>();
    const ScanEventSink sink = scan_event_sink(queue);
    sink(ScanCollecting{500});
    sink(WorkerError{QStringLiteral("Esikatselu epäonnistui: x")});
    EXPECT_EQ(std::get<ScanCollecting>(*queue->try_take()).found, 500);
    EXPECT_EQ(std::get<WorkerError>(*queue->try_take()).message,
              QStringLiteral("Esikatselu epäonnistui: x"));
}

// ScanCollecting sets only the status and leaves the bar at 0. ScanProgress{1, 3} gives 100/3,
// about 33.33, and ScanProgress{0, 0} is expected to give 0.
TEST(WindowEvents, ProgressEventsSetStatusAndBar) {
    WindowHarness h;
    h.window().events()->post(ScanCollecting{1500});
    h.window().poll_events();
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Etsitään tiedostoja: 1 500 löydetty"));
    EXPECT_DOUBLE_EQ(h.window().progress(), 0.0);
    h.window().events()->post(ScanProgress{1, 3});
    h.window().poll_events();
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Luetaan kuvausajankohtia: 1/3"));
    EXPECT_NEAR(h.window().progress(), 100.0 / 3, 1e-9);
    h.window().events()->post(ScanProgress{0, 0});
    h.window().poll_events();
    EXPECT_DOUBLE_EQ(h.window().progress(), 0.0);
}

// One poll_events call takes every event queued so far, so the cancel posted last decides the end
// state: busy cleared, bar back at 0, and the cancel text as status.
TEST(WindowEvents, OneDrainHandlesEveryWaitingEventInOrder) {
    WindowHarness h;
    h.window().set_busy(true, QStringLiteral("scan"));
    h.window().events()->post(ScanCollecting{500});
    h.window().events()->post(ScanProgress{20, 40});
    h.window().events()->post(ScanCancelled{});
    h.window().poll_events();
    EXPECT_TRUE(h.window().events()->empty());
    EXPECT_FALSE(h.window().busy());
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Esikatselu keskeytetty turvallisesti."));
    EXPECT_DOUBLE_EQ(h.window().progress(), 0.0);
}

// The result carries a signature other than the window's current one, so it counts as made under
// changed settings. Nothing is shown, records stay empty, the step stays 1 and run stays disabled.
TEST(WindowEvents, AStaleScanResultIsDropped) {
    WindowHarness h;
    h.window().set_busy(true, QStringLiteral("scan"));
    h.window().events()->post(ScanDone{synthetic_result(2), PreviewSignature{"toinen"}});
    h.window().poll_events();
    EXPECT_FALSE(h.window().busy());
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Asetuksia muutettiin skannauksen aikana – tee uusi esikatselu."));
    EXPECT_EQ(test::row_count(h.ui().table), 0);
    EXPECT_TRUE(h.window().records().empty());
    EXPECT_EQ(h.window().workflow_step(), 1);
    EXPECT_FALSE(h.ui().run->isEnabled());
}

// Every record has a row, also beyond the first thousand, so the status
// has nothing to excuse.
TEST(WindowEvents, MoreRecordsThanAThousandEachHaveARow) {
    WindowHarness h;
    h.window().set_busy(true, QStringLiteral("scan"));
    // Posting with current_signature makes the result match the window's settings, so it is
    // accepted; row 1004 is the last of 1005 and carries id 1004.
    h.window().events()->post(ScanDone{synthetic_result(1005), h.window().current_signature()});
    h.window().poll_events();
    EXPECT_EQ(test::row_count(h.ui().table), 1005);
    EXPECT_EQ(test::row_data(h.ui().table, 1004, ROW_ID_ROLE).toString(), QStringLiteral("1004"));
    EXPECT_EQ(h.window().records().size(), 1005u);
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Esikatselu valmis: 1 005 tiedostoa löydetty."));
    EXPECT_TRUE(h.ui().run->isEnabled());
    EXPECT_EQ(h.ui().health->text(), QStringLiteral("Valmis järjestelyyn"));
    EXPECT_EQ(h.ui().problems->text(), QStringLiteral("Tarkista tiedostot"));
    EXPECT_EQ(h.window().workflow_step(), 2);
}

TEST(WindowEvents, ExactlyTheLimitGetsNoSuffix) {
    WindowHarness h;
    // At exactly 1000 records the status is the same plain text as at 1005, with only the number
    // changing.
    h.window().events()->post(ScanDone{synthetic_result(1000), h.window().current_signature()});
    h.window().poll_events();
    EXPECT_EQ(h.ui().status->text(),
              QStringLiteral("Esikatselu valmis: 1 000 tiedostoa löydetty."));
}

TEST(WindowEvents, AResultWithoutRecordsIsAnEmptyPreview) {
    WindowHarness h;
    h.fill_folders();  // an empty source folder
    // A null result is read as zero files. Because the source field is filled, the status adds
    // that the source folder is empty; run stays off, yet the step still moves to 2.
    h.window().events()->post(ScanDone{nullptr, h.window().current_signature()});
    h.window().poll_events();
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Esikatselu valmis: 0 tiedostoa löydetty. "
                                                    "Lähdekansiossa ei ole yhtään tiedostoa."));
    EXPECT_FALSE(h.ui().run->isEnabled());
    EXPECT_EQ(h.window().workflow_step(), 2);
}

TEST(WindowEvents, HealthFollowsTheIssueCounts) {
    const struct {
        QStringList issues;
        QString text;
        QString role;
        QString problems;
    } cases[] = {
        {{ISSUE_UNKNOWN_DEVICE}, "1 tarkistettavaa", "health_warning", "Tarkista 1 tiedosto"},
        {{ISSUE_UNREADABLE_IMAGE}, "Tarkista 1 huomiota", "health_bad", "Tarkista 1 tiedosto"},
        {{ISSUE_DAMAGED_IMAGE}, "Tarkista 1 huomiota", "health_bad", "Tarkista 1 tiedosto"},
        {{ISSUE_SUSPICIOUS_DATE, ISSUE_UNKNOWN_DEVICE},
         "Tarkista 2 huomiota",
         "health_bad",
         "Tarkista 2 tiedostoa"},
    };
    // Each case gets a new harness so no earlier result is left in the window.
    for (const auto& c : cases) {
        WindowHarness h;
        h.window().events()->post(
            ScanDone{synthetic_result(1, c.issues), h.window().current_signature()});
        h.window().poll_events();
        EXPECT_EQ(h.ui().health->text(), c.text);
        EXPECT_EQ(role_of(h.ui().health), c.role);
        EXPECT_EQ(h.ui().problems->text(), c.problems);
        // A row is tagged warning only when its sole issue is an unknown device; any other issue
        // set gives danger.
        EXPECT_EQ(test::row_data(h.ui().table, 0, ROW_TAG_ROLE).toString(),
                  c.issues.contains(ISSUE_UNKNOWN_DEVICE) && c.issues.size() == 1 ? TAG_WARNING
                                                                                  : TAG_DANGER);
    }
}

// The error message is used both as the status and as the text of one Error box, and the operation
// ends.
TEST(WindowEvents, AWorkerErrorEndsTheOperationWithABox) {
    WindowHarness h;
    h.window().set_busy(true, QStringLiteral("scan"));
    h.window().events()->post(WorkerError{QStringLiteral("Esikatselu epäonnistui: levy katosi")});
    h.window().poll_events();
    EXPECT_FALSE(h.window().busy());
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Esikatselu epäonnistui: levy katosi"));
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_EQ(h.dialogs().messages[0].kind, MessageKind::Error);
    EXPECT_EQ(h.dialogs().messages[0].text, QStringLiteral("Esikatselu epäonnistui: levy katosi"));
}

// The test never calls poll_events here, so the queue empties only through the window's own timer.
// The second wait shows the timer still runs after the first drain.
TEST(WindowEvents, PollingKeepsRunningOnItsTimer) {
    WindowHarness h;
    h.window().events()->post(ScanCollecting{500});
    ASSERT_TRUE(test::process_until([&] { return h.window().events()->empty(); }, 5000));
    h.window().events()->post(ScanCollecting{1000});
    ASSERT_TRUE(test::process_until([&] { return h.window().events()->empty(); }, 5000));
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Etsitään tiedostoja: 1 000 löydetty"));
}

TEST(WindowStatistics, RecountAfterACorrectionCountsEachIssueOncePerRecord) {
    WindowHarness h;
    h.window().events()->post(
        ScanDone{synthetic_result(3, {ISSUE_UNKNOWN_DEVICE}), h.window().current_signature()});
    h.window().poll_events();
    RecordList& records = h.window().records();
    // The same issue twice on one record must be counted once.
    records[0]->issues = {ISSUE_SMALL_IMAGE, ISSUE_SMALL_IMAGE};
    records[1]->issues.clear();
    records[1]->date_source = DATE_SOURCE_MANUAL;
    records[2]->issues.clear();
    // records[2] loses its date and is left out of the run; the test expects one uncertain record
    // and the skip text in its row and in the review card.
    records[2]->capture_date.reset();
    records[2]->excluded_from_run = true;
    // The recount works from the records as they now stand, so the three unknown-device counts
    // from the scan are dropped and only the single small-image issue remains.
    h.window().rebuild_preview_table();
    h.window().refresh_scan_statistics();

    const ScanResult& result = *h.window().scan_result();
    EXPECT_EQ(result.issue_counts, (IssueCounts{{ISSUE_SMALL_IMAGE, 1}}));
    EXPECT_EQ(result.manual_date_count, 1);
    EXPECT_EQ(result.uncertain_count, 1);
    EXPECT_EQ(h.ui().problems->text(), QStringLiteral("Tarkista 1 tiedosto"));
    EXPECT_EQ(h.ui().health->text(), QStringLiteral("1 tarkistettavaa"));
    EXPECT_TRUE(
        h.ui().review_card->text().contains(QStringLiteral("  |  Ohitetaan tässä ajossa 1")));
    EXPECT_EQ(test::cell(h.ui().table, 2, 6), QStringLiteral("Ohitetaan tällä kertaa"));
    EXPECT_EQ(h.window().unresolved_records().size(), 1u);
}

}  // namespace
}  // namespace arkistomo
