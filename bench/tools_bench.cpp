// Times the analysis tools' engines on a folder, without the scan, so that
// they can be set beside the programs a user would pick instead:
//
//   build-rel/bench/tools_bench duplicates FOLDER    # SHA-256 search of every file
//   build-rel/bench/tools_bench similar FOLDER       # average hash of every JPEG/PNG
//   build-rel/bench/tools_bench make-photos N FOLDER # N photo-like JPEGs, in fours
//   build-rel/bench/tools_bench hash-check FOLDER    # JPEG luma by scale against full decoding
//   build-rel/bench/tools_bench luma-speed FOLDER    # 1/8 luma: the library against the DC reader
//   build-rel/bench/tools_bench hashes FOLDER        # every image's average hash, to compare
//   builds
//
// make-photos writes groups of four: a scene, the same scene re-saved at a
// lower quality, the scene resized to 80 %, and an unrelated scene.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>

#include "catalogue/jpeg_header.h"
#include "tools/average_hash.h"
#include "tools/duplicate_finder.h"
#include "tools/jpeg_luma.h"
#include "tools/similar_images.h"

using namespace arkistomo;

namespace {

QStringList files_below(const QString& folder, const QStringList& suffixes) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (suffixes.isEmpty() || suffixes.contains(QFileInfo(path).suffix().toLower()))
            files << path;
    }
    files.sort();
    return files;
}

QImage scene(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    const int r0 = random() % 200, g0 = random() % 200, b0 = random() % 200;
    // Sensor-like noise keeps the files as large as real photos of the size;
    // smooth synthetic pictures would compress to a tenth and decode faster.
    std::uint32_t noise = seed * 2654435761u + 1;
    auto grain = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<int>(noise >> 27) - 16;
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] =
                qRgb(std::clamp((r0 + x * 55 / width) % 256 + grain(), 0, 255),
                     std::clamp((g0 + y * 55 / height) % 256 + grain(), 0, 255),
                     std::clamp((b0 + (x + y) * 40 / (width + height)) % 256 + grain(), 0, 255));
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor(random() % 256, random() % 256, random() % 256));
        const double cx = random() % width, cy = random() % height;
        const double rx = width * (0.05 + (random() % 20) / 100.0),
                     ry = height * (0.05 + (random() % 20) / 100.0);
        if (i % 2)
            painter.drawEllipse(QPointF(cx, cy), rx, ry);
        else
            painter.drawRect(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry));
    }
    return image;
}

int make_photos(int count, const QString& folder) {
    QDir().mkpath(folder);
    const int width = 2000, height = 1500;  // 3 megapixels: 2 000 of them are made in minutes
    QImage base;
    for (int i = 0; i < count; ++i) {
        const int group = i / 4;
        const QString path = QDir(folder).filePath(QString("IMG_%1.jpg").arg(i, 5, 10, QChar('0')));
        if (i % 4 == 0) base = scene(width, height, 1000 + group);
        bool ok = false;
        switch (i % 4) {
            case 0:
                ok = base.save(path, "JPEG", 90);
                break;
            case 1:
                ok = base.save(path, "JPEG", 60);
                break;
            case 2:
                ok = base.scaled(width * 4 / 5, height * 4 / 5, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation)
                         .save(path, "JPEG", 85);
                break;
            default:
                ok = scene(width, height, 900000 + group).save(path, "JPEG", 90);
                break;
        }
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

int duplicates(const QString& folder) {
    std::vector<MediaRecord> records;
    for (const QString& path : files_below(folder, {})) {
        MediaRecord r;
        r.source = path;
        r.size_bytes = QFileInfo(path).size();
        records.push_back(r);
    }
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> cancel{false};
    std::shared_ptr<DuplicateResult> result;
    duplicate_worker(records, QString(), cancel, [&](DuplicateEvent e) {
        if (auto* d = std::get_if<DuplicateDone>(&e)) result = d->result;
    });
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!result) return 1;
    std::printf("files %zu hashed %d groups %zu in groups %d seconds %.3f\n", records.size(),
                result->scanned, result->groups.size(), result->file_count(), seconds);
    return 0;
}

int similar(const QString& folder) {
    std::vector<SimilarCandidate> candidates;
    for (const QString& path : files_below(folder, {"jpg", "jpeg", "png"}))
        candidates.push_back({std::make_shared<MediaRecord>(), path});
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> cancel{false};
    std::optional<SimilarDone> done;
    similar_worker(candidates, cancel, [&](SimilarEvent e) {
        if (auto* d = std::get_if<SimilarDone>(&e)) done = std::move(*d);
    });
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!done) return 1;
    std::size_t grouped = 0;
    for (const auto& g : done->groups) grouped += g.size();
    std::printf("images %zu groups %zu in groups %zu failures %lld seconds %.3f\n",
                candidates.size(), done->groups.size(), grouped,
                static_cast<long long>(done->failures.size()), seconds);
    return 0;
}

// How far the hashes of the JPEG luma decoded at each scale of eighths lie
// from the hash of the whole picture decoded in colour (the definition:
// full size, BT.601 grey of the RGB pixels), image by image: a count per
// distance in bits, and the single-thread time of each way.
struct ScaleTally {
    std::map<int, int> by_distance;
    qint64 ns = 0;
};

int hash_check(const QString& folder) {
    std::map<int, ScaleTally> by_eighths;  // 0: the whole picture in colour
    for (const QString& path : files_below(folder, {"jpg", "jpeg"})) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return 1;
        const QByteArray jpeg = file.readAll();
        QElapsedTimer clock;
        clock.start();
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const auto full = average_hash_of_image(reader.read());
        by_eighths[0].ns += clock.nsecsElapsed();
        const std::optional<JpegHeader> header = read_jpeg_header(path);
        if (!full || !header) return 1;
        const int shorter = std::min(header->width, header->height);
        for (int eighths = 1; eighths <= 8; ++eighths) {
            clock.start();
            // The least side that makes the decoder pick exactly this scale.
            const auto luma = decode_jpeg_luma(jpeg, (shorter * eighths + 7) / 8);
            const auto reduced = luma ? average_hash_of_grey(*luma) : std::nullopt;
            by_eighths[eighths].ns += clock.nsecsElapsed();
            if (!reduced) return 1;
            ++by_eighths[eighths].by_distance[hamming_distance(*reduced, *full)];
        }
    }
    for (const auto& [eighths, tally] : by_eighths) {
        std::printf(eighths ? "luma %d/8:" : "colour, whole:", eighths);
        std::printf(" %.3f s, one thread;", tally.ns / 1e9);
        for (const auto& [distance, count] : tally.by_distance)
            std::printf(" %d bits: %d", distance, count);
        std::printf("\n");
    }
    return 0;
}

// The 1/8 luma of every JPEG, the files already in memory, on one thread:
// the JPEG library's decoder against the DC reader, and whether the two
// gave the same pixels.
int luma_speed(const QString& folder) {
    std::vector<QByteArray> jpegs;
    for (const QString& path : files_below(folder, {"jpg", "jpeg"})) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return 1;
        jpegs.push_back(file.readAll());
    }
    std::vector<std::uint8_t> first_pixels;
    qint64 library_ns = 0;
    qint64 dc_ns = 0;
    int same = 0;
    int dc_declined = 0;
    for (const QByteArray& jpeg : jpegs) {
        QElapsedTimer clock;
        clock.start();
        const auto library = decode_jpeg_luma(jpeg, 1, JpegLumaDecoder::library);
        library_ns += clock.nsecsElapsed();
        clock.start();
        const auto dc = decode_jpeg_luma(jpeg, 1, JpegLumaDecoder::dc_only);
        dc_ns += clock.nsecsElapsed();
        if (!dc)
            ++dc_declined;
        else if (library && library->pixels == dc->pixels)
            ++same;
    }
    const double megabytes =
        std::accumulate(jpegs.begin(), jpegs.end(), 0.0,
                        [](double sum, const QByteArray& j) { return sum + j.size(); }) /
        1e6;
    std::printf(
        "jpegs %zu (%.0f MB); library %.3f s; DC reader %.3f s (%.2f ms each); same pixels %d; "
        "declined %d\n",
        jpegs.size(), megabytes, library_ns / 1e9, dc_ns / 1e9,
        dc_ns / 1e6 / std::max<std::size_t>(jpegs.size(), 1), same, dc_declined);
    return same + dc_declined == static_cast<int>(jpegs.size()) ? 0 : 1;
}

// Every image's average hash, one line each, so that two builds can be
// shown to give the same answers.
int hashes(const QString& folder) {
    for (const QString& path : files_below(folder, {"jpg", "jpeg", "png"})) {
        const std::optional<std::uint64_t> hash = average_hash(path);
        std::printf("%s %s\n", qPrintable(QFileInfo(path).fileName()),
                    hash ? qPrintable(QString::number(*hash, 16).rightJustified(16, '0')) : "-");
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "duplicates") return duplicates(args[1]);
    if (args.size() == 2 && args[0] == "similar") return similar(args[1]);
    if (args.size() == 2 && args[0] == "hash-check") return hash_check(args[1]);
    if (args.size() == 2 && args[0] == "luma-speed") return luma_speed(args[1]);
    if (args.size() == 2 && args[0] == "hashes") return hashes(args[1]);
    if (args.size() == 3 && args[0] == "make-photos") return make_photos(args[1].toInt(), args[2]);
    std::fprintf(
        stderr,
        "usage: tools_bench duplicates|similar|hash-check|luma-speed|hashes FOLDER | make-photos "
        "N FOLDER\n");
    return 2;
}
