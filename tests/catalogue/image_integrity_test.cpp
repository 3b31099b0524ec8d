#include "catalogue/image_integrity.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <functional>
#include <random>
#include <vector>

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
    std::function<QByteArray()> bytes;
    bool damaged;
};

TEST(ImageIntegrity, TellsCutFilesFromWholeOnesAndFromCameraTrailers) {
    TempFolder tmp;
    const QByteArray jpeg = camera_jpeg(tmp);
    const QByteArray progressive = encoded(noisy(), "JPEG", true);
    const QByteArray png = encoded(noisy(), "PNG");
    const QByteArray webp = encoded(noisy(), "WEBP");
    const QByteArray tiff = strips_after_directory(200, 150);
    const QByteArray heic = heic_bytes(tmp);
    const std::vector<Case> cases = {
        {"whole JPEG", "a.jpg", [&] { return jpeg; }, false},
        {"JPEG cut to 40 %", "b.jpg", [&] { return cut(jpeg, 0.4); }, true},
        {"JPEG cut one byte short", "c.jpg", [&] { return jpeg.chopped(1); }, true},
        {"cut JPEG whose header holds a thumbnail's end marker", "d.jpg",
         [&] { return cut(with_thumbnail_in_header(jpeg), 0.6); }, true},
        {"whole JPEG with a thumbnail in its header", "e.jpg",
         [&] { return with_thumbnail_in_header(jpeg); }, false},
        {"whole progressive JPEG", "f.jpg", [&] { return progressive; }, false},
        {"progressive JPEG cut to 40 %", "g.jpg", [&] { return cut(progressive, 0.4); }, true},
        {"JPEG with a second picture after it (MPF)", "h.jpg",
         [&] { return jpeg + encoded(noisy(64, 48), "JPEG"); }, false},
        {"JPEG with Samsung's trailer", "i.jpg", [&] { return jpeg + samsung_trailer(); }, false},
        {"JPEG with zero padding after it", "j.jpg", [&] { return jpeg + QByteArray(4096, '\0'); },
         false},
        {"JPEG with a large trailer without end markers", "k.jpg",
         [&] { return jpeg + QByteArray(600 * 1024, 'x'); }, false},
        {"whole PNG", "a.png", [&] { return png; }, false},
        {"PNG cut in a chunk", "b.png", [&] { return cut(png, 0.5); }, true},
        {"PNG without its end chunk", "c.png", [&] { return png.chopped(12); }, true},
        {"PNG with bytes after its end chunk", "d.png", [&] { return png + "trailer"; }, false},
        {"whole WebP", "a.webp", [&] { return webp; }, false},
        {"WebP cut", "b.webp", [&] { return cut(webp, 0.7); }, true},
        {"whole TIFF", "a.tif", [&] { return tiff; }, false},
        {"TIFF cut in its strip", "b.tif", [&] { return cut(tiff, 0.5); }, true},
        {"whole TIFF written by Qt", "c.tif", [&] { return encoded(noisy(), "TIFF"); }, false},
        {"whole BMP", "a.bmp", [&] { return encoded(noisy(), "BMP"); }, false},
        {"BMP cut in its rows", "b.bmp", [&] { return cut(encoded(noisy(), "BMP"), 0.6); }, true},
    };
    for (const Case& c : cases) {
        const QString path = tmp.file(QString::fromLatin1(c.name));
        test::write_file(path, c.bytes());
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

}  // namespace
}  // namespace arkistomo
