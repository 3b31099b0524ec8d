/*
 * Makes small previews of media records: image files are read already scaled down, HEIF files
 * through their own decoder, and every result is shrunk to fit a square box. Any exception while
 * loading gives a null image, and make_thumbnail turns videos, other media types and failed loads
 * into texts shown instead of a picture.
 */
#include "ui/thumbnail.h"

#include <QImageReader>

#include "catalogue/heif_image.h"
#include "catalogue/image_support.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

QImage fit_into(QImage image, int box) {
    // Images already inside the box are returned as they are, so thumbnails are never enlarged.
    if (image.isNull() || (image.width() <= box && image.height() <= box)) return image;
    return image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage read_with_qt(const QString& path, int box) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The orientation is applied after scaling; the box is square, so the
    // fitted size is the same either way round.
    if (size.isValid() && (size.width() > box || size.height() > box))
        reader.setScaledSize(size.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

}  // namespace

QImage load_image_thumbnail(const QString& path, int box) {
    try {
        if (is_heif_path(path))
            return heif_enabled() ? fit_into(decode_heif_image(path), box) : QImage();
        // fit_into runs again for files whose size could not be read beforehand.
        return fit_into(read_with_qt(path, box), box);
    } catch (...) {
        return {};
    }
}

Thumbnail make_thumbnail(const MediaRecord& record) {
    if (record.media_type == MEDIA_VIDEO) return {QImage(), THUMBNAIL_VIDEO_TEXT};
    if (record.media_type != MEDIA_IMAGE)
        return {QImage(), QStringLiteral("%1\n(pikkukuvaa ei muodosteta)").arg(record.media_type)};
    QImage image = load_image_thumbnail(record.source, THUMBNAIL_SIZE);
    if (image.isNull()) return {QImage(), THUMBNAIL_FAILED_TEXT};
    return {image, QString()};
}

}  // namespace arkistomo
