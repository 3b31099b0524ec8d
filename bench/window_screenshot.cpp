// Renders the main window into a PNG, optionally after a real scan, so its
// layout and colours can be looked at without a display.
//
//   QT_QPA_PLATFORM=offscreen build/bench/window_screenshot OUT.png
//       [--source DIR --destination DIR] [--advanced] [--utilities] [--select ROW]
//       [--size WxH] [--run] [--history HISTORY.png] [--message MESSAGE.png]
//       [--resume READING.png]
//
// --run starts the sort run after the scan (every question answered yes);
// --history grabs the run history window; --message grabs the last message
// shown, as the real message box would show it. --resume presses the resume
// button (every question answered no), grabs the window while the stored run
// is read, and prints how long the questions took to come and the longest
// time the window went without handling its events meanwhile.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

#include "ui/background_work.h"
#include "ui/main_window.h"
#include "ui/thumbnail_label.h"
#include "window_driver.h"

namespace {

using namespace arkistomo;

void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The resume button's reading of a stored run, watched from the event loop.
void show_resume_reading(PhotoSorterApp& window, PrintingDialogs& dialogs, const QString& shot) {
    dialogs.answer = false;
    const int asked = dialogs.questions;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    clock.start();
    window.resume_interrupted_run();
    settle(200);
    window.grab().save(shot);
    while (dialogs.questions == asked && clock.elapsed() < 120000) settle(10);
    std::printf("resume: questions after %lld ms; the window went at most %lld ms without "
                "handling its events\n",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(longest));
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr,
                     "usage: window_screenshot OUT.png [--source DIR --destination DIR] "
                     "[--advanced] [--utilities] [--select ROW] [--size WxH]\n");
        return 2;
    }
    WindowServices services;
    auto dialogs = std::make_shared<PrintingDialogs>();
    services.dialogs = dialogs;
    // A settings file of its own: a measurement neither reads nor changes
    // the settings of the person running it.
    QTemporaryDir settings_folder;
    services.settings_path = settings_folder.filePath(QStringLiteral("asetukset.json"));
    PhotoSorterApp window(services);
    window.show();
    settle(300);
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--advanced")) window.set_advanced_visible(true);
        if (args[i] == QLatin1String("--utilities")) window.set_utilities_visible(true);
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList parts = args[++i].split(QLatin1Char('x'));
            window.resize(parts.value(0).toInt(), parts.value(1).toInt());
        }
        if (args[i] == QLatin1String("--source") && i + 1 < args.size())
            window.widgets().source->setText(args[++i]);
        if (args[i] == QLatin1String("--destination") && i + 1 < args.size())
            window.widgets().destination->setText(args[++i]);
    }
    if (!window.widgets().source->text().isEmpty()) {
        window.scan();
        wait_until_idle(window, 120000);
    }
    if (args.contains(QStringLiteral("--run"))) {
        window.run_sorting();
        wait_until_idle(window, 120000);
    }
    const int resume = args.indexOf(QStringLiteral("--resume"));
    if (resume > 0 && resume + 1 < args.size()) show_resume_reading(window, *dialogs, args[resume + 1]);
    const int history = args.indexOf(QStringLiteral("--history"));
    if (history > 0 && history + 1 < args.size()) {
        window.show_history();
        settle(300);
        if (window.history_window()) window.history_window()->grab().save(args[history + 1]);
    }
    const int message = args.indexOf(QStringLiteral("--message"));
    if (message > 0 && message + 1 < args.size() && !dialogs->last_text.isEmpty()) {
        QMessageBox box(dialogs->last_kind == MessageKind::Warning ? QMessageBox::Warning
                                                                   : QMessageBox::Information,
                        dialogs->last_title, dialogs->last_text, QMessageBox::Ok, &window);
        box.show();
        settle(300);
        box.grab().save(args[message + 1]);
    }
    const int select = args.indexOf(QStringLiteral("--select"));
    if (select > 0 && select + 1 < args.size()) {
        QTreeView* table = window.widgets().table;
        const QModelIndex row = table->model()->index(args[select + 1].toInt(), 0);
        if (row.isValid()) table->setCurrentIndex(row);
    }
    settle(300);
    const QLabel* image = window.widgets().image;
    std::printf("thumbnail area %dx%d, pixmap %dx%d, text \"%s\"\n", image->width(),
                image->height(), image->pixmap().width(), image->pixmap().height(),
                qPrintable(image->text()));
    // How far the page scrolls, and how many whole rows the table shows.
    const auto* page = window.findChild<QScrollArea*>(QStringLiteral("body_scroll"));
    const QTreeView* table = window.widgets().table;
    const int row_height = table->model()->rowCount() > 0
                               ? table->visualRect(table->model()->index(0, 0)).height()
                               : 0;
    std::printf("page scrolls %d px (view %d px); table %d px, %d whole rows in view\n",
                page->verticalScrollBar()->maximum(), page->viewport()->height(), table->height(),
                row_height > 0 ? table->viewport()->height() / row_height : 0);
    // The columns' widths against the table's, and how far it scrolls sideways.
    QStringList widths;
    for (int i = 0; i < table->model()->columnCount(); ++i)
        widths << QString::number(table->columnWidth(i));
    std::printf("columns %s in a %d px view; scrolls sideways %d px\n", qPrintable(widths.join(' ')),
                table->viewport()->width(), table->horizontalScrollBar()->maximum());
    const bool saved = window.grab().save(args[1]);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(args[1]));
    std::fflush(stdout);  // _Exit flushes nothing
    if (background_work_running()) std::_Exit(saved ? 0 : 1);
    return saved ? 0 : 1;
}
