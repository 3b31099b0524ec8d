// The whole preview in the window's table: how long the window takes to
// show a finished scan of 100 000 records (a row for each), to sort them by
// every column both ways and to filter them, and how much memory the
// process holds with them.
//
//   QT_QPA_PLATFORM=offscreen build/bench/preview_table_bench [records]
//
// Build it in Release (cmake -DCMAKE_BUILD_TYPE=Release): the numbers of a
// sanitizer build say nothing.

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <chrono>
#include <cstdio>

#include "synthetic_scan.h"
#include "ui/main_window.h"
#include "ui/preview_table.h"

namespace {

using namespace arkistomo;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

/// The resident set now, which unlike the peak can also go down.
long rss_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

/// Runs one step and the paint that follows it, as the user would wait for both.
template <typename Step>
double timed(Step step) {
    const auto start = Clock::now();
    step();
    QApplication::processEvents();
    return ms_since(start);
}

void print_memory(const char* when) {
    std::printf("%-34s RSS %7.1f MiB, peak %7.1f MiB\n", when, rss_kib() / 1024.0,
                peak_rss_kib() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir settings_folder;
    PhotoSorterApp window(bench_window_services(settings_folder));
    window.show();
    QApplication::processEvents();
    print_memory("window shown, no preview:");

    auto result = synthetic_result(count);
    print_memory("records made:");
    const double fill = timed([&] {
        window.events()->post(ScanDone{result, window.current_signature()});
        window.poll_events();
    });
    result.reset();  // the window holds the records from here on
    QTreeView* table = window.widgets().table;
    std::printf("records: %d, table rows: %d\n", count, table->model()->rowCount());
    std::printf("scan_done handler and first paint: %8.1f ms\n", fill);
    print_memory("preview shown:");

    for (int column = 0; column < PREVIEW_COLUMN_COUNT; ++column) {
        const double up = timed([&] { sort_preview_table(table, column, Qt::AscendingOrder); });
        const double down = timed([&] { sort_preview_table(table, column, Qt::DescendingOrder); });
        std::printf(
            "sort by %s ascending %7.1f ms, descending %7.1f ms\n",
            qPrintable((preview_column_heading(column) + QLatin1Char(':')).leftJustified(22)), up,
            down);
    }
    table->selectAll();
    const double sort_selected =
        timed([&] { sort_preview_table(table, PREVIEW_DATE_COLUMN, Qt::AscendingOrder); });
    std::printf("sort by date with every row selected: %7.1f ms\n", sort_selected);
    table->clearSelection();

    const struct {
        const char* text;
        bool issues_only;
    } filters[] = {{"I", false}, {"IM", false},        {"IMG_0123", false}, {"2019/03", false},
                   {"", true},   {"tuntematon", true}, {"", false}};
    for (const auto& filter : filters) {
        // As the user does it: the toggle first, then the text.
        const double ms = timed([&] {
            window.widgets().issues_only->setChecked(filter.issues_only);
            window.widgets().table_filter->setText(QString::fromUtf8(filter.text));
        });
        std::printf("filter \"%s\"%s: %7.1f ms, %d rows\n", filter.text,
                    filter.issues_only ? " + issues only" : "", ms, table->model()->rowCount());
    }
    print_memory("after sorting and filtering:");
    return 0;
}
