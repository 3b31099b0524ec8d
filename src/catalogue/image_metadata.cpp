#include "catalogue/image_metadata.h"

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "catalogue/block_file.h"
#include "catalogue/capture_dates.h"
#include "catalogue/exiv2_block_io.h"
#include "catalogue/heif_image.h"
#include "catalogue/image_library.h"
#include "catalogue/image_support.h"
#include "catalogue/jpeg_header.h"
#include "common/casefold.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

constexpr std::uint16_t TAG_MAKE = 271;
constexpr std::uint16_t TAG_MODEL = 272;
const char* const MAIN_DIRECTORY = "Image";  // IFD0
const char* const EXIF_DIRECTORY = "Photo";  // the Exif sub-IFD that IFD0 points to

// An EXIF block is a few kilobytes (a JPEG segment holds at most 64); a
// HEIF block claiming more is damaged.
constexpr size_t MAX_EXIF_BYTES = 64 * 1024 * 1024;

ImageMetadata unreadable() {
    ImageMetadata result;
    result.issues = QStringList{ISSUE_UNREADABLE_IMAGE};
    return result;
}

// --- Set-up -------------------------------------------------------------

std::mutex xmp_mutex;

void lock_xmp(void* mutex, bool lock) {
    auto* m = static_cast<std::mutex*>(mutex);
    if (lock)
        m->lock();
    else
        m->unlock();
}

void set_up_readers() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged files are routine in a photo archive; Exiv2 and Qt's image
        // readers would print a warning for each on stderr. The caller
        // learns of them through the result instead.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*.warning=false"));
        // Exiv2's XMP toolkit is not thread-safe on its own; with a lock
        // function installed before first use, concurrent reads are.
        Exiv2::XmpParser::initialize(lock_xmp, &xmp_mutex);
    });
}

// --- EXIF values --------------------------------------------------------------

const Exiv2::Exifdatum* find_tag(const Exiv2::ExifData& exif, std::uint16_t tag,
                                 const char* directory) {
    const auto it = exif.findKey(Exiv2::ExifKey(tag, directory));
    return it == exif.end() ? nullptr : &*it;
}

// The bytes of a text-like value: ASCII text (ending at its first NUL, as
// TIFF defines it), or undefined and byte data. Numbers give nothing.
std::optional<QByteArray> text_bytes(const Exiv2::Exifdatum& datum) {
    const Exiv2::TypeId type = datum.typeId();
    if (type != Exiv2::asciiString && type != Exiv2::undefined && type != Exiv2::unsignedByte)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(datum.size()), '\0');
    datum.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    if (type == Exiv2::asciiString) {
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0) bytes.truncate(nul);
    }
    return bytes;
}

QString tag_text(const Exiv2::ExifData& exif, std::uint16_t tag) {
    const Exiv2::Exifdatum* datum = find_tag(exif, tag, MAIN_DIRECTORY);
    if (!datum) return {};
    if (auto bytes = text_bytes(*datum)) return string_value(*bytes);
    return string_value(QString::fromStdString(datum->toString()));
}

std::optional<LocalDateTime> date_in(const Exiv2::ExifData& exif, const char* directory) {
    for (int tag : EXIF_DATE_TAGS) {
        const Exiv2::Exifdatum* datum = find_tag(exif, static_cast<std::uint16_t>(tag), directory);
        if (!datum) continue;
        const auto bytes = text_bytes(*datum);
        if (!bytes) continue;
        if (auto date = parse_datetime(*bytes)) return date;
    }
    return std::nullopt;
}

// The whole main directory is searched before the sub-directory: a camera
// file whose IFD0 holds DateTime gets that rather than DateTimeOriginal.
void read_exif(const Exiv2::ExifData& exif, ImageMetadata& result) {
    result.device = extract_exif_device(exif);
    result.capture_date = date_in(exif, MAIN_DIRECTORY);
    if (!result.capture_date) result.capture_date = date_in(exif, EXIF_DIRECTORY);
}

std::optional<ImageMetadata> with_size(int width, int height) {
    // An image without a size was not really opened (a JPEG cut off before
    // its frame header, say).
    if (width <= 0 || height <= 0) return std::nullopt;
    ImageMetadata result;
    result.width = width;
    result.height = height;
    return result;
}

// --- Exiv2 formats --------------------------------------------------------------

// One text for Exiv2 0.27 (Debian 12) and 0.28 (vcpkg on Windows): 0.28
// made the image type an enum class, renamed the owning pointers from
// std::auto_ptr to std::unique_ptr and takes buffer sizes as size_t. So the
// types are taken from Exiv2's own declarations instead of being named.
using Exiv2ImageType = decltype(std::declval<const Exiv2::Image&>().imageType());
using Exiv2IoPtr = decltype(Exiv2::ImageFactory::createIo(std::string()));

// Exiv2 reads the open file, never a path of its own: given a path it
// would also accept "-" (standard input) and "http://…" addresses, and on
// Windows only ANSI ones.
auto open_exiv2(BlockFile& file) {
    return Exiv2::ImageFactory::open(Exiv2IoPtr(new Exiv2BlockIo(file)));
}

// The image formats read with Exiv2. Exiv2 also recognises videos, RAW
// formats, PSD, EPS and more, and parses them when asked; its video parsers
// can spend minutes and gigabytes on a damaged file (a HEIC with a broken
// header passes for QuickTime). Those never reach readMetadata here.
bool exiv2_reads(const Exiv2::Image& image) {
    switch (image.imageType()) {
        case Exiv2::ImageType::jpeg:
        case Exiv2::ImageType::png:
        case Exiv2::ImageType::tiff:
        case Exiv2::ImageType::bmp:
        case Exiv2::ImageType::gif:
        case Exiv2::ImageType::webp:
            return true;
        default:
            return false;
    }
}

// What Exiv2 made of a file, also when it gave up part way through.
struct Exiv2Reading {
    Exiv2ImageType type = Exiv2::ImageType::none;
    bool complete = false;  ///< readMetadata ran to its end
    int width = 0;
    int height = 0;
    Exiv2::ExifData exif;
};

// Nothing when Exiv2 cannot open the file or it is not one of the formats
// above (HEIF containers go through libheif). Exiv2 reads a file front to
// back and keeps what it has read when it throws, so a PNG cut in its last
// chunk, or without its end chunk, still has the size from its header and
// the EXIF of a whole EXIF chunk.
std::optional<Exiv2Reading> read_with_exiv2(BlockFile& file) {
    decltype(open_exiv2(file)) image;
    try {
        image = open_exiv2(file);
    } catch (...) {
        return std::nullopt;
    }
    if (!image.get() || !exiv2_reads(*image)) return std::nullopt;
    Exiv2Reading reading;
    reading.type = image->imageType();
    try {
        image->readMetadata();
        reading.complete = true;
    } catch (...) {
    }
    try {
        reading.width = image->pixelWidth();
        reading.height = image->pixelHeight();
        reading.exif = image->exifData();
    } catch (...) {
        reading.width = reading.height = 0;
        reading.exif.clear();
    }
    return reading;
}

// --- Where Exiv2 falls short -----------------------------------------------------

// An EXIF block on its own: a TIFF structure. One that cannot be parsed
// counts as no EXIF; the image itself may be fine.
Exiv2::ExifData decode_exif_block(const Exiv2::byte* tiff, size_t size) {
    Exiv2::ExifData exif;
    if (size == 0 || size > MAX_EXIF_BYTES) return exif;
    try {
        Exiv2::ExifParser::decode(exif, tiff, static_cast<uint32_t>(size));
    } catch (...) {
        exif.clear();
    }
    return exif;
}

// A JPEG that Exiv2 gave up on (a broken ICC profile is enough) still has
// its frame header and usually a whole EXIF segment; both are read on their
// own, in time bounded by the file's length.
void read_jpeg_parts(const QString& path, Exiv2Reading& reading) {
    const std::optional<JpegHeader> header = read_jpeg_header(path);
    reading.width = header ? header->width : 0;
    reading.height = header ? header->height : 0;
    if (!header) return;
    reading.exif = decode_exif_block(reinterpret_cast<const Exiv2::byte*>(header->exif.constData()),
                                     static_cast<size_t>(header->exif.size()));
}

// The size in the file's header as Qt's reader for that one format gives
// it. Used only for formats whose header Qt reads quickly and quietly:
// BMP, GIF and WebP.
QSize qt_header_size(const QString& path, const QByteArray& format) {
    return image_header_size(path, format);
}

// A BMP stored top-down has a negative height in its header, which is
// legitimate: the image is as high as its magnitude. Exiv2 reads an OS/2
// BMP's 16-bit header fields as 32-bit ones, so the size comes from Qt.
void take_bmp_size(const QString& path, Exiv2Reading& reading) {
    const QSize size = qt_header_size(path, "bmp");
    const bool usable =
        size.width() > 0 && size.height() != 0 && size.height() != std::numeric_limits<int>::min();
    reading.width = usable ? size.width() : 0;
    reading.height = usable ? std::abs(size.height()) : 0;
}

// Exiv2 reads the size of a GIF or WebP from the first bytes; a truncated
// WebP makes it throw before that, while Qt's reader still finds the size.
void take_qt_size_if_missing(const QString& path, const QByteArray& format, Exiv2Reading& reading) {
    if (reading.width > 0 && reading.height > 0) return;
    const QSize size = qt_header_size(path, format);
    reading.width = size.width();
    reading.height = size.height();
}

// Whatever the format still offers where Exiv2 fell short.
void complete_reading(const QString& path, Exiv2Reading& reading) {
    switch (reading.type) {
        case Exiv2::ImageType::jpeg:
            if (!reading.complete || reading.width <= 0 || reading.height <= 0)
                read_jpeg_parts(path, reading);
            break;
        case Exiv2::ImageType::bmp:
            take_bmp_size(path, reading);
            break;
        case Exiv2::ImageType::gif:
            take_qt_size_if_missing(path, "gif", reading);
            break;
        case Exiv2::ImageType::webp:
            take_qt_size_if_missing(path, "webp", reading);
            break;
        default:
            break;
    }
}

std::optional<ImageMetadata> from_reading(const Exiv2Reading& reading) {
    auto result = with_size(reading.width, reading.height);
    if (result) read_exif(reading.exif, *result);
    return result;
}

// Exiv2 does not recognise GIF and BMP files shorter than about 80 bytes;
// their size is in the first few bytes all the same.
std::optional<ImageMetadata> read_short_file(BlockFile& file) {
    const QString& path = file.path();
    char magic_bytes[4] = {};
    const QByteArrayView magic(magic_bytes, std::max<qint64>(0, file.read_at(0, magic_bytes, 4)));
    Exiv2Reading reading;
    if (magic.startsWith("GIF8"))
        take_qt_size_if_missing(path, "gif", reading);
    else if (magic.startsWith("BM"))
        take_bmp_size(path, reading);
    return from_reading(reading);
}

// --- HEIC and HEIF ------------------------------------------------------------

// The EXIF block of a HEIF file starts with four bytes that give the offset
// of the TIFF header after them.
Exiv2::ExifData heif_exif(const QByteArray& block) {
    const auto size = static_cast<size_t>(block.size());
    if (size <= 4) return {};
    const auto offset = qFromBigEndian<quint32>(block.constData());
    if (offset > size - 4) return {};
    const auto* tiff = reinterpret_cast<const Exiv2::byte*>(block.constData()) + 4 + offset;
    return decode_exif_block(tiff, size - 4 - offset);
}

// Only the container's boxes are read; no image data is decoded. The size
// is that of the primary image as libheif presents it (rotation applied).
std::optional<ImageMetadata> read_heif(QIODevice& file) {
    const std::optional<HeifHeader> header = read_heif_header(file, MAX_EXIF_BYTES);
    if (!header) return std::nullopt;
    auto result = with_size(header->width, header->height);
    if (result) read_exif(heif_exif(header->exif), *result);
    return result;
}

}  // namespace

QString extract_exif_device(const Exiv2::ExifData& exif) {
    try {
        QStringList parts;
        QStringList folded_parts;
        for (std::uint16_t tag : {TAG_MAKE, TAG_MODEL}) {
            const QString value = tag_text(exif, tag);
            const QString folded = casefold(value);
            if (value.isEmpty() || folded_parts.contains(folded)) continue;
            parts.append(value);
            folded_parts.append(folded);
        }
        return parts.join(QLatin1Char(' '));
    } catch (...) {
        return {};
    }
}

ImageMetadata get_image_metadata(const QString& path) {
    if (path.isEmpty()) return unreadable();
    BlockFile file(path);
    file.open_for_reading();
    return get_image_metadata(file);
}

ImageMetadata get_image_metadata(BlockFile& file) {
    // A file that cannot be opened (or is no regular file) is read by
    // nothing; a FIFO in a photo's place would block any reader.
    if (!file.isOpen()) return unreadable();
    try {
        set_up_readers();
        if (std::optional<Exiv2Reading> reading = read_with_exiv2(file)) {
            complete_reading(file.path(), *reading);
            if (auto result = from_reading(*reading)) return *result;
            return unreadable();
        }
        // Whatever Exiv2 does not read may still be HEIC or HEIF; libheif
        // turns anything else away after its first few bytes.
        if (heif_enabled()) {
            if (auto result = read_heif(file)) return *result;
        }
        if (auto result = read_short_file(file)) return *result;
    } catch (...) {
    }
    return unreadable();
}

}  // namespace arkistomo
