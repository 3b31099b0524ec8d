#pragma once
// Whether an image file is whole: a cheap look at where its format says
// the data ends, made for every image of a scan. A memory card that fails
// or a copy that was broken off leaves a photo whose header still reads
// well (date, size, device) but whose lower part is lost; such a file must
// not pass as ready to be archived.
//
// Only a few bytes are read beyond the headers that the metadata reader
// has just read: a JPEG's last bytes (its end-of-image marker after the
// first scan), a PNG's last chunk, a WebP's RIFF size, a TIFF's strip and
// tile tables, a HEIF file's item locations and an uncompressed BMP's
// header. Data that cameras append
// after a complete image (a second picture of a multi-picture file,
// Samsung's trailer, a motion photo's video, zero padding) is no damage.
// Only a file that looks damaged is read further, to tell a trailer from
// a cut.
//
// Formats without a cheap test (compressed BMP, GIF, anything unknown)
// count as whole.
// Stateless; any thread may call it.

#include <QString>

namespace arkistomo {

class BlockFile;

/// True when the image's own structure says that data is missing: a JPEG
/// whose scans have no end-of-image marker, a PNG whose last chunk is cut
/// or that has no end chunk, a WebP shorter than its RIFF size, a TIFF
/// whose strips or tiles lie beyond the end of the file, a HEIF file whose
/// image data does, an uncompressed BMP shorter than its rows. False for a whole file, and for a
/// file that cannot be opened (that is a different issue).
bool image_is_truncated(const QString& path);

/// The same for a file already open, read after the metadata reader has
/// read it (one open for both); one that failed to open counts as whole.
/// Its position is left anywhere.
bool image_is_truncated(BlockFile& file);

}  // namespace arkistomo
