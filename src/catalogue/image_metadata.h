#pragma once
// What an image file says about itself: capture date, pixel size and the
// make and model of the device, read from the header and the EXIF data
// without decoding any pixels (this runs for every image of a scan).
//
// JPEG, PNG, TIFF, BMP, GIF and WebP are read with Exiv2; HEIC and HEIF with
// libheif (in the HEIC reader module, heif_image.h), whose EXIF block Exiv2
// then parses. The format is recognised from
// the file's content, not from its name. Damaged files keep what can still
// be read: what Exiv2 had read before it gave up, a JPEG's frame header and
// EXIF segment on their own, and the header size from Qt's reader for BMP
// (whose OS/2 form Exiv2 misreads), GIF and WebP.
//
// Thread safety: get_image_metadata may be called from several threads at
// once. The first call sets the readers up: Exiv2's warnings and those of
// Qt's image readers (the logging category qt.gui.imageio) muted for the
// whole process, and Exiv2's XMP parser initialised with a lock, which
// Exiv2 requires for concurrent use.

#include "common/local_datetime.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Exiv2 {
class ExifData;
}

namespace arkistomo {

class BlockFile;

struct ImageMetadata {
    std::optional<LocalDateTime> capture_date;
    std::optional<int> width;
    std::optional<int> height;
    QStringList issues;  ///< empty, or just "Kuva ei avaudu"
    QString device;      ///< EXIF make and model, possibly empty
};

/// Reads the image's header and EXIF. The date comes from the main EXIF
/// directory (IFD0) when any of DateTimeOriginal, DateTimeDigitized and
/// DateTime there holds a date, otherwise from the Exif sub-directory in
/// the same order. Never fails: a file that cannot be opened or read for
/// any reason (missing, empty, not an image, damaged, HEIC without HEIF
/// support) gives no date, no size, the issue "Kuva ei avaudu" and an empty
/// device.
ImageMetadata get_image_metadata(const QString& path);

/// The same for a file already open (or that failed to open: that one is
/// unreadable), so that other checks can read the same open file after
/// this. Its position is left anywhere.
ImageMetadata get_image_metadata(BlockFile& file);

/// The device text of the main EXIF directory: Make, then Model, each
/// trimmed and left out when empty or equal (after case folding) to a part
/// already taken, joined with one space. "Canon" + "Canon EOS R5" gives
/// "Canon Canon EOS R5"; "Apple" + "APPLE" gives "Apple".
QString extract_exif_device(const Exiv2::ExifData& exif);

}  // namespace arkistomo
