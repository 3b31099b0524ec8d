#include "catalogue/image_integrity.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <exiv2/exiv2.hpp>
#include <random>
#include <vector>

#include "catalogue/block_file.h"
#include "catalogue/exiv2_block_io.h"
#include "catalogue/image_metadata.h"
#include "support/fixtures.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

using test::TempFolder;

// A picture with enough detail that its compressed data is most of the file.
QImage noisy(int width = 320, int height = 240) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(int(random() % 256), (x + y) % 256, int(random() % 64)));
    return image;
}

QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) throw std::runtime_error("cannot encode fixture");
    return buffer.data();
}

QByteArray cut(const QByteArray& bytes, double share) {
    return bytes.left(static_cast<qsizetype>(bytes.size() * share));
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A JPEG with EXIF (device and date), as a camera writes it.
QByteArray camera_jpeg(const TempFolder& tmp) {
    const QString path = tmp.file("camera.jpg");
    test::write_image(path, noisy(), "JPEG",
                      {{"Exif.Image.Make", "Canon"},
                       {"Exif.Image.Model", "Canon EOS R5"},
                       {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}});
    return read_all(path);
}

// A comment segment holding a small JPEG of its own, as an EXIF thumbnail
// does: an end-of-image marker before the first scan.
QByteArray with_thumbnail_in_header(const QByteArray& jpeg) {
    const QByteArray thumbnail = encoded(noisy(16, 16), "JPEG");
    return jpeg.left(2) + test::jpeg_segment(0xFE, thumbnail) + jpeg.mid(2);
}

// The trailer Samsung phones append after the image: tagged blocks and a
// directory ending in "SEFT", no end-of-image marker among them.
QByteArray samsung_trailer() {
    QByteArray trailer("\0\0SEFHImage_UTC_Data1719152935000", 34);
    trailer += QByteArray(300, '\x11');
    trailer += QByteArray("SEFH\x6A\0\0\0\x03\0\0\0", 12) + QByteArray(40, '\0') + "SEFT";
    return trailer;
}

// A TIFF written by hand so that its directory comes before its strips, as
// cameras and scanners write it: cutting the file cuts the pixels, not the
// directory.
QByteArray strips_after_directory(int width, int height) {
    const int entries = 8;
    const quint32 data_offset = 8 + 2 + entries * 12 + 4;
    const quint32 data_size = quint32(width * height);
    QByteArray tiff("II*\0", 4);
    auto put16 = [&](quint16 v) { tiff.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&](quint32 v) { tiff.append(reinterpret_cast<const char*>(&v), 4); };
    auto entry = [&](quint16 tag, quint16 type, quint32 value) {
        put16(tag), put16(type), put32(1), put32(value);
    };
    put32(8);
    put16(entries);
    entry(256, 4, quint32(width));
    entry(257, 4, quint32(height));
    entry(258, 3, 8);  // bits per sample
    entry(259, 3, 1);  // no compression
    entry(262, 3, 1);  // black is zero
    entry(273, 4, data_offset);
    entry(278, 4, quint32(height));  // one strip
    entry(279, 4, data_size);
    put32(0);
    QByteArray pixels(qsizetype(data_size), '\0');
    for (qsizetype i = 0; i < pixels.size(); ++i) pixels[i] = char(i * 7);
    return tiff + pixels;
}

QByteArray heic_bytes(const TempFolder& tmp) {
    const QString path = tmp.file("photo.heic");
    if (!test::make_heic(path, 256, 256, {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}}))
        return {};
    return read_all(path);
}

struct Case {
    const char* what;
    const char* name;
    QByteArray bytes;
    bool damaged;
};

// Whole files, cut ones and ones with what cameras append, in every format
// the check reads.
std::vector<Case> damage_cases(const TempFolder& tmp) {
    const QByteArray jpeg = camera_jpeg(tmp);
    const QByteArray progressive = encoded(noisy(), "JPEG", true);
    const QByteArray png = encoded(noisy(), "PNG");
    const QByteArray webp = encoded(noisy(), "WEBP");
    const QByteArray tiff = strips_after_directory(200, 150);
    const QByteArray bmp = encoded(noisy(), "BMP");
    return {
        {"whole JPEG", "a.jpg", jpeg, false},
        {"JPEG cut to 40 %", "b.jpg", cut(jpeg, 0.4), true},
        {"JPEG cut one byte short", "c.jpg", jpeg.chopped(1), true},
        {"cut JPEG whose header holds a thumbnail's end marker", "d.jpg",
         cut(with_thumbnail_in_header(jpeg), 0.6), true},
        {"whole JPEG with a thumbnail in its header", "e.jpg", with_thumbnail_in_header(jpeg), false},
        {"whole progressive JPEG", "f.jpg", progressive, false},
        {"progressive JPEG cut to 40 %", "g.jpg", cut(progressive, 0.4), true},
        {"JPEG with a second picture after it (MPF)", "h.jpg",
         jpeg + encoded(noisy(64, 48), "JPEG"), false},
        {"JPEG with Samsung's trailer", "i.jpg", jpeg + samsung_trailer(), false},
        {"JPEG with zero padding after it", "j.jpg", jpeg + QByteArray(4096, '\0'), false},
        {"JPEG with a large trailer without end markers", "k.jpg", jpeg + QByteArray(600 * 1024, 'x'),
         false},
        {"whole PNG", "a.png", png, false},
        {"PNG cut in a chunk", "b.png", cut(png, 0.5), true},
        {"PNG without its end chunk", "c.png", png.chopped(12), true},
        {"PNG with bytes after its end chunk", "d.png", png + "trailer", false},
        {"whole WebP", "a.webp", webp, false},
        {"WebP cut", "b.webp", cut(webp, 0.7), true},
        {"whole TIFF", "a.tif", tiff, false},
        {"TIFF cut in its strip", "b.tif", cut(tiff, 0.5), true},
        {"whole TIFF written by Qt", "c.tif", encoded(noisy(), "TIFF"), false},
        {"whole BMP", "a.bmp", bmp, false},
        {"BMP cut in its rows", "b.bmp", cut(bmp, 0.6), true},
    };
}

TEST(ImageIntegrity, TellsCutFilesFromWholeOnesAndFromCameraTrailers) {
    TempFolder tmp;
    const QByteArray heic = heic_bytes(tmp);
    for (const Case& c : damage_cases(tmp)) {
        const QString path = tmp.file(QString::fromLatin1(c.name));
        test::write_file(path, c.bytes);
        EXPECT_EQ(image_is_truncated(path), c.damaged) << c.what;
        // The header still reads: the damage is not "Kuva ei avaudu".
        if (QByteArray(c.name).endsWith(".jpg") && c.damaged)
            EXPECT_TRUE(get_image_metadata(path).issues.isEmpty()) << c.what;
    }
    if (heic.isEmpty()) GTEST_SKIP() << "no HEVC encoder";
    // A media data box may also say that it runs to the end of the file;
    // then only the item locations tell where the image ends.
    QByteArray open_ended = heic;
    const qsizetype mdat = open_ended.indexOf("mdat");
    ASSERT_GE(mdat, 4);
    qToBigEndian<quint32>(0, open_ended.data() + mdat - 4);
    test::write_file(tmp.file("a.heic"), heic);
    test::write_file(tmp.file("b.heic"), cut(heic, 0.9));
    test::write_file(tmp.file("c.heic"), open_ended);
    test::write_file(tmp.file("d.heic"), cut(open_ended, 0.9));
    EXPECT_FALSE(image_is_truncated(tmp.file("a.heic"))) << "whole HEIC";
    EXPECT_TRUE(image_is_truncated(tmp.file("b.heic"))) << "HEIC cut in its image data";
    EXPECT_FALSE(image_is_truncated(tmp.file("c.heic"))) << "whole HEIC, media box to the end";
    EXPECT_TRUE(image_is_truncated(tmp.file("d.heic"))) << "cut HEIC, media box to the end";
    // The header reader turns most cut HEIF files away already ("Kuva ei
    // avaudu"); either way none passes as whole.
}

TEST(ImageIntegrity, FilesThatCannotBeCheckedCountAsWhole) {
    TempFolder tmp;
    test::write_file(tmp.file("empty.jpg"), "");
    test::write_file(tmp.file("text.jpg"), "not an image at all");
    test::write_file(tmp.file("a.gif"),
                     QByteArray("GIF89a\x40\x01\xF0\x00\xF7\x00\x00") + QByteArray(40, '\x11'));
    EXPECT_FALSE(image_is_truncated(tmp.file("missing.jpg")));
    EXPECT_FALSE(image_is_truncated(tmp.file("empty.jpg")));
    EXPECT_FALSE(image_is_truncated(tmp.file("text.jpg")));
    EXPECT_FALSE(image_is_truncated(tmp.file("a.gif")));
}

// A directory chain that points back at itself, and strip tables far past
// the end, end the check quickly with an answer.
TEST(ImageIntegrity, HostileTiffDirectoriesAreBounded) {
    TempFolder tmp;
    QByteArray looping = strips_after_directory(20, 20);
    const int next_pointer = 8 + 2 + 8 * 12;
    qToLittleEndian<quint32>(8, looping.data() + next_pointer);
    test::write_file(tmp.file("loop.tif"), looping);
    EXPECT_FALSE(image_is_truncated(tmp.file("loop.tif")));

    QByteArray huge_table = strips_after_directory(20, 20);
    const int strip_offsets_entry = 8 + 2 + 5 * 12;
    qToLittleEndian<quint32>(0x40000000, huge_table.data() + strip_offsets_entry + 4);  // count
    test::write_file(tmp.file("table.tif"), huge_table);
    EXPECT_TRUE(image_is_truncated(tmp.file("table.tif")));
}

// What the scan needs of a file comes from one open of it: the metadata,
// then the check. Read after its name is gone, the open file still gives
// what the path gave, so neither reader opened the file again. (BMP, GIF,
// a cut WebP and TIFF have parts read through other readers by name.)
TEST(ImageIntegrity, OneOpenServesTheMetadataAndTheCheck) {
    TempFolder tmp;
    std::vector<Case> cases;
    for (Case& c : damage_cases(tmp))
        if (QByteArray(c.name).endsWith(".jpg") || QByteArray(c.name).endsWith(".png") ||
            QByteArray(c.name) == "a.webp")
            cases.push_back(std::move(c));
    if (const QByteArray heic = heic_bytes(tmp); !heic.isEmpty()) {
        cases.push_back({"whole HEIC", "a.heic", heic, false});
        cases.push_back({"HEIC cut in its image data", "b.heic", cut(heic, 0.9), true});
    }
    for (const Case& c : cases) {
        const QString path = tmp.file(QStringLiteral("shared/") + QString::fromLatin1(c.name));
        test::write_file(path, c.bytes);
        const ImageMetadata by_name = get_image_metadata(path);
        BlockFile file(path);
        ASSERT_TRUE(file.open_for_reading()) << c.what;
        ASSERT_TRUE(QFile::remove(path)) << c.what;
        const ImageMetadata shared = get_image_metadata(file);
        EXPECT_EQ(shared.issues, by_name.issues) << c.what;
        EXPECT_EQ(shared.width, by_name.width) << c.what;
        EXPECT_EQ(shared.height, by_name.height) << c.what;
        EXPECT_EQ(shared.capture_date, by_name.capture_date) << c.what;
        EXPECT_EQ(shared.device, by_name.device) << c.what;
        EXPECT_EQ(image_is_truncated(file), c.damaged) << c.what;
    }
}

// Exiv2 reads the open file as it reads a file by name: same format, same
// size, same EXIF, and it gives up on the same damaged files.
TEST(ImageIntegrity, Exiv2ReadsTheOpenFileAsItsOwnFileReader) {
    using IoPtr = decltype(Exiv2::ImageFactory::createIo(std::string()));
    struct Reading {
        int type = -1;
        bool complete = false;
        int width = 0, height = 0;
        std::string exif;
    };
    auto read = [](IoPtr io) {
        Reading reading;
        decltype(Exiv2::ImageFactory::open(std::move(io))) image;
        try {
            image = Exiv2::ImageFactory::open(std::move(io));
        } catch (const Exiv2::Error&) {
            return reading;
        }
        if (!image.get()) return reading;
        reading.type = static_cast<int>(image->imageType());
        try {
            image->readMetadata();
            reading.complete = true;
        } catch (const Exiv2::Error&) {
        }
        reading.width = image->pixelWidth();
        reading.height = image->pixelHeight();
        for (const Exiv2::Exifdatum& datum : image->exifData())
            reading.exif += datum.key() + "=" + datum.toString() + "\n";
        return reading;
    };
    TempFolder tmp;
    std::vector<Case> cases = damage_cases(tmp);
    cases.push_back({"GIF header", "a.gif",
                     QByteArray("GIF89a\x40\x01\xF0\x00\xF7\x00\x00") + QByteArray(120, '\x11'), false});
    cases.push_back({"text named as a photo", "text.jpg", "not an image at all", false});
    cases.push_back({"empty file", "empty.jpg", "", false});
    int read_somehow = 0;
    for (const Case& c : cases) {
        const QString path = tmp.file(QStringLiteral("exiv2/") + QString::fromLatin1(c.name));
        test::write_file(path, c.bytes);
        const Reading own = read(IoPtr(new Exiv2::FileIo(QFile::encodeName(path).toStdString())));
        BlockFile file(path);
        ASSERT_TRUE(file.open_for_reading()) << c.what;
        const Reading shared = read(IoPtr(new Exiv2BlockIo(file)));
        EXPECT_EQ(shared.type, own.type) << c.what;
        EXPECT_EQ(shared.complete, own.complete) << c.what;
        EXPECT_EQ(shared.width, own.width) << c.what;
        EXPECT_EQ(shared.height, own.height) << c.what;
        EXPECT_EQ(shared.exif, own.exif) << c.what;
        if (own.width > 0) ++read_somehow;
    }
    EXPECT_GT(read_somehow, 15) << "the table holds readable files";
}

}  // namespace
}  // namespace arkistomo
