#include "tools/grey_image.h"

namespace arkistomo {

namespace {

// Where the viewed pixel (x, y) lies in the stored picture of size w × h.
struct StoredPosition {
    int x = 0;
    int y = 0;
};

StoredPosition stored_position(int orientation, int x, int y, int w, int h) {
    switch (orientation) {
        case 2:
            return {w - 1 - x, y};  // mirrored left to right
        case 3:
            return {w - 1 - x, h - 1 - y};  // upside down
        case 4:
            return {x, h - 1 - y};  // mirrored top to bottom
        case 5:
            return {y, x};  // mirrored along the main diagonal
        case 6:
            return {y, h - 1 - x};  // stored turned a quarter anticlockwise
        case 7:
            return {w - 1 - y, h - 1 - x};  // mirrored along the other diagonal
        case 8:
            return {w - 1 - y, x};  // stored turned a quarter clockwise
        default:
            return {x, y};
    }
}

}  // namespace

GreyImage grey_of(const QImage& image) {
    if (image.isNull()) return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    GreyImage grey{rgb.width(), rgb.height(), {}};
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
    for (int y = 0; y < grey.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* out = grey.pixels.data() + static_cast<std::size_t>(y) * grey.width;
        for (int x = 0; x < grey.width; ++x)
            out[x] = static_cast<std::uint8_t>(
                (299 * qRed(line[x]) + 587 * qGreen(line[x]) + 114 * qBlue(line[x]) + 500) / 1000);
    }
    return grey;
}

GreyImage upright(const GreyImage& stored, int exif_orientation) {
    if (exif_orientation < 2 || exif_orientation > 8 || stored.empty()) return stored;
    const bool turned = exif_orientation >= 5;  // width and height trade places
    GreyImage viewed{turned ? stored.height : stored.width,
                     turned ? stored.width : stored.height,
                     {},
                     turned ? stored.span_height : stored.span_width,
                     turned ? stored.span_width : stored.span_height};
    viewed.pixels.resize(stored.pixels.size());
    for (int y = 0; y < viewed.height; ++y)
        for (int x = 0; x < viewed.width; ++x) {
            const StoredPosition from =
                stored_position(exif_orientation, x, y, stored.width, stored.height);
            viewed.pixels[static_cast<std::size_t>(y) * viewed.width + x] =
                stored.at(from.x, from.y);
        }
    return viewed;
}

}  // namespace arkistomo
