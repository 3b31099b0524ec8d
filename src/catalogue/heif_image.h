#pragma once
// HEIC/HEIF photos as the program reads them: decoded pixels for every
// place that looks at pixels (thumbnail, average hash), and the container's
// size and EXIF block for the metadata. libheif lives in the HEIC reader
// module beside the program, loaded when it is first needed
// (heif_module.h).
//
// Nothing but the loaded module is shared between calls, so any thread may
// read.

#include <QImage>
#include <QString>
#include <optional>

#include "catalogue/heif_module.h"

class QIODevice;

namespace arkistomo {

/// True for the suffixes ".heic" and ".heif", in any letter case.
bool is_heif_path(const QString& path);

/// Whether the HEIC reader module is loaded and its libheif has an HEVC
/// decoder. Loads the module; heif_enabled() asks this once.
bool heif_reader_can_decode();

/// The version of libheif that the program runs with ("1.15.1"), as the
/// library itself reports it; when the HEIC reader cannot be used, says so
/// in Finnish instead, with the reason: no HEIC photo then gets a date, a
/// device or a thumbnail. Loads the module.
QString heif_reader_version();

/// Decodes the primary image, turned and mirrored as the file says, and
/// hands its pixels (RGBA) to `sink`; false (and no call) when it cannot be
/// read or decoded. Does not check heif_enabled().
bool decode_heif_pixels(const QString& path, PixelSink sink, void* receiver);

/// The same as an image; a null image when it cannot be read or decoded.
/// Inline: only the window makes images, and the command line does not
/// link Qt's image library.
inline QImage decode_heif_image(const QString& path) {
    QImage image;
    decode_heif_pixels(
        path,
        [](void* receiver, const DecodedPixels& pixels) {
            *static_cast<QImage*>(receiver) =
                QImage(pixels.data, pixels.width, pixels.height, pixels.stride, QImage::Format_RGBA8888).copy();
        },
        &image);
    return image;
}

/// The primary image's size and EXIF block from the file's boxes, nothing
/// decoded; nothing when the file is no HEIF container (libheif turns it
/// away after its first few bytes) or the module is not loaded. Does not
/// check heif_enabled().
std::optional<HeifHeader> read_heif_header(QIODevice& file, qint64 max_exif_bytes);

}  // namespace arkistomo
