// What the scan's integrity check of images costs beside the scan itself:
// scans a corpus folder (made by make_corpus) the way the window does, then
// runs the check alone over the same images, on one thread and on as many
// as the scan uses, and prints the times and their ratio to the scan's.
// The goal is a check under 5 % of the scan time.
//
// The scan reads each image's metadata and checks it through one open of
// the file, so what the check adds there is less than the check alone
// costs (which opens the file itself): the metadata reads are timed with
// and without the check on the same open, alternately, and the difference
// is given as the check's share of the scan.
//
//   integrity_bench FOLDER [RUNS]     (RUNS defaults to 3; the median is shown)
//
// The folder is read once untimed first, so the figures are for files in
// the page cache: the reading code, not the disk. Beside the wall-clock
// times, the processor time of the scan and of the check (all threads) is
// shown: on a machine shared with other work it is the steadier figure,
// and the scan spreads over more threads than there are cores. On a cold disk the check
// adds one read at each JPEG's end (the rest of its bytes are near the
// headers that the scan has just read).

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "catalogue/block_file.h"
#include "catalogue/image_integrity.h"
#include "catalogue/image_metadata.h"
#include "catalogue/media_discovery.h"
#include "preview/scan_worker.h"

namespace {

using namespace arkistomo;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// Processor time of the whole process so far, in seconds.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Wall-clock and processor seconds of one measured step.
struct Times {
    double wall = 0;
    double cpu = 0;
};

// Seconds for one whole scan of the folder, as the window makes it.
Times scan_seconds(const QString& folder, int& images) {
    ScanOptions options;
    options.source = folder;
    options.destination = folder + QStringLiteral("_kohde");
    std::atomic<bool> cancel{false};
    std::shared_ptr<ScanResult> result;
    QElapsedTimer timer;
    const double cpu = cpu_seconds();
    timer.start();
    scan_worker(
        options, PreviewSignature{}, cancel,
        [&](ScanEvent event) {
            if (auto* done = std::get_if<ScanDone>(&event)) result = done->result;
        },
        ScanEnvironment{});
    const Times times{timer.nsecsElapsed() / 1e9, cpu_seconds() - cpu};
    images = result ? result->image_count : 0;
    return times;
}

std::vector<QString> image_paths(const QString& folder) {
    std::vector<QString> paths;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (media_type_for_path(path) == MEDIA_IMAGE) paths.push_back(path);
    }
    return paths;
}

// The check over all paths on `threads` threads, as the scan spreads its
// reads (the scan takes twice the cores, 2 to 8).
Times check_seconds(const std::vector<QString>& paths, unsigned threads, int& damaged) {
    std::atomic<int> found{0};
    std::atomic<std::size_t> next{0};
    QElapsedTimer timer;
    const double cpu = cpu_seconds();
    timer.start();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < paths.size(); i = next++)
                if (image_is_truncated(paths[i])) ++found;
        });
    for (std::thread& worker : workers) worker.join();
    damaged = found;
    return {timer.nsecsElapsed() / 1e9, cpu_seconds() - cpu};
}

// Processor seconds of reading every image's metadata as the scan does,
// through one open of the file, with or without the check on that open,
// on one thread.
double shared_open_seconds(const std::vector<QString>& paths, bool check, int& damaged) {
    int found = 0;
    const double cpu = cpu_seconds();
    for (const QString& path : paths) {
        BlockFile file(path);
        file.open_for_reading();
        const ImageMetadata meta = get_image_metadata(file);
        if (check && meta.issues.isEmpty() && image_is_truncated(file)) ++found;
    }
    damaged = found;
    return cpu_seconds() - cpu;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()) {
        std::fprintf(stderr, "usage: integrity_bench FOLDER [RUNS]\n");
        return 2;
    }
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::vector<QString> paths = image_paths(folder);
    int images = 0, damaged = 0;
    scan_seconds(folder, images);  // warms the page cache
    const unsigned threads = std::clamp(2 * std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<double> scans, serial, parallel, scan_cpus, check_cpus, reads, checked_reads, added_reads;
    for (int i = 0; i < runs; ++i) {
        const Times scanned = scan_seconds(folder, images);
        scans.push_back(scanned.wall);
        scan_cpus.push_back(scanned.cpu);
        const Times checked = check_seconds(paths, 1, damaged);
        serial.push_back(checked.wall);
        check_cpus.push_back(checked.cpu);
        parallel.push_back(check_seconds(paths, threads, damaged).wall);
        int unused = 0;
        reads.push_back(shared_open_seconds(paths, false, unused));
        checked_reads.push_back(shared_open_seconds(paths, true, unused));
        added_reads.push_back(checked_reads.back() - reads.back());
    }
    const double scan = median(scans), one = median(serial), spread = median(parallel);
    const double scan_cpu = median(scan_cpus), check_cpu = median(check_cpus);
    std::printf("images: %d (checked: %zu, damaged: %d)\n", images, paths.size(), damaged);
    std::printf("scan (with the check): %.3f s\n", scan);
    std::printf("check alone, 1 thread:  %.3f s (%.1f %% of the scan), %.1f us per image\n", one,
                100.0 * one / scan, paths.empty() ? 0.0 : 1e6 * one / paths.size());
    std::printf("check alone, %u threads: %.3f s (%.1f %% of the scan)\n", threads, spread,
                100.0 * spread / scan);
    std::printf("processor time: scan %.3f s, check %.3f s (%.1f %% of the scan's), %.1f us per image\n",
                scan_cpu, check_cpu, 100.0 * check_cpu / scan_cpu,
                paths.empty() ? 0.0 : 1e6 * check_cpu / paths.size());
    const double read = median(reads), checked_read = median(checked_reads);
    const double added = median(added_reads);  // of pairs run back to back
    std::printf("metadata reads, 1 thread: %.3f s alone, %.3f s with the check on the same open\n",
                read, checked_read);
    std::printf("the check adds: %.4f s (%.1f %% of the scan's processor time), %.1f us per image\n",
                added, 100.0 * added / scan_cpu, paths.empty() ? 0.0 : 1e6 * added / paths.size());
    return 0;
}
