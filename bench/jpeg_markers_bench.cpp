// A JPEG packed with comment segments and a broken ICC profile, as some
// programs' exports are: Exiv2 gives up on the profile, and the size and
// EXIF must come from reading the header in time proportional to the file.
// Prints the time of one metadata read for a small and a large such file,
// and for comparison Qt's JPEG reader asked for the same size (for the small
// file only: Qt keeps every marker, and the large one would take minutes).
//
//   jpeg_markers_bench

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <functional>

#include "catalogue/image_metadata.h"

namespace {

QByteArray segment(uchar marker, const QByteArray& payload) {
    const auto length = static_cast<quint16>(payload.size() + 2);
    QByteArray bytes(1, '\xff');
    bytes.append(static_cast<char>(marker));
    bytes.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xff));
    return bytes + payload;
}

QByteArray camera_jpeg(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("pohja.jpg"));
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(path, "JPEG", 85);
    auto exiv = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    exiv->readMetadata();
    exiv->exifData()["Exif.Image.Make"] = "Canon";
    exiv->exifData()["Exif.Photo.DateTimeOriginal"] = "2024:06:23 14:28:55";
    exiv->writeMetadata();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The JPEG with `comments` comment segments and a broken ICC profile after
// its EXIF segment.
QString write_marker_heavy(const QString& folder, const QByteArray& jpeg, int comments) {
    QByteArray extra = segment(0xE2, QByteArray("ICC_PROFILE\0\0\0", 14) + QByteArray(40, 'x'));
    for (int i = 0; i < comments; ++i) extra += segment(0xFE, QByteArrayLiteral("kommentti"));
    const qsizetype tables = jpeg.indexOf(QByteArray::fromHex("ffdb"));
    QByteArray bytes = jpeg;
    bytes.insert(tables, extra);
    const QString path = QDir(folder).filePath(QStringLiteral("merkit_%1.jpg").arg(comments));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

double milliseconds_of(const std::function<bool()>& work, bool& ok) {
    QElapsedTimer timer;
    timer.start();
    ok = work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray jpeg = camera_jpeg(dir.path());
    std::printf("%-10s %10s %16s %16s\n", "comments", "bytes", "metadata ms", "Qt size() ms");
    for (const int comments : {20'000, 300'000}) {
        const QString path = write_marker_heavy(dir.path(), jpeg, comments);
        bool ours = false;
        bool qt = false;
        const double ours_ms = milliseconds_of(
            [&] {
                const arkistomo::ImageMetadata m = arkistomo::get_image_metadata(path);
                return m.width == 640 && m.capture_date.has_value();
            },
            ours);
        std::printf("%-10d %10lld %13.1f%s", comments, static_cast<long long>(QFile(path).size()),
                    ours_ms, ours ? "   " : " !!");
        if (comments <= 20'000) {
            const double qt_ms =
                milliseconds_of([&] { return QImageReader(path).size().width() == 640; }, qt);
            std::printf(" %13.1f%s", qt_ms, qt ? "   " : " !!");
        }
        std::printf("\n");
    }
    return 0;
}
