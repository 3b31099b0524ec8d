/*
 * Tests the thumbnail functions against JPEG and HEIC files written into a temporary folder.
 * load_image_thumbnail is checked for three things: fitting a picture into the box without
 * enlarging it, decoding at reduced size under a tight allocation limit, and honouring the EXIF
 * orientation. make_thumbnail is checked for two outcomes. Video, RAW and sidecar records, and
 * images that cannot be read, give a null image with a fixed text. A decodable HEIC gives a scaled
 * image with empty text.
 */
#include "ui/thumbnail.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include "catalogue/image_support.h"
#include "support/fixtures.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

using test::make_jpeg;

// Builds a record with only the source path and media type set, which is all make_thumbnail is
// given here.
MediaRecord record_of(const QString& path, const QString& type) {
    MediaRecord record;
    record.source = path;
    record.media_type = type;
    return record;
}

// The expected sizes imply a 280-pixel square box. 4000x3000 scales by 280/4000 to 280x210, and
// 1000x4000 by the same factor to 70x280. 100x50 comes back unchanged, and 280x280 fills the box
// exactly.
TEST(Thumbnail, FitsIntoTheBoxAndNeverEnlarges) {
    test::TempFolder tmp;
    const struct {
        int width, height;
        QSize expected;
    } cases[] = {{4000, 3000, {280, 210}},
                 {1000, 4000, {70, 280}},
                 {100, 50, {100, 50}},
                 {280, 280, {280, 280}}};
    for (const auto& c : cases) {
        const QString path = tmp.file(QStringLiteral("k_%1x%2.jpg").arg(c.width).arg(c.height));
        make_jpeg(path, c.width, c.height);
        EXPECT_EQ(load_image_thumbnail(path, THUMBNAIL_SIZE).size(), c.expected)
            << c.width << "x" << c.height;
    }
}

TEST(Thumbnail, IsDecodedAtItsOwnSizeNotAtThePictures) {
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("suuri.jpg"));
    make_jpeg(path, 2400, 1600);
    // With a 1 MB limit Qt refuses to decode this picture whole (15 MB);
    // only a decoder that shrinks while decoding stays under it.
    const int limit = QImageReader::allocationLimit();
    // setAllocationLimit counts in megabytes. The old limit is restored before the check, so a
    // failing expectation cannot leave later tests running under the tiny limit.
    QImageReader::setAllocationLimit(1);
    const QImage thumbnail = load_image_thumbnail(path, THUMBNAIL_SIZE);
    QImageReader::setAllocationLimit(limit);
    // 2400x1600 scaled by 280/2400 gives 186.67 rows, and the expected 186 shows the height is
    // truncated rather than rounded.
    EXPECT_EQ(thumbnail.size(), QSize(280, 186));
}

TEST(Thumbnail, TurnsTheImageUprightByItsOrientation) {
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("pysty.jpg"));
    // Orientation 6 turns the 320x240 picture into 240x320, which scales by 280/320 to 210x280;
    // the swapped sides prove the rotation was applied.
    make_jpeg(path, 320, 240, {{"Exif.Image.Orientation", "6"}});
    EXPECT_EQ(load_image_thumbnail(path, THUMBNAIL_SIZE).size(), QSize(210, 280));
}

TEST(Thumbnail, ShowsTextForVideosOtherTypesAndBrokenImages) {
    test::TempFolder tmp;
    const QString broken = tmp.file(QStringLiteral("rikki.jpg"));
    // The same unparsable file backs every case. For video, RAW and sidecar records the expected
    // text follows the media type alone. An image record whose file fails to decode, or does not
    // exist, gets the common failure text.
    test::write_file(broken, QByteArray("not a jpeg"));
    const struct {
        MediaRecord record;
        QString text;
    } cases[] = {
        {record_of(broken, MEDIA_VIDEO),
         QStringLiteral("Video\n(pikkukuvan näyttöä ei vielä luoda)")},
        {record_of(broken, MEDIA_RAW), QStringLiteral("RAW\n(pikkukuvaa ei muodosteta)")},
        {record_of(broken, MEDIA_SIDECAR),
         QStringLiteral("Oheistiedosto\n(pikkukuvaa ei muodosteta)")},
        {record_of(broken, MEDIA_IMAGE), QStringLiteral("Pikkukuvaa ei voitu näyttää.")},
        {record_of(tmp.file(QStringLiteral("puuttuu.jpg")), MEDIA_IMAGE),
         QStringLiteral("Pikkukuvaa ei voitu näyttää.")},
    };
    for (const auto& c : cases) {
        const Thumbnail thumbnail = make_thumbnail(c.record);
        EXPECT_TRUE(thumbnail.image.isNull());
        EXPECT_EQ(thumbnail.text, c.text);
    }
}

TEST(Thumbnail, DecodesHeicThroughLibheif) {
    // Skipped rather than failed when HEIF decoding is not enabled, or when the fixture cannot
    // encode a HEIC file.
    if (!heif_enabled()) GTEST_SKIP() << "no HEVC decoder";
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("kuva.heic"));
    if (!test::make_heic(path, 640, 480, {})) GTEST_SKIP() << "no HEVC encoder";
    const Thumbnail thumbnail = make_thumbnail(record_of(path, MEDIA_IMAGE));
    // 640x480 scales to 280x210 as a JPEG would, and a successful image carries an empty text.
    EXPECT_EQ(thumbnail.image.size(), QSize(280, 210));
    EXPECT_TRUE(thumbnail.text.isEmpty());
}

}  // namespace
}  // namespace arkistomo
