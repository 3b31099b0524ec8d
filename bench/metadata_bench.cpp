// Image metadata throughput: makes N small JPEGs with EXIF in a temporary
// folder, then walks the folder and reads every file's metadata the way a
// scan does. Prints files per second and the peak resident set size.
//
//   metadata_bench [N]      (N defaults to 2000)
//
// The files are fresh in the page cache, so this measures the reader, not
// the disk.

#include "catalogue/image_metadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

const QByteArray TEMPLATE_DATE = "2024:06:23 14:28:55";

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) ^ y, (y * 5) ^ x, (x * y) & 0xff));
    return image;
}

// One JPEG with typical camera EXIF (including a thumbnail), made once; the
// others are its bytes with another DateTimeOriginal (same length, so no
// offsets move).
QByteArray template_jpeg(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("template.jpg"));
    const QString thumb = QDir(folder).filePath(QStringLiteral("thumb.jpg"));
    if (!pattern(320, 240).save(path, "JPEG", 85)) return {};
    if (!pattern(160, 120).save(thumb, "JPEG", 70)) return {};
    auto exiv = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    exiv->readMetadata();
    Exiv2::ExifData& exif = exiv->exifData();
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS R5";
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.DateTimeOriginal"] = TEMPLATE_DATE.toStdString();
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    Exiv2::ExifThumb(exif).setJpegThumbnail(QFile::encodeName(thumb).toStdString());
    exiv->writeMetadata();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(path);
    QFile::remove(thumb);
    return bytes;
}

bool write_copies(const QString& folder, const QByteArray& original, int count) {
    const qsizetype at = original.indexOf(TEMPLATE_DATE);
    if (at < 0) return false;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = original;
        const QByteArray date = QStringLiteral("20%1:%2:%3 %4:%5:%6")
                                    .arg(10 + i % 15, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(i % 24, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                                    .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        bytes.replace(at, date.size(), date);
        // A hundred files a folder, as a camera card or a phone dump has.
        const QString sub = QDir(folder).filePath(QStringLiteral("kansio_%1").arg(i / 100, 4, 10, QLatin1Char('0')));
        QDir().mkpath(sub);
        QFile file(QDir(sub).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    }
    return true;
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: metadata_bench [N]\n");
        return 2;
    }
    QTemporaryDir folder;
    const QByteArray original = template_jpeg(folder.path());
    if (original.isEmpty() || !write_copies(folder.path(), original, count)) {
        std::fprintf(stderr, "could not make the test files\n");
        return 1;
    }
    std::printf("%d JPEGs of %lld bytes in %s\n", count, static_cast<long long>(original.size()),
                qPrintable(folder.path()));
    const long rss_before = peak_rss_kib();

    QElapsedTimer timer;
    timer.start();
    int files = 0, dated = 0, unreadable = 0;
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const arkistomo::ImageMetadata m = arkistomo::get_image_metadata(it.next());
        ++files;
        dated += m.capture_date ? 1 : 0;
        unreadable += m.issues.isEmpty() ? 0 : 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;

    std::printf("walk + get_image_metadata: %d files (%d dated, %d unreadable) in %.3f s\n", files,
                dated, unreadable, seconds);
    std::printf("files per second: %.0f\n", files / seconds);
    std::printf("peak RSS: %ld KiB (%ld KiB before reading)\n", peak_rss_kib(), rss_before);
    return dated == count ? 0 : 1;
}
