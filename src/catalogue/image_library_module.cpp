// The image library module: Qt's image readers, the only code of the
// program that uses QtGui apart from the window. Loaded by
// image_library.cpp when they are first needed.

#include "catalogue/image_library_module.h"

#include <QImage>
#include <QImageReader>
#include <type_traits>

namespace arkistomo {
namespace {

// A picture this large is no photo; its header is damaged or made to harm.
bool beyond_limits(const QSize& size, int max_side, unsigned long long max_pixels) {
    return size.width() > max_side || size.height() > max_side ||
           static_cast<unsigned long long>(size.width()) * static_cast<unsigned long long>(size.height()) >
               max_pixels;
}

}  // namespace
}  // namespace arkistomo

extern "C" {

Q_DECL_EXPORT bool arkistomo_image_reads_jpeg_and_png() {
    const auto formats = QImageReader::supportedImageFormats();
    return formats.contains("jpeg") && formats.contains("png");
}

Q_DECL_EXPORT void arkistomo_image_header_size(const QString* path, const char* format, int* width,
                                               int* height) {
    QSize size;
    try {
        QImageReader reader(*path, format);
        reader.setAutoDetectImageFormat(false);
        size = reader.size();
    } catch (...) {
        size = QSize();
    }
    *width = size.width();
    *height = size.height();
}

Q_DECL_EXPORT bool arkistomo_image_decode(const QString* path, int max_side, unsigned long long max_pixels,
                                          arkistomo::PixelSink sink, void* receiver) {
    using namespace arkistomo;
    try {
        QImageReader reader(*path);
        reader.setAutoTransform(true);
        if (beyond_limits(reader.size(), max_side, max_pixels)) return false;
        const QImage image = reader.read();
        if (image.isNull()) return false;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        sink(receiver, DecodedPixels{rgb.constBits(), rgb.width(), rgb.height(),
                                     static_cast<int>(rgb.bytesPerLine()), PixelLayout::rgb32});
        return true;
    } catch (...) {
        return false;
    }
}

}  // extern "C"

// The types the program calls these through.
static_assert(std::is_same_v<decltype(&arkistomo_image_reads_jpeg_and_png),
                             arkistomo::ImageModuleReadsJpegAndPng>);
static_assert(std::is_same_v<decltype(&arkistomo_image_header_size), arkistomo::ImageModuleHeaderSize>);
static_assert(std::is_same_v<decltype(&arkistomo_image_decode), arkistomo::ImageModuleDecode>);
