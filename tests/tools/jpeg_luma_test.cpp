// The luma of a JPEG from its decoder at reduced size.

#include "tools/jpeg_luma.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <algorithm>

#include "support/fixtures.h"
#include "tools/average_hash.h"
#include "tools/jpeg_writer.h"

namespace arkistomo {
namespace {

using test::TempFolder;

QByteArray jpeg_of(const QImage& image, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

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
        const auto luma =
            decode_jpeg_luma(jpeg_of(filled(c.width, c.height, qRgb(90, 90, 90))), c.min_side);
        ASSERT_TRUE(luma);
        EXPECT_EQ(luma->width, c.out_width);
        EXPECT_EQ(luma->height, c.out_height);
        EXPECT_EQ(luma->across(), c.span_width);
        EXPECT_EQ(luma->down(), c.span_height);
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
    for (const Case& c : cases) EXPECT_FALSE(decode_jpeg_luma(c.bytes, 8)) << c.name;
}

TEST(JpegLuma, APictureCutOffInTheMiddleIsFilledIn) {
    // As any viewer shows it: the part that was read, the rest filled.
    const QByteArray whole = jpeg_of(filled(640, 480, qRgb(200, 200, 200)));
    const auto luma = decode_jpeg_luma(whole.left(whole.size() * 2 / 3), 60);  // 1/8
    ASSERT_TRUE(luma);
    EXPECT_EQ(luma->width, 80);
    EXPECT_NEAR(luma->pixels.front(), 200, 2);
}

TEST(AverageHash, ACmykJpegIsReadByTheImageLibrary) {
    TempFolder tmp;
    test::write_file(tmp.file("cmyk.jpg"), test::write_cmyk_jpeg(320, 240, [](int x, int y) {
                         return x < 160 && y < 120;
                     }));
    EXPECT_EQ(average_hash(tmp.file("cmyk.jpg")), 0xF0F0F0F000000000ull);
}

}  // namespace
}  // namespace arkistomo
