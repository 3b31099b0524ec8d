#pragma once
// Qt's image readers as the program uses them: a header's size for the
// formats Exiv2 falls short on, and decoded pixels for the similar-image
// search. They live in the image library module beside the program, loaded
// when first needed (image_library_module.h); without the module no header
// size and no pixels come from them, as when Qt's reader fails.
//
// Nothing but the loaded module is shared between calls, so any thread may
// read.

#include <QByteArray>
#include <QSize>
#include <QString>

#include "catalogue/decoded_pixels.h"

namespace arkistomo {

/// Whether the module is loaded and has Qt's readers for JPEG and PNG.
/// Loads the module.
bool image_library_reads_jpeg_and_png();

/// The picture's size as its header says, read by Qt's reader for that one
/// format ("bmp", "gif", "webp"); invalid when it cannot be read.
QSize image_header_size(const QString& path, const QByteArray& format);

/// Decodes the file in its viewing orientation and hands its pixels
/// (PixelLayout::rgb32) to `sink`; false (and no call) when it cannot, or
/// when its header claims a side longer than `max_side` or more than
/// `max_pixels` pixels.
bool decode_image_pixels(const QString& path, int max_side, unsigned long long max_pixels, PixelSink sink,
                         void* receiver);

}  // namespace arkistomo
