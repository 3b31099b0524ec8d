#include "tools/grey_image.h"

#include <cstddef>
#include <cstring>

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

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

Rgb rgb_at(const unsigned char* line, int x, PixelLayout layout) {
    if (layout == PixelLayout::rgba8888) {
        const unsigned char* pixel = line + 4 * x;
        return {pixel[0], pixel[1], pixel[2]};
    }
    std::uint32_t word;  // 0xffRRGGBB in the machine's byte order
    std::memcpy(&word, line + 4 * x, sizeof word);
    return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
            static_cast<int>(word & 0xff)};
}

}  // namespace

GreyImage grey_of(const DecodedPixels& pixels) {
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0) return {};
    GreyImage grey{pixels.width, pixels.height, {}};
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
    for (int y = 0; y < grey.height; ++y) {
        const unsigned char* line = pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride;
        std::uint8_t* out = grey.pixels.data() + static_cast<std::size_t>(y) * grey.width;
        for (int x = 0; x < grey.width; ++x) {
            const Rgb c = rgb_at(line, x, pixels.layout);
            out[x] = static_cast<std::uint8_t>((299 * c.red + 587 * c.green + 114 * c.blue + 500) / 1000);
        }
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
