#pragma once
// Decoding a HEIC/HEIF photo's pixels through libheif, for every place that
// looks at pixels (thumbnail, average hash).

#include <QImage>
#include <QString>

namespace arkistomo {

/// True for the suffixes ".heic" and ".heif", in any letter case.
bool is_heif_path(const QString& path);

/// The primary image, turned and mirrored as the file says, as RGBA; a null
/// image when it cannot be read or decoded. Does not check heif_enabled().
QImage decode_heif_image(const QString& path);

}  // namespace arkistomo
