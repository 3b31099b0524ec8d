#pragma once
// An 8-bit grey picture, the form the average hash works on: small enough
// to be cheap to turn and resize, and what a JPEG decoder can give directly
// from the brightness it stores.

#include <QImage>
#include <cstdint>
#include <vector>

#include "catalogue/decoded_pixels.h"

namespace arkistomo {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< row after row, top row first
    /// How far the picture reaches across and down, in its own pixels, when
    /// that is less than its width and height: a decoder that shrinks a side
    /// its factor does not divide gives a last column or row standing for
    /// only part of a pixel. Zero means the whole width or height.
    double span_width = 0;
    double span_height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    double across() const { return span_width > 0 ? span_width : width; }
    double down() const { return span_height > 0 ? span_height : height; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

/// The picture in 8-bit grey with the ITU-R BT.601 luma weights
/// (0.299 R + 0.587 G + 0.114 B), rounded to the nearest value; alpha is
/// left out. Empty for no pixels.
GreyImage grey_of(const DecodedPixels& pixels);

/// The same for an image; empty for a null image. Inline: only the window
/// and the tests have images, and the command line does not link Qt's
/// image library.
inline GreyImage grey_of(const QImage& image) {
    if (image.isNull()) return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return grey_of(DecodedPixels{rgb.constBits(), rgb.width(), rgb.height(),
                                 static_cast<int>(rgb.bytesPerLine()), PixelLayout::rgb32});
}

/// The picture turned and mirrored as an EXIF orientation value (1 to 8)
/// says, so that it stands as it is meant to be viewed. Any other value
/// leaves it as it is.
GreyImage upright(const GreyImage& stored, int exif_orientation);

}  // namespace arkistomo
