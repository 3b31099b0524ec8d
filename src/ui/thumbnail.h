#pragma once
// The thumbnail of the selected record: the image turned upright by its
// orientation and shrunk into THUMBNAIL_SIZE while decoding, or a text that
// says why there is none. Decoded on the calling thread, so the decoder is
// asked for the small size directly: a 50-megapixel JPEG is read at a
// fraction of its size instead of being decoded whole and then scaled.

#include <QImage>
#include <QString>

#include "catalogue/media_record.h"

namespace arkistomo {

inline const QString THUMBNAIL_VIDEO_TEXT =
    QStringLiteral("Video\n(pikkukuvan näyttöä ei vielä luoda)");
inline const QString THUMBNAIL_FAILED_TEXT = QStringLiteral("Pikkukuvaa ei voitu näyttää.");

/// Either an image (text empty) or a text (image null).
struct Thumbnail {
    QImage image;
    QString text;
};

/// What the image area shows for the record. Never throws.
Thumbnail make_thumbnail(const MediaRecord& record);

/// The image file decoded upright and fitted into a square of `box` pixels,
/// never enlarged; a null image when it cannot be read.
QImage load_image_thumbnail(const QString& path, int box);

}  // namespace arkistomo
