// How long the selected-file panel takes to show a large photo: the JPEG
// decoder is asked for the thumbnail size directly, against decoding the
// whole picture and scaling it afterwards.
//
//   QT_QPA_PLATFORM=offscreen build/bench/thumbnail_bench [width] [height]

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "ui/thumbnail.h"
#include "vocabulary/vocabulary.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int width = argc > 1 ? std::atoi(argv[1]) : 8660;
    const int height = argc > 2 ? std::atoi(argv[2]) : 5773;  // about 50 megapixels
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suuri.jpg"));
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xff);
    }
    if (!picture.save(path, "JPEG", 90)) return 1;
    picture = QImage();

    auto start = Clock::now();
    const QImage thumbnail = arkistomo::load_image_thumbnail(path, arkistomo::THUMBNAIL_SIZE);
    const double scaled_decode = ms_since(start);
    // Qt refuses to decode a picture this large whole unless told otherwise.
    QImageReader::setAllocationLimit(0);
    start = Clock::now();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage full = reader.read().scaled(arkistomo::THUMBNAIL_SIZE, arkistomo::THUMBNAIL_SIZE,
                                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const double full_decode = ms_since(start);
    std::printf("%d x %d JPEG -> %d x %d thumbnail\n", width, height, thumbnail.width(),
                thumbnail.height());
    std::printf("decoded at thumbnail size: %.0f ms\n", scaled_decode);
    std::printf("decoded whole, then scaled: %.0f ms (%d x %d)\n", full_decode, full.width(),
                full.height());
    return 0;
}
