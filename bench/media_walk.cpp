// How fast the media walk goes through a large tree.
//
//   build/bench/media_walk [files] [folder]
//
// Without a folder, makes a tree of `files` small files (default 50 000,
// 100 to a folder, three levels deep, one in ten not media) in a temporary
// folder, walks it a few times and prints the best time, beside a plain
// recursive QDirIterator listing of the same tree for comparison. With a
// folder, walks that folder instead.

#include "catalogue/media_discovery.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace arkistomo;

namespace {

void make_tree(const QString& root, int files) {
    for (int i = 0; i < files; ++i) {
        const int folder = i / 100;
        const QString dir = QStringLiteral("%1/v%2/k%3/p%4").arg(root).arg(folder / 100).arg(folder / 10).arg(folder);
        if (i % 100 == 0) QDir().mkpath(dir);
        QFile file(QStringLiteral("%1/IMG_%2.%3").arg(dir).arg(i).arg(i % 10 == 0 ? "txt" : "jpg"));
        file.open(QIODevice::WriteOnly);
    }
}

template <typename Work>
double best_ms(Work work, int rounds = 5) {
    double best = 1e18;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir temp;
    QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    if (argc <= 2) make_tree(root, files);
    MediaFilter filter;
    filter.excluded_folders = parse_excluded_folders(DEFAULT_EXCLUDED_FOLDERS);

    long found = 0;
    const double walk_ms = best_ms([&] {
        found = 0;
        iter_media_files(root, QStringLiteral("/nonexistent/destination"), true, filter,
                         [&](const QString&) { return ++found, true; });
    });
    long listed = 0;
    const double qt_ms = best_ms([&] {
        listed = 0;
        QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            listed += is_media_file(it.fileName());
        }
    });
    QTextStream out(stdout);
    out << "media walk:       " << found << " files in " << walk_ms << " ms ("
        << (walk_ms > 0 ? found / walk_ms * 1000 : 0) << " files/s)\n";
    out << "QDirIterator ref: " << listed << " files in " << qt_ms << " ms\n";
    return 0;
}
