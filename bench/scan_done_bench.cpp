// Measures how long the window takes to accept a finished scan of 20 000
// records: the "scan_done" handler fills the table (at most 1000 rows),
// builds the summary, refreshes the health label and the review card.
//
//   QT_QPA_PLATFORM=offscreen build/bench/scan_done_bench [records] [rounds]

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "preview/scan_summary.h"
#include "ui/main_window.h"
#include "ui/preview_table.h"
#include "vocabulary/vocabulary.h"

namespace {

using namespace arkistomo;
using Clock = std::chrono::steady_clock;

std::shared_ptr<ScanResult> synthetic_result(int count) {
    auto result = std::make_shared<ScanResult>();
    const QString devices[] = {QStringLiteral("Sony a6700"), QStringLiteral("Google Pixel 7"),
                               UNKNOWN_DEVICE};
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<MediaRecord>();
        record->source = QStringLiteral("/kuvat/kansio_%1/IMG_%2.JPG")
                             .arg(i / 500)
                             .arg(i, 6, 10, QLatin1Char('0'));
        record->media_type = i % 10 == 0 ? MEDIA_VIDEO : MEDIA_IMAGE;
        record->capture_date =
            LocalDateTime::from_parts(2015 + i % 10, 1 + i % 12, 1 + i % 28, 12, 0, 0);
        record->date_source = DATE_SOURCE_EXIF;
        record->device_name = devices[i % 3];
        record->relative_target =
            QStringLiteral("%1/%2").arg(2015 + i % 10).arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        record->size_bytes = 3'000'000 + i;
        if (i % 7 == 0) record->add_issue(ISSUE_UNKNOWN_DEVICE);
        if (i % 13 == 0) record->add_issue(ISSUE_DUPLICATE_NAME);
        for (const QString& issue : record->issues) count_issue(result->issue_counts, issue);
        result->total_bytes += record->size_bytes;
        result->records.push_back(record);
    }
    result->total_media = count;
    result->image_count = count - count / 10;
    result->video_count = count / 10;
    return result;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;

    WindowServices services;
    // A settings file of its own: a measurement neither reads nor changes
    // the settings of the person running it.
    QTemporaryDir settings_folder;
    services.settings_path = settings_folder.filePath(QStringLiteral("asetukset.json"));
    PhotoSorterApp window(services);
    window.show();
    QApplication::processEvents();

    std::vector<double> handler, table, summary;
    for (int round = 0; round < rounds; ++round) {
        auto result = synthetic_result(count);
        auto start = Clock::now();
        window.events()->post(ScanDone{result, window.current_signature()});
        window.poll_events();
        handler.push_back(ms_since(start));
        start = Clock::now();
        QApplication::processEvents();  // the first paint of the new rows
        table.push_back(ms_since(start));
        start = Clock::now();
        build_scan_summary(*result, QStringLiteral("none"));
        summary.push_back(ms_since(start));
    }
    std::printf("records: %d, table rows: %d, rounds: %d (medians)\n", count,
                window.widgets().table->topLevelItemCount(), rounds);
    std::printf("scan_done handler (table + summary + health + review card): %.1f ms\n",
                median(handler));
    std::printf("  of which the summary text alone:                          %.1f ms\n",
                median(summary));
    std::printf("first paint after the handler:                              %.1f ms\n",
                median(table));
    return 0;
}
