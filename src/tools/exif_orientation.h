#pragma once
// The orientation tag of a picture's EXIF block: how the stored pixels must
// be turned or mirrored to stand as the photo was taken. Only the first
// directory is looked at, where the tag belongs; nothing else is parsed.

#include <QByteArray>

namespace arkistomo {

/// The orientation of pixels that stand as they are stored.
inline constexpr int EXIF_AS_STORED = 1;

/// The orientation (1 to 8) in the TIFF structure of an EXIF block (the
/// bytes after "Exif\0\0"), in either byte order. 1 (as stored) when there
/// is no such tag, when it is not a single short value from 1 to 8, or
/// when the block is broken. Never reads outside the block.
int exif_orientation(const QByteArray& tiff);

}  // namespace arkistomo
