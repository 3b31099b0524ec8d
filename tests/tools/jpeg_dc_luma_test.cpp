// The 1/8 luma read from the DC coefficients, held against the JPEG
// library's own decoding of the same files: it must give the same pixels,
// or decline and leave the file to the library.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <random>

#include "support/fixtures.h"
#include "tools/jpeg_luma.h"
#include "tools/jpeg_writer.h"

namespace arkistomo {
namespace {

using test::JpegEncoding;
using test::write_jpeg;

// Gradients under grain, with pure black and white patches that push the
// block means to both ends of the range.
QImage photo_like(int width, int height, unsigned seed = 1) {
    // The seed is fixed, so each call with the same size and seed gives the same picture.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-40, 40);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red wraps modulo 256 through the mask instead of being clamped, which gives sharp
            // jumps: 250 + 40 = 290 becomes 34.
            const int r = (x * 255 / width + grain(random)) & 0xFF;
            const int g = std::clamp(y * 255 / height + grain(random), 0, 255);
            const int b = std::clamp((x + y) * 128 / (width + height) + grain(random), 0, 255);
            image.setPixel(x, y, qRgb(r, g, b));
        }
    // A black patch fills a quarter-size top-left corner, and a white patch the matching
    // bottom-right corner.
    for (int y = 0; y < height / 4; ++y)
        for (int x = 0; x < width / 4; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
            image.setPixel(width - 1 - x, height - 1 - y, qRgb(255, 255, 255));
        }
    return image;
}

// Decodes the same bytes with the library and with the given decoder. Both must give a picture,
// with equal size, reach and pixels.
void expect_same_pixels(const QByteArray& jpeg, JpegLumaDecoder decoder) {
    const auto library = decode_jpeg_luma(jpeg, 1, JpegLumaDecoder::library);
    const auto other = decode_jpeg_luma(jpeg, 1, decoder);
    ASSERT_TRUE(library);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width, library->width);
    EXPECT_EQ(other->height, library->height);
    EXPECT_EQ(other->across(), library->across());
    EXPECT_EQ(other->down(), library->down());
    EXPECT_TRUE(other->pixels == library->pixels);
}

// Each case is written by the library's encoder with its own sampling, restarts, quality and
// tables. The DC-only reader must match the library pixel for pixel.
TEST(JpegDcLuma, GivesTheLibrarysPixelsForEveryBaselineLayout) {
    struct Case {
        const char* name;
        int width, height;
        JpegEncoding encoding;
    };
    // An empty JpegEncoding is the plain 4:2:0 case. Sides of 333 × 251 leave partial MCUs at the
    // right and bottom edges.
    const std::vector<Case> cases = {
        {"4:2:0", 640, 480, {}},
        {"4:2:0, sides no MCU divides", 333, 251, {}},
        {"4:4:4", 333, 251, {.luma_h = 1, .luma_v = 1}},
        {"4:2:2", 333, 251, {.luma_h = 2, .luma_v = 1}},
        {"4:4:0", 333, 251, {.luma_h = 1, .luma_v = 2}},
        {"4:1:1", 333, 251, {.luma_h = 4, .luma_v = 1}},
        {"luma 4 × 2: ten blocks an MCU", 333, 251, {.luma_h = 4, .luma_v = 2}},
        {"colour at 2 × 1 under luma 2 × 2", 333, 251, {.chroma_h = 2, .chroma_v = 1}},
        {"grey", 333, 251, {.space = JCS_GRAYSCALE, .luma_h = 1, .luma_v = 1}},
        {"grey, sampled 2 × 2 on its own", 333, 251, {.space = JCS_GRAYSCALE}},
        {"restart every MCU", 333, 251, {.restart_mcus = 1}},
        {"restart every 7 MCUs, past eight markers", 333, 251, {.restart_mcus = 7}},
        {"grey, restart every 5 blocks",
         333,
         251,
         {.space = JCS_GRAYSCALE, .luma_h = 1, .luma_v = 1, .restart_mcus = 5}},
        {"quality 100: long values, many FF bytes", 333, 251, {.quality = 100}},
        {"quality 100, own tables: long codes",
         333,
         251,
         {.quality = 100, .optimized_tables = true}},
        {"quality 5: mostly ends of block", 333, 251, {.quality = 5}},
        {"quality 1: quantisers past 8 bits", 333, 251, {.quality = 1, .baseline = false}},
        {"one block", 5, 3, {.luma_h = 1, .luma_v = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_pixels(write_jpeg(photo_like(c.width, c.height), c.encoding),
                           JpegLumaDecoder::dc_only);
    }
}

// Overwrites bytes.size() bytes at the given place, so the file keeps its length.
QByteArray with_bytes_replaced(QByteArray jpeg, qsizetype at, const QByteArray& bytes) {
    return jpeg.replace(at, bytes.size(), bytes);
}

// Neither the library nor the fastest decoder may produce a picture.
void expect_no_picture(const QByteArray& jpeg) {
    EXPECT_FALSE(decode_jpeg_luma(jpeg, 1, JpegLumaDecoder::library));
    EXPECT_FALSE(decode_jpeg_luma(jpeg, 1, JpegLumaDecoder::fastest));
}

// The start of the entropy-coded data: just after the scan header.
qsizetype scan_data_start(const QByteArray& jpeg) {
    // Finds the first start-of-scan marker. The two bytes after it hold the big-endian header
    // length, which counts itself but not the marker, so the data begin at sos + 2 + length.
    const qsizetype sos = jpeg.indexOf("\xFF\xDA");
    const int length = (static_cast<unsigned char>(jpeg[sos + 2]) << 8) |
                       static_cast<unsigned char>(jpeg[sos + 3]);
    return sos + 2 + length;
}

TEST(JpegDcLuma, LeavesToTheLibraryWhatItDoesNotCover) {
    const QImage picture = photo_like(333, 251);
    const QByteArray plain = write_jpeg(picture, {});
    const QByteArray restarts = write_jpeg(picture, {.restart_mcus = 4});
    const qsizetype data = scan_data_start(plain);
    // The first restart marker in the file with restarts. The assertion stops the test if the
    // encoder wrote none.
    const qsizetype first_marker = restarts.indexOf("\xFF\xD0");
    ASSERT_GT(first_marker, 0);
    struct Case {
        const char* name;
        QByteArray jpeg;
        bool damaged = false;  ///< no picture from either decoder
    };
    // The DC-only reader must decline unsupported codings and layouts, while the fastest decoder
    // must still give the library's pixels. Damaged files must give no picture from either
    // decoder.
    const std::vector<Case> cases = {
        {"progressive", write_jpeg(picture, {.progressive = true})},
        {"arithmetic codes", write_jpeg(picture, {.arithmetic = true})},
        {"RGB", write_jpeg(picture, {.space = JCS_RGB, .luma_h = 1, .luma_v = 1})},
        {"luma below the colour's sampling",
         write_jpeg(picture, {.luma_h = 1, .luma_v = 1, .chroma_h = 2, .chroma_v = 2})},
        {"cut off in the middle", plain.left(plain.size() / 2), true},
        {"an end marker in the middle",
         with_bytes_replaced(plain, data + (plain.size() - data) / 2, "\xFF\xD9"), true},
        // Codes the library decodes to other values without a warning.
        {"bits that are no code",
         with_bytes_replaced(plain, data + 100, QByteArray("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8))},
        {"a restart marker with the wrong number",
         with_bytes_replaced(restarts, first_marker, "\xFF\xD3"), true},
        {"a restart marker missing", restarts.left(first_marker) + restarts.mid(first_marker + 2),
         true},
        {"a restart marker where none are announced",
         with_bytes_replaced(plain, data + 200, "\xFF\xD0"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The DC-only reader declines every case, damaged or not.
        EXPECT_FALSE(decode_jpeg_luma(c.jpeg, 1, JpegLumaDecoder::dc_only));
        if (c.damaged)
            expect_no_picture(c.jpeg);
        else
            expect_same_pixels(c.jpeg, JpegLumaDecoder::fastest);
    }
}

// Junk behind a complete picture (a table that breaks the library's
// reading of the markers after the last scan) leaves the picture whole for
// both decoders.
TEST(JpegDcLuma, JunkAfterACompletePictureGivesTheSameAnswerFromBothDecoders) {
    const QByteArray plain = write_jpeg(photo_like(333, 251), {});
    // The last end-of-image marker shows where the complete picture ends. The junk goes just
    // before it or takes its place.
    const qsizetype end = plain.lastIndexOf("\xFF\xD9");
    // A Huffman table marker whose bytes cannot form a table, and a quantisation table marker
    // whose length field is 1, shorter than the length field itself.
    const QByteArray bad_table("\xFF\xC4\x00\x05\xFF\xFF\xFF", 7);
    const QByteArray bad_length("\xFF\xDB\x00\x01", 4);
    for (const QByteArray& jpeg :
         {plain.left(end) + bad_table + "\xFF\xD9", plain.left(end) + bad_table,
          plain.left(end) + bad_length + "garbage"}) {
        // For each variant, the DC reader and the fastest decoder must both give the library's
        // pixels.
        expect_same_pixels(jpeg, JpegLumaDecoder::dc_only);
        expect_same_pixels(jpeg, JpegLumaDecoder::fastest);
    }
}

TEST(JpegDcLuma, FillBytesBeforeAMarkerAndAfterTheDataChangeNothing) {
    // FF bytes may pad any marker, and FF FF 00 still stands for one FF.
    const QByteArray restarts = write_jpeg(photo_like(333, 251), {.restart_mcus = 3});
    QByteArray padded = restarts;
    // Only restart markers numbered 0 (FF D0) are found. After three FF bytes go in before one,
    // the search resumes 5 bytes on, past the padding and that marker.
    for (qsizetype at = padded.indexOf("\xFF\xD0", scan_data_start(restarts)); at >= 0;
         at = padded.indexOf("\xFF\xD0", at + 5))
        padded.insert(at, "\xFF\xFF\xFF");
    const qsizetype end = padded.lastIndexOf("\xFF\xD9");
    // A spare restart marker and 15 bytes of text go right before the end marker. The second
    // variant drops the end marker entirely.
    padded.insert(end, QByteArray("\xFF\xD7 trailing bytes", 17));  // a spare marker and garbage
    for (const QByteArray& jpeg : {padded, padded.left(padded.lastIndexOf("\xFF\xD9"))}) {
        expect_same_pixels(jpeg, JpegLumaDecoder::dc_only);
        expect_same_pixels(jpeg, JpegLumaDecoder::fastest);
    }
}

// A picture written by ffmpeg's own JPEG encoder, not by the library.
QByteArray ffmpeg_jpeg(const QString& folder, const QString& pixel_format,
                       const QStringList& extra) {
    // The file name joins the pixel format and the number of extra arguments, so the two 4:2:0
    // cases write different files.
    const QString path =
        QDir(folder).filePath(pixel_format + QString::number(extra.size()) + ".jpg");
    QProcess ffmpeg;
    // Encodes one frame of a noisy test pattern at 333 × 251 with the given pixel format and extra
    // options.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc2=size=333x251:rate=1,noise=alls=30:allf=t", "-frames:v", "1",
                             "-pix_fmt", pixel_format} +
                     extra + QStringList{path});
    // A run that takes longer than 60 s or exits with a nonzero code gives an empty array, which
    // the test then rejects.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(JpegDcLuma, ReadsWhatAnotherEncoderWrites) {
    // The test is skipped when the program is not installed.
    if (!test::have_program(QStringLiteral("ffmpeg"))) GTEST_SKIP() << "ffmpeg not installed";
    test::TempFolder tmp;
    struct Case {
        const char* pixel_format;
        QStringList extra;
    };
    // The cases cover several quality scales, the grey format and optimal Huffman tables.
    for (const Case& c : {Case{"yuvj420p", {"-q:v", "2"}}, Case{"yuvj422p", {"-q:v", "10"}},
                          Case{"yuvj444p", {"-q:v", "31"}}, Case{"gray", {"-q:v", "5"}},
                          Case{"yuvj420p", {"-q:v", "2", "-huffman", "optimal"}}}) {
        SCOPED_TRACE(c.pixel_format + (" " + c.extra.join(' ')).toStdString());
        const QByteArray jpeg = ffmpeg_jpeg(tmp.path(), c.pixel_format, c.extra);
        ASSERT_FALSE(jpeg.isEmpty());
        expect_same_pixels(jpeg, JpegLumaDecoder::dc_only);
    }
}

TEST(JpegDcLuma, DamagedDataGivesTheLibrarysPixelsOrIsLeftToIt) {
    // Bytes of the coded data changed at random: whatever the DC reader
    // makes of them must be what the library makes of them.
    std::mt19937 random(20261217);
    // The seed is fixed, so the same damage is made on every run.
    const QImage picture = photo_like(333, 251, 7);
    for (const JpegEncoding& encoding :
         {JpegEncoding{}, JpegEncoding{.restart_mcus = 2},
          JpegEncoding{.space = JCS_GRAYSCALE, .luma_h = 1, .luma_v = 1}}) {
        const QByteArray whole = write_jpeg(picture, encoding);
        const qsizetype data = scan_data_start(whole);
        // Damage falls anywhere from the start of the coded data to three bytes before the end, so
        // the final two bytes are never changed.
        std::uniform_int_distribution<qsizetype> place(data, whole.size() - 3);
        for (int trial = 0; trial < 100; ++trial) {
            QByteArray damaged = whole;
            // One to three bytes change in each trial, cycling with the trial number.
            for (int n = 0; n < 1 + trial % 3; ++n)
                damaged[place(random)] = static_cast<char>(random() & 0xFF);
            SCOPED_TRACE(testing::Message() << "trial " << trial);
            const auto library = decode_jpeg_luma(damaged, 1, JpegLumaDecoder::library);
            const auto fastest = decode_jpeg_luma(damaged, 1, JpegLumaDecoder::fastest);
            // The fastest decoder must give a picture exactly when the library does, and then the
            // same pixels.
            ASSERT_EQ(fastest.has_value(), library.has_value());
            if (library) ASSERT_TRUE(fastest->pixels == library->pixels);
        }
    }
}

}  // namespace
}  // namespace arkistomo
