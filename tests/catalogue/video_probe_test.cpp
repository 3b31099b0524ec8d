#include "catalogue/video_probe.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/video_probe_module.h"
#include "support/fixtures.h"
#include "transfer/error_report.h"

namespace arkistomo {
namespace {

using test::make_video;
using test::TempFolder;
using Clock = std::chrono::steady_clock;

std::string date_of(const VideoMetadata& m) {
    return m.capture_date ? m.capture_date->iso_format() : std::string();
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The MP4's movie header creation time set to zero: the container then has
// no date of its own, while its track keeps one.
bool clear_movie_date(const QString& path) {
    QByteArray bytes = read_all(path);
    const qsizetype box = bytes.indexOf("mvhd");
    if (box < 0 || bytes.at(box + 4) != 0) return false;  // version 0: 32-bit times
    bytes.replace(box + 8, 4, QByteArray(4, '\0'));
    test::write_file(path, bytes);
    return true;
}

// What ffprobe itself prints when run with exactly these
// arguments, its JSON read by the same rules. The oracle the in-process
// reader is held to.
VideoMetadata ffprobe_oracle(const QString& ffprobe, const QString& path) {
    const QString tags = QStringLiteral(
        "creation_time,com.apple.quicktime.creationdate,date,make,model,make_and_model,"
        "com.apple.quicktime.make,com.apple.quicktime.model,com.android.manufacturer,com.android."
        "model");
    QProcess process;
    process.start(ffprobe,
                  {"-v", "error", "-show_entries",
                   QStringLiteral("format_tags=") + tags + QStringLiteral(":stream_tags=") + tags,
                   "-of", "json", path});
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    const auto document = nlohmann::ordered_json::parse(
        QString::fromUtf8(process.readAllStandardOutput()).toStdString(), nullptr, false);
    return document.is_discarded() ? VideoMetadata{} : video_metadata_from_document(document);
}

struct VideoCase {
    const char* what;
    const char* name;
    QStringList args;  ///< ffmpeg arguments after the codec
    const char* codec;
    const char* date;  ///< what the Part's rules give, "" for none
    const char* device;
};

std::vector<VideoCase> video_cases() {
    const QString created = QStringLiteral("creation_time=2024-06-23T11:28:55.000000Z");
    return {
        {"MP4 with creation_time",
         "VID_0001.mp4",
         {"-metadata", created},
         "mpeg4",
         "2024-06-23T11:28:55",
         ""},
        {"MOV with QuickTime keys",
         "IMG_0001.MOV",
         {"-metadata", "com.apple.quicktime.creationdate=2024-06-23T14:28:55+0300", "-metadata",
          "com.apple.quicktime.make=Apple", "-metadata", "com.apple.quicktime.model=iPhone 15 Pro",
          "-movflags", "use_metadata_tags"},
         "mpeg4",
         "2024-06-23T14:28:55",
         "Apple iPhone 15 Pro"},
        {"MP4 with Android keys",
         "PXL_0001.mp4",
         {"-metadata", "creation_time=2024-06-22T10:00:00Z", "-metadata",
          "com.android.manufacturer=Google", "-metadata", "com.android.model=Pixel 7 Pro",
          "-movflags", "use_metadata_tags"},
         "mpeg4",
         "2024-06-22T10:00:00",
         "Google Pixel 7 Pro"},
        {"MKV with creation_time, make, model and DATE",
         "-kesä \"loma\" 'video' \xF0\x9F\x8E\xA5.mkv",
         {"-metadata", created, "-metadata", "DATE=2020-01-01", "-metadata", "make=Google",
          "-metadata", "model=Pixel 7 Pro"},
         "mpeg4",
         "2024-06-23T11:28:55",
         "Google Pixel 7 Pro"},
        // Matroska writes tag names in capitals, and date keys count only as written.
        {"MKV with only a DATE tag",
         "vanha.mkv",
         {"-metadata", "date=2021-02-03"},
         "mpeg4",
         "",
         ""},
        {"MKV with a stream's model",
         "kamera.mkv",
         {"-metadata:s:v:0", "model=HERO12"},
         "mpeg4",
         "",
         "HERO12"},
        {"AVI with a date",
         "MOV_0001.avi",
         {"-metadata", "date=2024-06-23"},
         "mpeg4",
         "2024-06-23T00:00:00",
         ""},
        {"3GP with creation_time",
         "video.3gp",
         {"-metadata", created},
         "mpeg4",
         "2024-06-23T11:28:55",
         ""},
        {"WMV whose date is a year alone", "video.wmv", {"-metadata", "date=2024"}, "wmv2", "", ""},
        {"MPEG-TS without tags", "00001.MTS", {"-f", "mpegts"}, "mpeg2video", "", ""},
        {"MP4 without tags", "ilman.mp4", {}, "mpeg4", "", ""},
    };
}

TEST(VideoProbe, ReadsWhatFfprobeWouldPrint) {
    // ffprobe serves here only as the oracle; the program never looks for it.
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty() || !test::have_program(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg or ffprobe not installed";
    TempFolder dir;
    std::vector<std::pair<QString, VideoCase>> files;
    for (const VideoCase& c : video_cases()) {
        const QString path = dir.file(QString::fromUtf8(c.name));
        ASSERT_TRUE(make_video(path, c.args, QString::fromLatin1(c.codec))) << c.what;
        files.emplace_back(path, c);
    }
    // A date on the track only, and two MP4s cut in half: one with its
    // header at the end (lost) and one with it at the start (kept).
    const QString track_only = dir.file("raita.mp4");
    ASSERT_TRUE(make_video(track_only, {"-metadata", "creation_time=2023-05-01T08:00:00Z"}));
    ASSERT_TRUE(clear_movie_date(track_only));
    files.emplace_back(
        track_only, VideoCase{"a date on the track only", "", {}, "", "2023-05-01T08:00:00", ""});
    for (const bool faststart : {false, true}) {
        const QString cut = dir.file(faststart ? "katkaistu_alku.mp4" : "katkaistu.mp4");
        ASSERT_TRUE(
            make_video(cut,
                       QStringList{"-metadata", "creation_time=2024-06-23T11:28:55Z"} +
                           (faststart ? QStringList{"-movflags", "+faststart"} : QStringList{}),
                       "mpeg4", 2.0));
        const QByteArray bytes = read_all(cut);
        test::write_file(cut, bytes.left(bytes.size() / 2));
        files.emplace_back(cut,
                           VideoCase{faststart ? "a cut MP4 with its header first" : "a cut MP4",
                                     "",
                                     {},
                                     "",
                                     faststart ? "2024-06-23T11:28:55" : "",
                                     ""});
    }
    // A Latin-1 byte in a tag: invalid UTF-8 becomes U+FFFD, as it did in
    // ffprobe's output.
    const QString latin1 = dir.file("latin1.mp4");
    ASSERT_TRUE(make_video(latin1, {"-metadata", "com.android.model=Kamera_X", "-movflags", "use_metadata_tags"}));
    QByteArray bytes = read_all(latin1);
    ASSERT_GT(bytes.indexOf("Kamera_X"), 0);
    test::write_file(latin1, bytes.replace("Kamera_X", "Kamera_\xe9"));
    files.emplace_back(latin1, VideoCase{"a tag that is not UTF-8", "", {}, "", "", "Kamera_\xEF\xBF\xBD"});
    const QString text = dir.file("teksti.mp4");
    test::write_file(text, "Tämä ei ole video.\n");
    files.emplace_back(text, VideoCase{"a text file named .mp4", "", {}, "", "", ""});

    for (const auto& [path, c] : files) {
        const VideoMetadata ours = get_video_metadata(path);
        const VideoMetadata oracle = ffprobe_oracle(ffprobe, path);
        EXPECT_EQ(date_of(ours), date_of(oracle)) << c.what;
        EXPECT_EQ(ours.device, oracle.device) << c.what;
        // The fixture itself is what it claims to be.
        EXPECT_EQ(date_of(ours), c.date) << c.what;
        EXPECT_EQ(ours.device, QString::fromUtf8(c.device)) << c.what;
    }
    EXPECT_EQ(get_video_metadata(dir.file("puuttuu.mp4")).device, "");
    EXPECT_EQ(date_of(get_video_metadata(dir.path())), "");
    EXPECT_EQ(date_of(get_video_metadata(QString())), "");
}

// A device that hands out its bytes a few at a time with a pause before
// each: a stalled network share, as the reader sees it.
class TricklingDevice : public QBuffer {
public:
    explicit TricklingDevice(const QByteArray& bytes) { setData(bytes); }
    std::atomic<int> reads{0};

protected:
    qint64 readData(char* data, qint64 size) override {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return QBuffer::readData(data, std::min<qint64>(size, 64));
    }
};

TEST(VideoProbe, GivesUpAtTheDeadlineOrTheCancelFlag) {
    if (!test::have_program(QStringLiteral("ffmpeg"))) GTEST_SKIP() << "ffmpeg not installed";
    TempFolder dir;
    const QString path = dir.file("hidas.mp4");
    ASSERT_TRUE(make_video(path, {"-metadata", "creation_time=2024-06-23T11:28:55Z"}));
    const QByteArray bytes = read_all(path);

    // Given time, the trickle is read to the end.
    TricklingDevice patient(bytes);
    patient.open(QIODevice::ReadOnly);
    EXPECT_EQ(date_of(read_video_metadata(patient, "hidas.mp4",
                                          ProbeLimits::from_now(std::chrono::seconds(60)))),
              "2024-06-23T11:28:55");

    // At the deadline it stops, between two reads.
    TricklingDevice late(bytes);
    late.open(QIODevice::ReadOnly);
    Clock::time_point started = Clock::now();
    EXPECT_EQ(date_of(read_video_metadata(late, "hidas.mp4",
                                          ProbeLimits::from_now(std::chrono::milliseconds(50)))),
              "");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_LT(late.reads.load(), patient.reads.load());

    // The cancel flag stops it however far the deadline is.
    TricklingDevice cancelled(bytes);
    cancelled.open(QIODevice::ReadOnly);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    started = Clock::now();
    const VideoMetadata m = read_video_metadata(
        cancelled, "hidas.mp4", ProbeLimits::from_now(std::chrono::seconds(60), &cancel));
    canceller.join();
    EXPECT_EQ(date_of(m), "");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
}

TEST(VideoProbe, TheReaderModuleBesideTheProgramLoads) {
    const VideoModule module = load_video_module(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(module.problem.isEmpty()) << module.problem.toStdString();
    EXPECT_TRUE(module.read_tags);
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(video_reader_version()).hasMatch())
        << video_reader_version().toStdString();
}

// Where the module is missing or is no library, every video would be read
// as having no tags: the version line of the error report says why instead
// of a version, naming the module but no folder.
TEST(VideoProbe, AReaderModuleThatCannotBeLoadedIsNamedInTheErrorReport) {
    struct Case {
        const char* name;
        QByteArray module_bytes;  ///< empty: no module at all
    };
    for (const Case& c : {Case{"missing", {}}, Case{"not a library", "ei kirjasto"}}) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        if (!c.module_bytes.isEmpty()) test::write_file(tmp.file(video_module_file_name()), c.module_bytes);
        const VideoModule module = load_video_module(tmp.path());
        EXPECT_FALSE(module.read_tags);
        EXPECT_FALSE(module.version);
        EXPECT_TRUE(module.problem.contains(video_module_file_name())) << module.problem.toStdString();
        EXPECT_FALSE(module.problem.contains(tmp.path())) << module.problem.toStdString();
        EXPECT_FALSE(module.problem.contains(QDir::toNativeSeparators(tmp.path())));

        ErrorReportFacts facts;
        facts.video_reader_version = video_module_version_text(module);
        const QStringList lines = error_report_text(facts).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 6);
        EXPECT_EQ(lines[5], QStringLiteral("Videoiden lukija: ohjelmaan sisältyvä libavformat ei käytössä: "
                                           "videoiden lukijaa ei voitu ladata (") +
                                module.problem +
                                QStringLiteral("), joten videoiden päivämääriä ja laitteita ei lueta"));
    }
}

}  // namespace
}  // namespace arkistomo
