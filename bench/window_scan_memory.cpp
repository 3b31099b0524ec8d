// The window after a real scan, for the memory benchmark: scans SOURCE into
// the plan for DESTINATION offscreen, lets the table and the summary fill,
// and prints the rows, the seconds and the peak resident memory.
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/window_scan_memory SOURCE DESTINATION
//
// bench/memory_bench.sh runs it under GNU time, whose peak includes the exit.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

#include "ui/background_work.h"
#include "ui/main_window.h"
#include "window_driver.h"

namespace {

/// The process's own peak resident memory in kB (VmHWM), 0 where unknown.
long peak_kb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace arkistomo;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_scan_memory SOURCE DESTINATION\n");
        return 2;
    }
    WindowServices services;
    services.dialogs = std::make_shared<PrintingDialogs>();
    QTemporaryDir settings_folder;
    services.settings_path = settings_folder.filePath(QStringLiteral("asetukset.json"));
    PhotoSorterApp window(services);
    window.show();
    QApplication::processEvents();
    window.widgets().source->setText(QString::fromLocal8Bit(argv[1]));
    window.widgets().destination->setText(QString::fromLocal8Bit(argv[2]));
    QElapsedTimer clock;
    clock.start();
    window.scan();
    wait_until_idle(window, 3'600'000);
    QApplication::processEvents();  // the first paint of the filled table
    std::printf("rows %d, %.2f s, peak %ld kB\n", window.widgets().table->model()->rowCount(),
                clock.elapsed() / 1000.0, peak_kb());
    if (background_work_running()) std::_Exit(0);
    return 0;
}
