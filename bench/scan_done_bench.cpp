// Measures how long the window takes to accept a finished scan of 20 000
// records: the "scan_done" handler fills the table (a row for every record),
// builds the summary, refreshes the health label and the review card.
//
//   QT_QPA_PLATFORM=offscreen build/bench/scan_done_bench [records] [rounds]

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "preview/scan_summary.h"
#include "synthetic_scan.h"
#include "ui/main_window.h"
#include "ui/preview_table.h"
#include "vocabulary/vocabulary.h"

namespace {

using namespace arkistomo;
using Clock = std::chrono::steady_clock;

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

    QTemporaryDir settings_folder;
    PhotoSorterApp window(bench_window_services(settings_folder));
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
                window.widgets().table->model()->rowCount(), rounds);
    std::printf("scan_done handler (table + summary + health + review card): %.1f ms\n",
                median(handler));
    std::printf("  of which the summary text alone:                          %.1f ms\n",
                median(summary));
    std::printf("first paint after the handler:                              %.1f ms\n",
                median(table));
    return 0;
}
