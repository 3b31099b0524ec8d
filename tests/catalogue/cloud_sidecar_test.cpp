/*
 * Tests the two cloud-export sidecar helpers. find_cloud_sidecar works on names alone: it picks,
 * from a list of JSON file names, the one that belongs to a media file name, or none.
 * read_cloud_sidecar_date reads a capture time from such a file, so each of its cases is first
 * written into a temporary folder and then read back. The reader is expected to give a local time
 * or no value at all, never an error.
 */
#include "catalogue/cloud_sidecar.h"

#include <gtest/gtest.h>


#include "support/fixtures.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace arkistomo {
namespace {

TEST(CloudSidecar, FindsTheSidecarByTheExportsNamingRules) {
    const QString long_name = QStringLiteral("Screenshot_20210701-083000_WhatsApp_kuvakaappaus.jpg");
    // Each case lists the JSON names beside one media file. The expected text is the name that
    // should be chosen, or empty when none fits.
    const struct {
        const char* what;
        QString media;
        QStringList jsons;
        QString expected;
    } cases[] = {
        {"plain", "IMG_1234.JPG", {"IMG_1234.JPG.json", "IMG_1235.JPG.json"}, "IMG_1234.JPG.json"},
        {"case differs", "img_1234.jpg", {"IMG_1234.JPG.JSON"}, "IMG_1234.JPG.JSON"},
        {"newer exports", "IMG_1234.JPG", {"IMG_1234.JPG.supplemental-metadata.json"},
         "IMG_1234.JPG.supplemental-metadata.json"},
        {"the word cut", "IMG_20210701_083000123_HDR.jpg",
         {"IMG_20210701_083000123_HDR.jpg.supplemental-me.json"},
         "IMG_20210701_083000123_HDR.jpg.supplemental-me.json"},
        {"counter moved", "IMG_1234(1).JPG", {"IMG_1234.JPG.json", "IMG_1234.JPG(1).json"},
         "IMG_1234.JPG(1).json"},
        {"counter moved, newer", "IMG_1234(2).JPG",
         {"IMG_1234.JPG.supplemental-metadata(1).json", "IMG_1234.JPG.supplemental-metadata(2).json"},
         "IMG_1234.JPG.supplemental-metadata(2).json"},
        {"counter in place", "IMG_1234(1).JPG", {"IMG_1234(1).JPG.json"}, "IMG_1234(1).JPG.json"},
        {"not the first's sidecar", "IMG_1234(1).JPG", {"IMG_1234.JPG.json"}, ""},
        {"long name cut", long_name, {long_name.left(41) + ".json"}, long_name.left(41) + ".json"},
        {"a short prefix is another file", "IMG_1234.JPG", {"IMG_12.json"}, ""},
        {"two cut names fit alike", long_name,
         {long_name.left(41) + ".json", long_name.left(41) + ".JSON"}, ""},
        {"the media name alone", "IMG_1234.JPG", {"metadata.json", "IMG_1234.json"}, ""},
    };
    // The cases show these rules. Letter case is ignored. A counter such as (1) in the media name
    // must also appear in the JSON name. A JSON name cut to 41 characters still fits. A shorter
    // prefix, or the media name without its extension, is another file. Two equally fitting names
    // give no answer.
    for (const auto& c : cases)
        EXPECT_EQ(find_cloud_sidecar(c.media, c.jsons), c.expected) << c.what;
}

TEST(CloudSidecar, ReadsThePhotosTimeInLocalTime) {
    test::TempFolder tmp;
    const auto local = test::local_time_of;
    // The cases show these rules. photoTakenTime is read whether it is text or a number.
    // creationTime is used only when photoTakenTime is absent. A zero timestamp, a non-numeric
    // value, broken JSON, a top-level array and an empty file all give no value.
    const struct {
        const char* what;
        QByteArray json;
        std::optional<LocalDateTime> expected;
    } cases[] = {
        {"taken time as text",
         R"({"title": "IMG.jpg", "creationTime": {"timestamp": "1600000000"},
             "photoTakenTime": {"timestamp": "1625140800", "formatted": "1.7.2021"}})",
         local(1625140800)},
        {"taken time as a number", R"({"photoTakenTime": {"timestamp": 1625140800}})", local(1625140800)},
        {"a winter date", R"({"photoTakenTime": {"timestamp": "1609502400"}})", local(1609502400)},
        {"only the creation time", R"({"creationTime": {"timestamp": "1600000000"}})", local(1600000000)},
        {"no time known", R"({"photoTakenTime": {"timestamp": "0"}})", std::nullopt},
        {"not a number", R"({"photoTakenTime": {"timestamp": "eilen"}})", std::nullopt},
        {"broken JSON", R"({"photoTakenTime": {"timestamp": "16251)", std::nullopt},
        {"a list", R"([1625140800])", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case is written to its own file, named after its description.
        const QString path = tmp.file(QString::fromUtf8(c.what) + ".json");
        test::write_file(path, c.json);
        EXPECT_EQ(read_cloud_sidecar_date(path), c.expected) << c.what;
    }
    // The padding puts the file past 2 MiB while its first field is still a valid timestamp. A
    // value here therefore shows that size, not content, decides.
    const QString large = tmp.file("suuri.json");
    test::write_file(large, R"({"photoTakenTime": {"timestamp": "1625140800"}, "x": ")" +
                                QByteArray(2 * 1024 * 1024, 'x') + "\"}");
    EXPECT_EQ(read_cloud_sidecar_date(large), std::nullopt) << "a large file is not read";
    EXPECT_EQ(read_cloud_sidecar_date(tmp.file("puuttuu.json")), std::nullopt);
#ifndef Q_OS_WIN
    const QString fifo = tmp.file("putki.json");
    // Opening a FIFO for reading would wait for a writer. A prompt empty result shows the reader
    // checks the file type before it opens the file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(read_cloud_sidecar_date(fifo), std::nullopt) << "a FIFO is never opened";
#endif
}

}  // namespace
}  // namespace arkistomo
