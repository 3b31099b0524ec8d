#include "ui/thumbnail.h"

#include <libheif/heif.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <memory>

#include "catalogue/image_support.h"
#include "catalogue/vocabulary.h"

namespace arkistomo {

namespace {

QImage fit_into(QImage image, int box) {
    if (image.isNull() || (image.width() <= box && image.height() <= box)) return image;
    return image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool is_heif(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
}

struct HeifDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// libheif applies the file's own rotation and mirroring while decoding.
QImage decode_heif(const QString& path) {
    std::unique_ptr<heif_context, HeifDeleter> context(heif_context_alloc());
    if (!context) return {};
    const QByteArray name = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), name.constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* raw_handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw_handle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, HeifDeleter> handle(raw_handle);
    heif_image* raw_image = nullptr;
    if (heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, HeifDeleter> image(raw_image);
    int stride = 0;
    const uint8_t* data =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0) return {};
    return QImage(data, width, height, stride, QImage::Format_RGBA8888).copy();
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
        if (is_heif(path)) return heif_enabled() ? fit_into(decode_heif(path), box) : QImage();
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
