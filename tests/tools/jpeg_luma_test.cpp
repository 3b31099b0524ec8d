// The luma of a JPEG from its decoder at reduced size.

#include "tools/jpeg_luma.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <vector>

#include "support/fixtures.h"
#include "tools/average_hash.h"
#include "tools/jpeg_writer.h"

namespace arkistomo {
namespace {

using test::TempFolder;

// Encodes through Qt's JPEG writer into an in-memory buffer, so these tests touch no files; the
// quality is 90 unless given.
QByteArray jpeg_of(const QImage& image, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A flat picture of one colour, so every decoded sample should come out the same at any scale.
QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(JpegLuma, SmallestScaleThatKeepsTheShorterSide) {
    struct Case {
        int width, height, min_side;
        int out_width, out_height;
        double span_width, span_height;
    };
    // The decoder rounds scaled sides up; the span says how far the last
    // column and row really reach.
    for (const Case& c : {Case{2000, 1500, 128, 250, 188, 250.0, 187.5},   // 1/8
                          Case{1500, 2000, 128, 188, 250, 187.5, 250.0},   // 1/8, standing
                          Case{1030, 777, 128, 258, 195, 257.5, 194.25},   // 2/8
                          Case{640, 480, 128, 240, 180, 240.0, 180.0},     // 3/8
                          Case{100, 80, 128, 100, 80, 100.0, 80.0},        // smaller: whole
                          Case{2000, 1500, 1, 250, 188, 250.0, 187.5}}) {  // never below 1/8
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.min_side);
        // Worked case: 1030 x 777 with min_side 128. At 1/8 the shorter side would be 97.125,
        // below 128, so 2/8 is taken: 257.5 x 194.25, stored as 258 x 195. For 640 x 480, 2/8
        // gives 120 and 3/8 gives 180, hence 3/8. A picture already below min_side is decoded
        // whole, and min_side 1 still stops at 1/8.
        const auto luma =
            decode_jpeg_luma(jpeg_of(filled(c.width, c.height, qRgb(90, 90, 90))), c.min_side);
        ASSERT_TRUE(luma);
        EXPECT_EQ(luma->width, c.out_width);
        EXPECT_EQ(luma->height, c.out_height);
        // Comparing doubles exactly holds here because every span is a whole number of eighths,
        // which binary floating point represents exactly.
        EXPECT_EQ(luma->across(), c.span_width);
        EXPECT_EQ(luma->down(), c.span_height);
        // One byte per output pixel, with no padding at the row ends.
        EXPECT_EQ(luma->pixels.size(), static_cast<std::size_t>(c.out_width) * c.out_height);
    }
}

TEST(JpegLuma, TheLumaIsTheBt601GreyOfTheColours) {
    struct Case {
        QImage image;
        int grey;  // 0.299 R + 0.587 G + 0.114 B
    };
    const std::vector<Case> cases = {
        {filled(320, 240, qRgb(12, 200, 99)), 132},
        {filled(320, 240, qRgb(255, 0, 0)), 76},
        {filled(320, 240, qRgb(128, 128, 128)), 128},
        {filled(320, 240, qRgb(77, 77, 77)).convertToFormat(QImage::Format_Grayscale8),
         77},  // one channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        // min_side 16 lets 320 x 240 shrink to 1/8, that is 40 x 30, so the grey is checked at the
        // smallest scale. Worked grey for (12, 200, 99): 3.588 + 117.4 + 11.286 = 132.274, which
        // gives 132.
        const auto luma = decode_jpeg_luma(jpeg_of(c.image, 95), 16);
        ASSERT_TRUE(luma);
        for (std::uint8_t v : luma->pixels) ASSERT_NEAR(v, c.grey, 2);  // the file's own rounding
    }
}

TEST(JpegLuma, NothingForWhatHasNoLumaOrIsNoJpeg) {
    const QByteArray good = jpeg_of(filled(64, 48, qRgb(10, 20, 30)));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"CMYK", test::write_cmyk_jpeg(64, 48, [](int, int) { return true; })},
        {"empty", QByteArray()},
        {"start only", QByteArray("\xFF\xD8", 2)},
        {"garbage after the start", QByteArray("\xFF\xD8\xFF garbage that is no JPEG", 28)},
        {"header cut off", good.left(100)},
        {"a PNG", QByteArray("\x89PNG\r\n\x1A\n", 8)},
    };
    // Each input must give an empty result: a four-channel CMYK file, nothing at all, a start
    // marker alone, bytes that are no JPEG, a header cut at 100 bytes, and another format's
    // signature.
    for (const Case& c : cases) EXPECT_FALSE(decode_jpeg_luma(c.bytes, 8)) << c.name;
}

// A viewer fills what it cannot read with grey; such a picture hashes as
// one of its own, so a cut or corrupt file is no picture here, whichever
// decoder reads it.
TEST(JpegLuma, APictureCutOffOrCorruptIsNoPicture) {
    const QImage picture = filled(640, 480, qRgb(200, 200, 200));
    const QByteArray baseline = jpeg_of(picture);
    const QByteArray progressive = test::write_jpeg(picture, {.progressive = true});
    struct Case {
        const char* name;
        QByteArray jpeg;
        int min_side;
    };
    const std::vector<Case> cases = {
        {"baseline cut to two thirds, 1/8", baseline.left(baseline.size() * 2 / 3), 60},
        {"baseline cut to two thirds, whole", baseline.left(baseline.size() * 2 / 3), 480},
        {"progressive cut to 40 %", progressive.left(progressive.size() * 4 / 10), 60},
    };
    // Both decoders must refuse each cut file. On 640 x 480, min_side 60 selects 1/8 (exactly 60
    // rows) and 480 selects the whole picture, so the cut is caught at both scales.
    for (const Case& c : cases)
        for (JpegLumaDecoder decoder : {JpegLumaDecoder::fastest, JpegLumaDecoder::library})
            EXPECT_FALSE(decode_jpeg_luma(c.jpeg, c.min_side, decoder)) << c.name;
    // The uncut files decode, so the failures above come from the cut and not from the encodings.
    EXPECT_TRUE(decode_jpeg_luma(baseline, 60));
    EXPECT_TRUE(decode_jpeg_luma(progressive, 60));
}

// The frame header's size replaced: what a fuzzer makes of a small file.
QByteArray with_claimed_size(QByteArray jpeg, int width, int height) {
    // Finds the baseline frame header, falling back to the progressive one. After the two marker
    // bytes come a two-byte length and one byte of precision. Height therefore sits big-endian at
    // offsets 5 and 6 and width at 7 and 8; 20000 is written as 0x4E, 0x20.
    qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0) frame = jpeg.indexOf("\xFF\xC2");
    jpeg[frame + 5] = char(height >> 8), jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8), jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// A header that claims a huge picture over a kilobyte of data is turned
// down before anything large is allocated or decoded.
TEST(JpegLuma, ClaimedSizesNoCameraWritesAreTurnedDown) {
    const QImage small = filled(64, 48, qRgb(90, 120, 30));
    const QByteArray baseline = jpeg_of(small);
    const QByteArray progressive = test::write_jpeg(small, {.progressive = true});
    struct Case {
        const char* name;
        QByteArray jpeg;
    };
    // At min_side 128 even the smallest scale leaves 65500 x 65500 at 8188 x 8188. The short side
    // of 30001 x 8 is below min_side, so that claim would be decoded whole.
    const std::vector<Case> cases = {
        {"progressive 20 000 x 20 000", with_claimed_size(progressive, 20000, 20000)},
        {"progressive 65 500 x 65 500", with_claimed_size(progressive, 65500, 65500)},
        {"baseline 65 500 x 65 500", with_claimed_size(baseline, 65500, 65500)},
        {"baseline 30 001 x 8", with_claimed_size(baseline, 30001, 8)},
        {"baseline 20 000 x 20 000, data for 64 x 48", with_claimed_size(baseline, 20000, 20000)},
    };
    for (const Case& c : cases)
        for (JpegLumaDecoder decoder : {JpegLumaDecoder::fastest, JpegLumaDecoder::library})
            EXPECT_FALSE(decode_jpeg_luma(c.jpeg, 128, decoder)) << c.name;
}

// Decoding watches the cancel flag row by row, not only between files.
TEST(JpegLuma, TheCancelFlagIsSeenWithinAPicture) {
    const QByteArray progressive =
        test::write_jpeg(filled(640, 480, qRgb(9, 9, 9)), {.progressive = true});
    const QByteArray baseline = jpeg_of(filled(640, 480, qRgb(9, 9, 9)));
    std::atomic<bool> cancel{false};
    for (const QByteArray& jpeg : {progressive, baseline}) {
        // The flag is cleared before each pair of calls. The first call shows that the file
        // decodes, so the second call's failure comes from the flag set beforehand. min_side 480
        // keeps the picture whole.
        cancel = false;
        EXPECT_TRUE(decode_jpeg_luma(jpeg, 480, JpegLumaDecoder::library, &cancel));
        cancel = true;
        EXPECT_FALSE(decode_jpeg_luma(jpeg, 480, JpegLumaDecoder::library, &cancel));
    }
}

TEST(AverageHash, ACmykJpegIsReadByTheImageLibrary) {
    TempFolder tmp;
    test::write_file(tmp.file("cmyk.jpg"), test::write_cmyk_jpeg(320, 240, [](int x, int y) {
                         return x < 160 && y < 120;
                     }));
    // decode_jpeg_luma refuses CMYK, yet this file still hashes. Its white 160 x 120 top-left
    // quadrant gives the same bits as the RGB quadrant, with each of the first four rows 0xF0.
    EXPECT_EQ(average_hash(tmp.file("cmyk.jpg")), 0xF0F0F0F000000000ull);
}

}  // namespace
}  // namespace arkistomo
