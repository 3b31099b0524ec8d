/*
 * Checks get_image_metadata on real, misnamed, damaged and hostile files. It reads the capture
 * date in a fixed order of EXIF tags, the device text, and the pixel size, and marks files that do
 * not open with the one unreadable issue. Helpers build the test bytes: JPEGs and PNGs through the
 * fixtures, hand-written PNG chunks, BMPs and altered TIFF entries, and segments inserted after a
 * JPEG's start marker. Further tests cover file names, a dash, FIFOs, silence on standard error,
 * HEIC through libheif and reads from several threads at once.
 */
#include "catalogue/image_metadata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <chrono>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "catalogue/image_support.h"
#include "support/fixtures.h"
#include "vocabulary/vocabulary.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace arkistomo {
namespace {

using test::ExifTags;
using test::make_jpeg;
using test::TempFolder;

// An unreadable file carries this single issue and no other; the tests compare whole lists, so a
// second issue would fail them.
const QStringList UNREADABLE{ISSUE_UNREADABLE_IMAGE};

// An empty string stands for "no date", which lets the case tables write "" for files without one.
std::string date_of(const ImageMetadata& m) {
    return m.capture_date ? m.capture_date->iso_format() : std::string();
}

// Gives empty bytes when the file does not open.
QByteArray read_all(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Unreadable means the issue alone: no date, no width or height, and an empty device text.
void expect_unreadable(const ImageMetadata& m, const QString& what) {
    EXPECT_EQ(m.issues, UNREADABLE) << what.toStdString();
    EXPECT_FALSE(m.capture_date) << what.toStdString();
    EXPECT_FALSE(m.width) << what.toStdString();
    EXPECT_FALSE(m.height) << what.toStdString();
    EXPECT_EQ(m.device, "") << what.toStdString();
}

// Replaces one EXIF value with a value of a chosen type.
void set_exif_value(const QString& path, const char* key, const Exiv2::Value& value) {
    // The metadata is read before the write, so the other tags in the file are kept and only the
    // named one changes type and value.
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()[key].setValue(&value);
    image->writeMetadata();
}

struct DateCase {
    const char* what;
    ExifTags exif;
    const char* expected;
};

// The main directory (IFD0) is searched before the EXIF sub-directory. Within IFD0,
// DateTimeOriginal comes before DateTime. Blank and all-zero values count as absent and fall
// through to the next tag. An ISO text's offset is dropped and the clock time is kept. Every case
// also checks the size, so reading a date never costs the frame.
TEST(ImageMetadata, TakesTheMainDirectoryBeforeTheExifSubDirectory) {
    const std::vector<DateCase> cases = {
        {"IFD0 DateTime beats the sub-directory's DateTimeOriginal",
         {{"Exif.Image.DateTime", "2024:07:01 10:00:00"},
          {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}},
         "2024-07-01T10:00:00"},
        {"sub-directory only",
         {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"},
          {"Exif.Photo.DateTimeDigitized", "2024:06:24 09:00:00"}},
         "2024-06-23T14:28:55"},
        {"DateTimeDigitized when DateTimeOriginal is blank",
         {{"Exif.Photo.DateTimeOriginal", "    :  :     :  :  "},
          {"Exif.Photo.DateTimeDigitized", "2024:06:24 09:00:00"}},
         "2024-06-24T09:00:00"},
        {"order within IFD0",
         {{"Exif.Image.DateTime", "2024:07:01 10:00:00"},
          {"Exif.Image.DateTimeOriginal", "2023:01:02 03:04:05"}},
         "2023-01-02T03:04:05"},
        {"an all-zero IFD0 date falls through to the sub-directory",
         {{"Exif.Image.DateTime", "0000:00:00 00:00:00"},
          {"Exif.Photo.DateTimeDigitized", "2024:06:24 09:00:00"}},
         "2024-06-24T09:00:00"},
        {"ISO text with offset", {{"Exif.Photo.DateTimeOriginal", "2024-06-23T14:28:55+03:00"}},
         "2024-06-23T14:28:55"},
        {"no date anywhere", {{"Exif.Image.Make", "Canon"}}, ""},
    };
    TempFolder dir;
    int n = 0;
    for (const DateCase& c : cases) {
        const QString path = dir.file(QStringLiteral("kuva%1.jpg").arg(n++));
        make_jpeg(path, 64, 48, c.exif);
        const ImageMetadata m = get_image_metadata(path);
        EXPECT_EQ(date_of(m), c.expected) << c.what;
        EXPECT_TRUE(m.issues.isEmpty()) << c.what;
        EXPECT_EQ(m.width, 64) << c.what;
        EXPECT_EQ(m.height, 48) << c.what;
    }
}

// A number stored under Exif.Image.DateTime is passed over, so the sub-directory's text date wins.
// The second file shows that a value of undefined type whose bytes are date text is still read as
// a date.
TEST(ImageMetadata, ReadsOnlyTextValuesAsDates) {
    TempFolder dir;
    const QString number = dir.file(QStringLiteral("numero.jpg"));
    make_jpeg(number, 32, 32, {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}});
    set_exif_value(number, "Exif.Image.DateTime", Exiv2::ULongValue(20240101));
    EXPECT_EQ(date_of(get_image_metadata(number)), "2024-06-23T14:28:55");

    const QString bytes = dir.file(QStringLiteral("tavut.jpg"));
    make_jpeg(bytes, 32, 32);
    const std::string text = "2024:06:23 14:28:55";
    Exiv2::DataValue undefined(reinterpret_cast<const Exiv2::byte*>(text.data()),
                               static_cast<long>(text.size()), Exiv2::invalidByteOrder,
                               Exiv2::undefined);
    set_exif_value(bytes, "Exif.Photo.DateTimeOriginal", undefined);
    EXPECT_EQ(date_of(get_image_metadata(bytes)), "2024-06-23T14:28:55");
}

TEST(ImageMetadata, WithoutExifGivesTheSizeOnly) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("ilman.jpg"));
    make_jpeg(path, 150, 120);
    const ImageMetadata m = get_image_metadata(path);
    EXPECT_FALSE(m.capture_date);
    EXPECT_EQ(m.width, 150);
    EXPECT_EQ(m.height, 120);
    EXPECT_TRUE(m.issues.isEmpty());
    EXPECT_EQ(m.device, "");
}

struct DeviceCase {
    ExifTags exif;
    const char* expected;
};

// Make and model are joined by a space unless the test expects them to count as equal, as with
// Apple/APPLE and Straße/STRASSE; then the make alone is kept. The make is trimmed, a blank make
// is dropped, and a tag outside the main directory (LensMake) gives nothing.
TEST(ImageMetadata, DeviceTextJoinsMakeAndModelUnlessEqual) {
    const std::vector<DeviceCase> cases = {
        {{{"Exif.Image.Make", "Canon"}, {"Exif.Image.Model", "Canon EOS R5"}}, "Canon Canon EOS R5"},
        {{{"Exif.Image.Make", "Apple"}, {"Exif.Image.Model", "APPLE"}}, "Apple"},
        {{{"Exif.Image.Make", "  NIKON CORPORATION "}, {"Exif.Image.Model", "NIKON Z 6"}},
         "NIKON CORPORATION NIKON Z 6"},
        {{{"Exif.Image.Model", "Pixel 7"}}, "Pixel 7"},
        {{{"Exif.Image.Make", "   "}, {"Exif.Image.Model", "Pixel 7"}}, "Pixel 7"},
        {{{"Exif.Image.Make", "Straße"}, {"Exif.Image.Model", "STRASSE"}}, "Straße"},
        {{{"Exif.Image.Make", "Äiti"}, {"Exif.Image.Model", "Puhelin"}}, "Äiti Puhelin"},
        {{{"Exif.Photo.LensMake", "Sony"}}, ""},  // only the main directory counts
    };
    TempFolder dir;
    int n = 0;
    for (const DeviceCase& c : cases) {
        const QString path = dir.file(QStringLiteral("laite%1.jpg").arg(n++));
        make_jpeg(path, 16, 16, c.exif);
        EXPECT_EQ(get_image_metadata(path).device, QString::fromUtf8(c.expected)) << c.expected;
    }
}

// An empty directory gives an empty device text.
TEST(ExtractExifDevice, WorksOnAnExifDirectory) {
    Exiv2::ExifData exif;
    EXPECT_EQ(extract_exif_device(exif), "");
    exif["Exif.Image.Make"] = "Apple";
    exif["Exif.Image.Model"] = "iPhone 15 Pro";
    EXPECT_EQ(extract_exif_device(exif), "Apple iPhone 15 Pro");
    // A number where text belongs is taken in its text form.
    exif["Exif.Image.Model"] = Exiv2::UShortValue(42);
    EXPECT_EQ(extract_exif_device(exif), "Apple 42");
    // Invalid UTF-8 bytes are dropped.
    const std::string latin1 = "Caf\xe9";
    // The single byte é is not valid UTF-8 and is dropped. The model is erased, so the make alone
    // is the device.
    exif["Exif.Image.Make"].setValue(latin1);
    exif.erase(exif.findKey(Exiv2::ExifKey("Exif.Image.Model")));
    EXPECT_EQ(extract_exif_device(exif), "Caf");
}

// The PNG carries EXIF and so gives a date and a device. The BMP, TIFF and WebP files saved by Qt
// have none, and only their size and the absence of issues are checked.
TEST(ImageMetadata, ReadsTheOtherImageFormats) {
    TempFolder dir;
    const ExifTags exif = {{"Exif.Image.Make", "Canon"},
                           {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    const QString png = dir.file(QStringLiteral("kuva.png"));
    test::make_png(png, 40, 30, exif);
    ImageMetadata m = get_image_metadata(png);
    EXPECT_EQ(date_of(m), "2024-06-23T14:28:55");
    EXPECT_EQ(m.device, "Canon");
    EXPECT_EQ(m.width, 40);
    EXPECT_EQ(m.height, 30);

    QImage image(33, 21, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (const char* format : {"bmp", "tif", "webp"}) {
        const QString path = dir.file(QStringLiteral("kuva.") + QLatin1String(format));
        ASSERT_TRUE(image.save(path)) << format;
        m = get_image_metadata(path);
        EXPECT_TRUE(m.issues.isEmpty()) << format;
        EXPECT_EQ(m.width, 33) << format;
        EXPECT_EQ(m.height, 21) << format;
    }

    // A 3 × 2 GIF of 35 bytes (Qt writes no GIF, so the bytes are spelled
    // out). Exiv2 0.27 does not recognise a GIF this short; it still opens.
    const QString gif = dir.file(QStringLiteral("kuva.gif"));
    test::write_file(gif, QByteArray::fromHex("474946383961" "0300" "0200" "800000" "000000ffffff"
                                              "2c00000000030002000002028451003b"));
    // Only the 3 × 2 size and the absence of issues are checked for this file.
    m = get_image_metadata(gif);
    EXPECT_TRUE(m.issues.isEmpty());
    EXPECT_EQ(m.width, 3);
    EXPECT_EQ(m.height, 2);
}

// A PNG named .jpg and a JPEG named .heic both give their real width, so the name's extension does
// not pick the reader.
TEST(ImageMetadata, RecognisesTheFormatByContentNotByName) {
    TempFolder dir;
    const QString png_named_jpg = dir.file(QStringLiteral("oikeasti_png.jpg"));
    test::make_png(png_named_jpg, 20, 10);
    EXPECT_EQ(get_image_metadata(png_named_jpg).width, 20);
    const QString jpg_named_heic = dir.file(QStringLiteral("oikeasti_jpg.heic"));
    make_jpeg(jpg_named_heic, 20, 10);
    EXPECT_EQ(get_image_metadata(jpg_named_heic).width, 20);
}

TEST(ImageMetadata, FilesThatAreNoImagesAreUnreadable) {
    TempFolder dir;
    // Text, an empty file, a lone start marker, zeros and a false "ftyp" brand are each expected
    // to be unreadable, with no partial results.
    const std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("teksti.jpg"), QByteArray("Tämä ei ole kuva.\n")},
        {QStringLiteral("tyhja.jpg"), QByteArray()},
        {QStringLiteral("pelkka_alku.jpg"), QByteArray::fromHex("ffd8")},
        {QStringLiteral("nollia.png"), QByteArray(4096, '\0')},
        {QStringLiteral("teksti.heic"), QByteArray("ftypheic, mutta ei oikeasti")},
    };
    for (const auto& [name, bytes] : files) {
        const QString path = dir.file(name);
        test::write_file(path, bytes);
        expect_unreadable(get_image_metadata(path), name);
    }
    expect_unreadable(get_image_metadata(dir.file(QStringLiteral("puuttuu.jpg"))), "missing");
    // A folder and an empty path are unreadable in the same way as a missing file.
    expect_unreadable(get_image_metadata(dir.path()), "a folder");
    expect_unreadable(get_image_metadata(QString()), "empty path");
}

// Exiv2 recognises videos too, and its video parsers can run for minutes on
// a damaged file; a video is never an image here, whatever its name.
TEST(ImageMetadata, AVideoNamedAsAnImageIsUnreadable) {
    // ffmpeg makes the video, so the test is skipped without it.
    if (!test::have_program(QStringLiteral("ffmpeg"))) GTEST_SKIP() << "ffmpeg not installed";
    TempFolder dir;
    const QString video = dir.file(QStringLiteral("video.mov"));
    ASSERT_TRUE(test::make_video(video));
    const QString named_jpg = dir.file(QStringLiteral("video.jpg"));
    const QString named_heic = dir.file(QStringLiteral("video.heic"));
    ASSERT_TRUE(QFile::copy(video, named_jpg));
    ASSERT_TRUE(QFile::copy(video, named_heic));
    expect_unreadable(get_image_metadata(named_jpg), "video named .jpg");
    expect_unreadable(get_image_metadata(named_heic), "video named .heic");
}

TEST(ImageMetadata, CutOffJpegNeedsItsFrameHeaderButNoPixels) {
    TempFolder dir;
    const QString whole = dir.file(QStringLiteral("kokonainen.jpg"));
    make_jpeg(whole, 300, 200, {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}});
    const QByteArray bytes = read_all(whole);
    // The first FFC0 and FFDA in the bytes mark the frame header and the start of the scan; the
    // assertion requires the scan to come after the frame header.
    const qsizetype sof = bytes.indexOf(QByteArray::fromHex("ffc0"));
    const qsizetype sos = bytes.indexOf(QByteArray::fromHex("ffda"));
    ASSERT_GT(sof, 0);
    ASSERT_GT(sos, sof);

    // Cut inside the compressed image data: the header is all there.
    const QString half = dir.file(QStringLiteral("puolikas.jpg"));
    // Keeps the scan start and half of what follows it: with the scan at byte 600 in a 10600-byte
    // file, the first 5600 bytes.
    test::write_file(half, bytes.left(sos + (bytes.size() - sos) / 2));
    const ImageMetadata m = get_image_metadata(half);
    EXPECT_TRUE(m.issues.isEmpty());
    EXPECT_EQ(date_of(m), "2024-06-23T14:28:55");
    EXPECT_EQ(m.width, 300);

    // Cut before the frame header: no size, so the image does not open.
    const QString early = dir.file(QStringLiteral("alku.jpg"));
    // Ends just before the frame header's marker, so the size is never seen.
    test::write_file(early, bytes.left(sof));
    expect_unreadable(get_image_metadata(early), "cut before SOF");
}

// Bit flips and cuts through a JPEG and a PNG with EXIF: whatever comes out,
// the reader must return (ASan and UBSan watch the rest).
TEST(ImageMetadata, SurvivesDamagedFiles) {
    TempFolder dir;
    const ExifTags exif = {{"Exif.Image.Make", "Canon"},
                           {"Exif.Image.Model", "Canon EOS R5"},
                           {"Exif.Image.DateTime", "2024:07:01 10:00:00"},
                           {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    const QString jpeg = dir.file(QStringLiteral("lahde.jpg"));
    const QString png = dir.file(QStringLiteral("lahde.png"));
    make_jpeg(jpeg, 48, 32, exif);
    test::make_png(png, 48, 32, exif);
    // The fixed seed makes every run damage the same bytes.
    std::mt19937 random(20240623);
    const QString target = dir.file(QStringLiteral("vaurio.jpg"));
    for (const QString& source : {jpeg, png}) {
        const QByteArray original = read_all(source);
        // Damage in the first kilobyte hits the headers and the EXIF block.
        const auto head = std::min<qsizetype>(original.size(), 1024);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = original;
            // Rounds change 1 to 4 bytes in turn, and every fifth round also cuts the file to a
            // random length.
            for (int flips = 1 + round % 4; flips > 0; --flips)
                bytes[random() % head] = static_cast<char>(random() & 0xff);
            if (round % 5 == 0) bytes.truncate(random() % bytes.size());
            test::write_file(target, bytes);
            const ImageMetadata m = get_image_metadata(target);
            // Two rules hold whatever the damage: the only possible issue is the unreadable one,
            // and a width is present exactly when there is no issue.
            EXPECT_TRUE(m.issues.isEmpty() || m.issues == UNREADABLE);
            EXPECT_EQ(m.width.has_value(), m.issues.isEmpty());
        }
    }
}

// An APP1 "Exif" segment put right after the JPEG's start marker.
QByteArray with_exif_segment(QByteArray jpeg, const QByteArray& tiff) {
    // Index 2 is just after the start-of-image marker. The six bytes "Exif\0\0" head the block, as
    // in an EXIF APP1 segment, and the TIFF bytes follow.
    return jpeg.insert(2, test::jpeg_segment(0xE1, QByteArray("Exif\0\0", 6) + tiff));
}

// Noise under a valid TIFF header, a bad TIFF header and an empty block must each still give the
// 64 × 48 size, no issue and no date.
TEST(ImageMetadata, GarbageInTheExifBlockLeavesTheImageReadable) {
    TempFolder dir;
    const QString plain = dir.file(QStringLiteral("pohja.jpg"));
    make_jpeg(plain, 64, 48);
    QByteArray noise;
    for (int i = 0; i < 200; ++i) noise.append(static_cast<char>((i * 37) & 0xff));
    const std::vector<std::pair<const char*, QByteArray>> blocks = {
        {"TIFF structure of noise", QByteArray("II*\0\x08\0\0\0", 8) + noise},
        // Exiv2 refuses the whole file over this one.
        {"no TIFF header at all", QByteArray("XX*\0\x08\0\0\0", 8) + noise},
        {"empty", QByteArray()},
    };
    const QString path = dir.file(QStringLiteral("roska.jpg"));
    for (const auto& [what, block] : blocks) {
        test::write_file(path, with_exif_segment(read_all(plain), block));
        const ImageMetadata m = get_image_metadata(path);
        EXPECT_TRUE(m.issues.isEmpty()) << what;
        EXPECT_EQ(m.width, 64) << what;
        EXPECT_EQ(m.height, 48) << what;
        EXPECT_FALSE(m.capture_date) << what;
    }
}

// --- Damaged and unusual files ---------------------------------------------------

quint32 crc32(const QByteArray& bytes) {
    // The CRC-32 that PNG chunks carry, worked one bit at a time. The register starts as all ones
    // and is inverted at the end. 0u - (crc & 1u) is all ones when the low bit is set and zero
    // otherwise, so the polynomial is XORed in without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uchar>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray big_endian(quint32 value, int bytes) {
    QByteArray out;
    // Most significant byte first; only the low bytes count is written.
    for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

QByteArray png_chunk(const QByteArray& type, const QByteArray& data) {
    // A PNG chunk: the data length (not counting type or CRC), the type, the data, then a CRC over
    // type and data.
    return big_endian(static_cast<quint32>(data.size()), 4) + type + data +
           big_endian(crc32(type + data), 4);
}

QByteArray little_endian(quint32 value, int bytes) {
    QByteArray out;
    // Least significant byte first, as BMP and TIFF fields are stored here.
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

// An OS/2 bitmap: the 12-byte core header, whose width and height are
// 16-bit fields, and 24-bit rows padded to four bytes.
QByteArray os2_bitmap(int width, int height) {
    // Rows are padded to a multiple of four: a width of 30 gives 90 bytes, rounded up to 92.
    const int row = (width * 3 + 3) / 4 * 4;
    // Pixel data starts after the 14-byte file header and the 12-byte core header.
    const int offset = 14 + 12;
    // File size, a zero reserved field, and the pixel offset.
    QByteArray bytes = "BM" + little_endian(static_cast<quint32>(offset + row * height), 4) +
                       little_endian(0, 4) + little_endian(offset, 4);
    // Header size 12, then the 16-bit width and height, one plane and 24 bits per pixel.
    bytes += little_endian(12, 4) + little_endian(static_cast<quint32>(width), 2) +
             little_endian(static_cast<quint32>(height), 2) + little_endian(1, 2) +
             little_endian(24, 2);
    bytes += QByteArray(row * height, '\x40');
    return bytes;
}

// The same BMP stored top-down: its height negated, as the format allows.
QByteArray top_down(QByteArray bmp) {
    // Byte 22 follows the 14-byte file header, the 4-byte header size and the 4-byte width, so it
    // holds the height. This only applies to headers with 32-bit fields, not to the OS/2 core
    // header.
    const auto height = static_cast<qint32>(qFromLittleEndian<quint32>(bmp.constData() + 22));
    bmp.replace(22, 4, little_endian(static_cast<quint32>(-height), 4));
    return bmp;
}

// Expected to read as the device "Canon Canon EOS R5" with the date 2024-06-23T14:28:55.
const ExifTags CAMERA_EXIF = {{"Exif.Image.Make", "Canon"},
                              {"Exif.Image.Model", "Canon EOS R5"},
                              {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};

// Saves a 120 × 80 picture through Qt, adds the EXIF through Exiv2 when tags are given, and
// returns the bytes after deleting the file. It returns empty when Qt cannot write the format.
QByteArray image_bytes(const TempFolder& dir, const char* format, const ExifTags& exif) {
    const QString path = dir.file(QStringLiteral("pohja.") + QLatin1String(format));
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path, format)) return {};
    if (!exif.empty()) {
        auto exiv = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        exiv->readMetadata();
        for (const auto& [key, value] : exif) exiv->exifData()[key] = value;
        exiv->writeMetadata();
    }
    const QByteArray bytes = read_all(path);
    QFile::remove(path);
    return bytes;
}

// An APP2 segment that claims to be an ICC profile but is not one; Exiv2
// rejects the whole file over it. Put first, it comes before the EXIF.
QByteArray with_broken_icc(QByteArray jpeg) {
    // The segment body is the ICC_PROFILE signature followed by 40 filler bytes.
    return jpeg.insert(
        2, test::jpeg_segment(0xE2, QByteArray("ICC_PROFILE\0\0\0", 14) + QByteArray(40, 'x')));
}

// A little-endian TIFF whose ResolutionUnit entry is turned into an ICC
// profile of no bytes, which makes Exiv2 give up after it has read every
// directory. Empty when the TIFF has no such entry.
QByteArray with_empty_icc_profile(QByteArray tiff) {
    // Only little-endian TIFFs are handled; a big-endian one gives empty bytes, as does one
    // without the entry.
    if (!tiff.startsWith("II")) return {};
    // The first directory's offset is at byte 4. The directory opens with a 2-byte entry count,
    // and each entry is 12 bytes: tag, type, count and value.
    const auto ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const auto entries = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    for (quint32 k = 0; k < entries; ++k) {
        const qsizetype at = ifd + 2 + 12 * k;
        if (qFromLittleEndian<quint16>(tiff.constData() + at) != 296) continue;
        // The entry keeps its place but gets tag 34675, type 7, a count of zero and a zero value.
        tiff.replace(at, 12,
                     little_endian(34675, 2) + little_endian(7, 2) + little_endian(0, 4) +
                         little_endian(0, 4));
        return tiff;
    }
    return {};
}

struct DamagedCase {
    const char* what;
    QByteArray bytes;
    int width;
    int height;
    const char* date;  ///< "" when none is expected
    const char* device;
};

std::vector<DamagedCase> damaged_files(const TempFolder& dir) {
    const QByteArray png = image_bytes(dir, "png", CAMERA_EXIF);
    const QByteArray jpeg = image_bytes(dir, "jpg", CAMERA_EXIF);
    const QByteArray webp = image_bytes(dir, "webp", {});
    const QByteArray bmp = image_bytes(dir, "bmp", {});
    const QByteArray tiff = with_empty_icc_profile(image_bytes(dir, "tif", CAMERA_EXIF));
    // If any fixture could not be built, the list is empty and the callers' ASSERT fails instead
    // of silently testing fewer cases.
    if (png.isEmpty() || jpeg.isEmpty() || webp.isEmpty() || bmp.isEmpty() || tiff.isEmpty())
        return {};
    // Each minus 4 moves from the chunk type back to the chunk's length field. With IDAT's chunk
    // at 100 and IEND's at 500, the first case cuts at 108 + (500 - 100 - 8) / 2 = 304, inside
    // IDAT's data.
    const qsizetype idat = png.indexOf("IDAT") - 4;
    const qsizetype iend = png.indexOf("IEND") - 4;
    QByteArray comments;
    // 5000 comment segments are inserted after the broken ICC segment has been added at index 2,
    // so they come before it.
    for (int i = 0; i < 5000; ++i) comments += test::jpeg_segment(0xFE, "kommentti");
    // The EXIF still lies behind all of this, and the case expects its date and device to be
    // found.
    const QByteArray many_comments = with_broken_icc(jpeg).insert(2, comments);
    return {
        {"PNG cut in its last chunk", png.left(idat + 8 + (iend - idat - 8) / 2), 120, 80,
         "2024-06-23T14:28:55", "Canon Canon EOS R5"},
        {"PNG without IEND", png.left(iend), 120, 80, "2024-06-23T14:28:55", "Canon Canon EOS R5"},
        {"PNG with a text chunk lacking its separator",
         png.left(idat) + png_chunk("tEXt", "Kommenttiilmanerotinta") + png.mid(idat), 120, 80,
         "2024-06-23T14:28:55", "Canon Canon EOS R5"},
        {"JPEG with a broken ICC profile", with_broken_icc(jpeg), 120, 80, "2024-06-23T14:28:55",
         "Canon Canon EOS R5"},
        {"JPEG with thousands of comments and a broken ICC profile", many_comments, 120, 80,
         "2024-06-23T14:28:55", "Canon Canon EOS R5"},
        {"TIFF with an empty ICC profile", tiff, 120, 80, "2024-06-23T14:28:55",
         "Canon Canon EOS R5"},
        {"truncated WebP", webp.left(webp.size() / 2), 120, 80, "", ""},
        {"top-down BMP", top_down(bmp), 120, 80, "", ""},
        {"OS/2 BMP", os2_bitmap(30, 20), 30, 20, "", ""},
    };
}

// Each damaged or unusual file must keep no issue, its size, and the date and device it still
// holds.
TEST(ImageMetadata, DamagedAndUnusualFilesKeepWhatCanBeRead) {
    TempFolder dir;
    const std::vector<DamagedCase> cases = damaged_files(dir);
    ASSERT_FALSE(cases.empty());
    // The name has no extension, so only the content can tell the format.
    const QString path = dir.file(QStringLiteral("vaurio"));
    for (const DamagedCase& c : cases) {
        test::write_file(path, c.bytes);
        const ImageMetadata m = get_image_metadata(path);
        EXPECT_TRUE(m.issues.isEmpty()) << c.what;
        EXPECT_EQ(m.width, c.width) << c.what;
        EXPECT_EQ(m.height, c.height) << c.what;
        EXPECT_EQ(date_of(m), c.date) << c.what;
        EXPECT_EQ(m.device, QString::fromUtf8(c.device)) << c.what;
    }
}

TEST(ImageMetadata, OpensAnyFileName) {
    TempFolder dir;
    const ExifTags exif = {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    // Non-ASCII letters, an emoji, a decomposed and a composed é, a leading dash, a colon-like
    // prefix and quotes must all open.
    const QStringList names = {
        QString::fromUtf8("äöå ÅÄÖ.jpg"),
        QString::fromUtf8("日本語の写真.jpg"),
        QString::fromUtf8("kuva \xF0\x9F\x93\xB7.jpg"),
        QString::fromUtf8("e\xCC\x81t\xC3\xA9.jpg"),  // decomposed and composed é
        QStringLiteral("-alkaa viivalla.jpg"),
        QStringLiteral("http:--esimerkki.jpg"),
        QStringLiteral("\"lainaus\" ja 'heittomerkki'.jpg"),
    };
    for (const QString& name : names) {
        const QString path = dir.file(name);
        make_jpeg(path, 24, 24, exif);
        const ImageMetadata m = get_image_metadata(path);
        EXPECT_EQ(date_of(m), "2024-06-23T14:28:55") << name.toStdString();
        EXPECT_EQ(m.width, 24) << name.toStdString();
    }
}

#ifndef Q_OS_WIN
// Exiv2 would read "-" as standard input; the reader always opens a file.
TEST(ImageMetadata, ADashIsAFileName) {
    TempFolder dir;
    make_jpeg(dir.file(QStringLiteral("-")), 24, 24,
              {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}});
    const QString previous = QDir::currentPath();
    // "-" is given as a relative path, so the working directory is switched to the folder. It is
    // restored before the checks so that later tests keep the old one.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const ImageMetadata m = get_image_metadata(QStringLiteral("-"));
    QDir::setCurrent(previous);
    EXPECT_EQ(date_of(m), "2024-06-23T14:28:55");
}

// A FIFO put in a photo's place (by a user's tool, or a file system that
// shows one) is turned away at once; opened for reading, it would block
// until some program wrote to it.
TEST(ImageMetadata, AFifoNamedAsAPhotoIsUnreadableAtOnce) {
    TempFolder dir;
    const QString fifo = dir.file(QStringLiteral("putki.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The read runs on its own thread so that a block shows up as a timeout instead of hanging the
    // test run.
    auto reading = std::async(std::launch::async, [&] { return get_image_metadata(fifo); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go before failing, so that the test ends.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        ::close(writer);
        FAIL() << "the reader blocked on a FIFO";
    }
    expect_unreadable(reading.get(), fifo);
}

// Reading damaged files must not litter the terminal with library warnings.
TEST(ImageMetadata, WritesNothingToStandardError) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("roska.jpg"));
    make_jpeg(path, 32, 32, {{"Exif.Image.Make", "Canon"}});
    QByteArray bytes = read_all(path);
    // Every third byte from 20 up to 200 (or the file's end) is set to 0x7f, which damages the
    // headers.
    for (qsizetype i = 20; i < std::min<qsizetype>(bytes.size(), 200); i += 3) bytes[i] = '\x7f';
    test::write_file(path, bytes);
    const QString capture = dir.file(QStringLiteral("stderr.txt"));
    // Flushing first keeps earlier buffered output out of the capture file.
    std::fflush(stderr);
    // The real stderr descriptor is kept so it can be put back after the reads.
    const int saved = dup(STDERR_FILENO);
    FILE* sink = std::fopen(QFile::encodeName(capture).constData(), "w");
    ASSERT_NE(sink, nullptr);
    // From here on, descriptor 2 writes to the capture file.
    dup2(fileno(sink), STDERR_FILENO);
    get_image_metadata(path);
    get_image_metadata(dir.file(QStringLiteral("puuttuu.jpg")));
    const QString damaged = dir.file(QStringLiteral("vaurio"));
    // The same damaged cases as above are read again here, this time with stderr being captured.
    for (const DamagedCase& c : damaged_files(dir)) {
        test::write_file(damaged, c.bytes);
        get_image_metadata(damaged);
    }
    // Qt's own readers stay quiet too once the readers are set up (the
    // thumbnails decode damaged files with them).
    QImageReader(path).read();
    // Flushed before stderr is restored, so anything buffered lands in the capture file and is
    // counted.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(sink);
    // Any byte written to stderr during the reads fails the test.
    EXPECT_EQ(read_all(capture), QByteArray());
}
#endif

TEST(ImageMetadata, HeicGoesThroughLibheif) {
    TempFolder dir;
    const ExifTags exif = {{"Exif.Image.Make", "Apple"},
                           {"Exif.Image.Model", "iPhone 15 Pro"},
                           {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    const QString heic = dir.file(QStringLiteral("IMG_0001.HEIC"));
    // The HEIC fixture needs an HEVC encoder; without one the test is skipped.
    if (!test::make_heic(heic, 64, 48, exif)) GTEST_SKIP() << "no HEVC encoder";
    const ImageMetadata m = get_image_metadata(heic);
    // Without HEIF support, the HEIC file must read as unreadable, and nothing else is checked.
    if (!heif_enabled()) {
        expect_unreadable(m, "HEIC without HEIF support");
        return;
    }
    EXPECT_TRUE(m.issues.isEmpty());
    EXPECT_EQ(date_of(m), "2024-06-23T14:28:55");
    EXPECT_EQ(m.device, "Apple iPhone 15 Pro");
    EXPECT_EQ(m.width, 64);
    EXPECT_EQ(m.height, 48);

    // The content decides: a HEIC named .jpg reads the same.
    const QString misnamed = dir.file(QStringLiteral("heic.jpg"));
    ASSERT_TRUE(QFile::copy(heic, misnamed));
    EXPECT_EQ(date_of(get_image_metadata(misnamed)), "2024-06-23T14:28:55");

    const QString plain = dir.file(QStringLiteral("ilman_exif.heif"));
    ASSERT_TRUE(test::make_heic(plain, 32, 32, {}));
    const ImageMetadata bare = get_image_metadata(plain);
    EXPECT_TRUE(bare.issues.isEmpty());
    EXPECT_FALSE(bare.capture_date);
    EXPECT_EQ(bare.width, 32);

    // A HEIC cut in half loses its image data but may keep its boxes;
    // either way the reader returns.
    QByteArray bytes = read_all(heic);
    const QString cut = dir.file(QStringLiteral("puolikas.heic"));
    // Cuts at 12 bytes, at 40 bytes and at half the file; each must give either no issue or the
    // unreadable issue.
    for (qsizetype keep : {qsizetype(12), qsizetype(40), bytes.size() / 2}) {
        test::write_file(cut, bytes.left(keep));
        const ImageMetadata damaged = get_image_metadata(cut);
        EXPECT_TRUE(damaged.issues.isEmpty() || damaged.issues == UNREADABLE);
    }
}

TEST(ImageMetadata, ConcurrentReadsGiveTheSameResults) {
    TempFolder dir;
    std::vector<QString> paths;
    for (int i = 0; i < 24; ++i) {
        const QString path = dir.file(QStringLiteral("rinn%1.jpg").arg(i));
        // File i is 40 + i pixels wide and dated day i + 1, so every result can be matched back to
        // its file.
        make_jpeg(path, 40 + i, 30,
                  {{"Exif.Image.Make", "Canon"},
                   {"Exif.Photo.DateTimeOriginal",
                    QStringLiteral("2024:06:%1 14:28:55").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString()}});
        // XMP exercises the part of Exiv2 that needs its lock.
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->xmpData()["Xmp.dc.title"] = "Kesä";
        image->writeMetadata();
        paths.push_back(path);
    }
    // Four threads each read all 24 paths three times and keep the results in their own vector.
    std::vector<std::vector<ImageMetadata>> results(4);
    std::vector<std::thread> threads;
    for (auto& out : results)
        threads.emplace_back([&paths, &out] {
            for (int round = 0; round < 3; ++round)
                for (const QString& path : paths) out.push_back(get_image_metadata(path));
        });
    for (auto& t : threads) t.join();
    for (const auto& out : results) {
        ASSERT_EQ(out.size(), paths.size() * 3);
        for (size_t i = 0; i < out.size(); ++i) {
            // Each thread reads the paths in order, so result i belongs to file i modulo 24; with
            // 24 files, result 30 is file 6, 46 pixels wide and dated the 7th.
            const size_t file = i % paths.size();
            EXPECT_EQ(out[i].width, 40 + static_cast<int>(file));
            ASSERT_TRUE(out[i].capture_date);
            EXPECT_EQ(out[i].capture_date->day(), static_cast<int>(file) + 1);
        }
    }
}

}  // namespace
}  // namespace arkistomo
