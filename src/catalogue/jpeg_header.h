#pragma once
// The frame size and the EXIF block of a JPEG, found by walking its marker
// segments from the start of the file up to the frame header. Nothing is
// decoded and no segment is kept but the EXIF one, so the time is bounded
// by the file's length however many comment or application segments it
// holds (a general-purpose decoder keeps them all, and slows down with the
// square of their number).
//
// Stateless; any thread may call it.

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

namespace arkistomo {

class BlockFile;

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;  ///< colour channels: 1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK
    QByteArray exif;  ///< the TIFF structure of the first APP1 "Exif" segment; empty when none
};

/// The header of the JPEG on the device, read from its current position.
/// Nothing when it does not start as a JPEG, or ends or breaks before its
/// frame header.
std::optional<JpegHeader> read_jpeg_header(QIODevice& device);

/// The same for a file; nothing also when the file cannot be opened.
std::optional<JpegHeader> read_jpeg_header(const QString& path);

/// Where the JPEG's first scan starts (the offset of its start-of-scan
/// marker in the file), found by the same walk over the segments.
/// Everything before it is headers, among them an EXIF thumbnail with an
/// end-of-image marker of its own. Nothing when the file does not start as
/// a JPEG, or ends or breaks before a scan.
std::optional<qint64> jpeg_first_scan_offset(BlockFile& file);

}  // namespace arkistomo
