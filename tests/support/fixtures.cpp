/*
 * Builds the files that tests work on: a temporary folder, plain files, gradient JPEG and PNG
 * images, HEIC images through libheif, hand-made JPEG segments and ffmpeg videos. QImage saves
 * each image first, and when tags are given Exiv2 reopens the file to write its EXIF. For a HEIC,
 * Exiv2 encodes a bare TIFF block and libheif attaches it. EnvironmentScope saves one environment
 * variable and puts it back when the scope ends.
 */
#include "support/fixtures.h"

#include <libheif/heif.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <exiv2/exiv2.hpp>
#include <stdexcept>

namespace arkistomo::test {

TempFolder::TempFolder() {
    // A QTemporaryDir that could not be created fails here, at construction, before any path below
    // it is given out.
    if (!dir_.isValid()) throw std::runtime_error("temporary folder");
}

QString TempFolder::file(const QString& relative) const {
    QString full = QDir(dir_.path()).filePath(relative);
    // Parent folders are made when the path is given out, so callers can write nested names such
    // as "kansio/a.json" without calling mkpath themselves.
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write fixture");
    file.write(bytes);
}

std::optional<LocalDateTime> local_time_of(qint64 seconds) {
    // Going through QDateTime applies this machine's time zone, so the expected value matches what
    // a time stamp reads as on the same machine.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    return LocalDateTime::from_parts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                     t.time().minute(), t.time().second());
}

namespace {

QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255) / std::max(1, width), (y * 255) / std::max(1, height), 90));
    return image;
}

void write_exif(const QString& path, const ExifTags& exif) {
    // With no tags, the file stays exactly as QImage saved it.
    if (exif.empty()) return;
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData& data = image->exifData();
    // operator[] adds the key or replaces its existing value.
    for (const auto& [key, value] : exif) data[key] = value;
    image->writeMetadata();
}

void save_image(const QString& path, int w, int h, const char* format, const ExifTags& exif) {
    write_image(path, gradient(w, h), format, exif);
}

}  // namespace

void write_image(const QString& path, const QImage& image, const char* format, const ExifTags& exif,
                 int quality) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A quality of -1 lets Qt use its default.
    if (!image.save(path, format, quality)) throw std::runtime_error("cannot save fixture image");
    write_exif(path, exif);
}

void make_jpeg(const QString& path, int width, int height, const ExifTags& exif) {
    save_image(path, width, height, "JPEG", exif);
}

void make_png(const QString& path, int width, int height, const ExifTags& exif) {
    save_image(path, width, height, "PNG", exif);
}

namespace {

// The EXIF block of a HEIC holds a TIFF structure; Exiv2 writes one.
Exiv2::Blob tiff_block(const ExifTags& exif) {
    Exiv2::ExifData data;
    for (const auto& [key, value] : exif) data[key] = value;
    Exiv2::Blob blob;
    // Encodes only the tags, as a little-endian TIFF structure with no image data.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return blob;
}

}  // namespace

bool make_heic(const QString& path, int width, int height, const ExifTags& exif) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // When libheif has no HEVC encoder, no file can be made. The context is freed and false lets
    // the caller skip the test.
    heif_error err = heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
    if (err.code != heif_error_Ok) {
        heif_context_free(ctx);
        return false;
    }
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) plane[y * stride + x] = static_cast<uint8_t>((x + y) & 0xff);
    heif_image_handle* handle = nullptr;
    err = heif_context_encode_image(ctx, image, encoder, nullptr, &handle);
    bool ok = err.code == heif_error_Ok;
    if (ok && !exif.empty()) {
        Exiv2::Blob blob = tiff_block(exif);
        ok = heif_context_add_exif_metadata(ctx, handle, blob.data(), static_cast<int>(blob.size()))
                 .code == heif_error_Ok;
    }
    // Each step runs only while ok holds, so a failed encode or a failed EXIF attach writes no
    // file.
    if (ok) ok = heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
    // handle stays null when encoding failed, so it is released only if it was set.
    if (handle) heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return ok;
}

QByteArray jpeg_segment(unsigned char marker, const QByteArray& payload) {
    // The length counts its own two bytes plus the payload. A 10-byte payload gives 12, written as
    // 0x00 0x0C.
    const auto length = static_cast<quint16>(payload.size() + 2);
    QByteArray segment(1, '\xff');
    segment.append(static_cast<char>(marker));
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xff));
    return segment + payload;
}

bool make_video(const QString& path, const QStringList& extra, const QString& codec,
                double seconds) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess ffmpeg;
    // Takes lavfi's testsrc pattern at 160x120 for the given seconds, and -y overwrites an
    // existing file. The extra arguments come after the codec and before the path, so ffmpeg
    // applies them as output options.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             QStringLiteral("testsrc=s=160x120:d=%1").arg(seconds), "-c:v", codec} +
                     extra + QStringList{path});
    // A run longer than 60 s, a crash or a nonzero exit code each give false. A process that never
    // started also makes waitForFinished return false.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

bool have_program(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

EnvironmentScope::EnvironmentScope(const char* name, const QByteArray& value)
    : name_(name), had_value_(qEnvironmentVariableIsSet(name)), old_value_(qgetenv(name)) {
    qputenv(name, value);
}

EnvironmentScope::~EnvironmentScope() {
    if (had_value_)
        qputenv(name_, old_value_);
    else
        qunsetenv(name_);
}

}  // namespace arkistomo::test
