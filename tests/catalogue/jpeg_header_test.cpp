/*
 * Checks read_jpeg_header on JPEGs that Qt encodes in memory and the tests then alter, either by
 * splicing segments in after the start marker or by cutting the bytes short. One case table checks
 * that the frame size is found whatever comes before the frame header, and that broken or foreign
 * input gives no header. A second test checks which Exif payload is kept.
 */
#include "catalogue/jpeg_header.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <vector>

#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::jpeg_segment;

// Fills the image with a single colour and encodes it with Qt's jpeg writer. progressive asks the
// writer for progressive scans instead of a baseline frame.
QByteArray encoded_jpeg(int width, int height, bool progressive = false) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return buffer.data();
}

std::optional<JpegHeader> header_of(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read_jpeg_header(buffer);
}

// The bytes with `inserted` put right after the start marker.
QByteArray after_start(QByteArray jpeg, const QByteArray& inserted) {
    // Position 2 lies just past the two-byte start-of-image marker, so the inserted bytes come
    // before every segment the encoder wrote. jpeg is taken by value, so the caller's bytes stay
    // as they were.
    return jpeg.insert(2, inserted);
}

struct HeaderCase {
    const char* what;
    QByteArray bytes;
    int width;  ///< 0: no header expected
    int height;
};

TEST(JpegHeader, FindsTheFrameSizeThroughWhateverPrecedesIt) {
    const QByteArray plain = encoded_jpeg(321, 123);
    QByteArray comments;
    for (int i = 0; i < 20000; ++i) comments += jpeg_segment(0xFE, "c");
    // The offset of the baseline frame marker FF C0. The two cut cases below truncate relative to
    // it, so the test stops here if the encoder wrote none.
    const qsizetype frame = plain.indexOf(QByteArray::fromHex("ffc0"));
    ASSERT_GT(frame, 0);
    // Cutting at frame + 6 keeps FF C0, the two length bytes, the precision byte and only the high
    // byte of the height, so the size is incomplete. ffe1 0001 declares a length of 1, below the
    // two bytes the length field itself takes. ffe1 ffff declares 65535 bytes in a file cut to 40.
    const std::vector<HeaderCase> cases = {
        {"baseline", plain, 321, 123},
        {"progressive", encoded_jpeg(64, 48, true), 64, 48},
        {"twenty thousand comments", after_start(plain, comments), 321, 123},
        {"fill bytes before a marker",
         after_start(plain, QByteArray(5, '\xff') + jpeg_segment(0xE5, "x")), 321, 123},
        {"stray bytes between segments",
         after_start(plain, QByteArray("roskaa\xff\x00", 8) + jpeg_segment(0xE5, "x")), 321, 123},
        {"restart marker without a length", after_start(plain, QByteArray::fromHex("ffd0")), 321,
         123},
        {"cut before the frame header", plain.left(frame), 0, 0},
        {"cut inside the frame header", plain.left(frame + 6), 0, 0},
        {"a segment length below two", after_start(plain, QByteArray::fromHex("ffe10001")), 0, 0},
        {"a length running past the end",
         after_start(plain, QByteArray::fromHex("ffe1ffff")).left(40), 0, 0},
        {"scan before any frame header", after_start(plain, jpeg_segment(0xDA, "xx")), 0, 0},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8), 0, 0},
        {"empty", QByteArray(), 0, 0},
    };
    for (const HeaderCase& c : cases) {
        const std::optional<JpegHeader> header = header_of(c.bytes);
        EXPECT_EQ(header.has_value(), c.width > 0) << c.what;
        // A missing header has already failed the check above. Skipping here keeps the dereference
        // below away from an empty optional.
        if (!header || c.width == 0) continue;
        EXPECT_EQ(header->width, c.width) << c.what;
        EXPECT_EQ(header->height, c.height) << c.what;
    }
}

TEST(JpegHeader, KeepsTheFirstExifSegmentOnly) {
    const QByteArray plain = encoded_jpeg(16, 16);
    const QByteArray tiff("II*\0\x08\0\0\0", 8);
    const QByteArray bytes =
        after_start(plain, jpeg_segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>") +
                               jpeg_segment(0xE1, QByteArray("Exif\0\0", 6) + tiff) +
                               jpeg_segment(0xE1, QByteArray("Exif\0\0", 6) + "toinen"));
    // The first APP1 has no Exif prefix and is passed over. The bytes after the six-byte prefix of
    // the second are kept, and the third, also Exif, is ignored.
    const std::optional<JpegHeader> header = header_of(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->exif, tiff);
    EXPECT_TRUE(header_of(plain)->exif.isEmpty());
}

}  // namespace
}  // namespace arkistomo
