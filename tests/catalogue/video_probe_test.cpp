#include "catalogue/video_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"

#ifndef Q_OS_WIN
#include <signal.h>
#endif

namespace arkistomo {
namespace {

using test::TempFolder;

std::string date_of(const VideoMetadata& m) {
    return m.capture_date ? m.capture_date->iso_format() : std::string();
}

struct JsonCase {
    const char* what;
    const char* json;
    const char* date;    ///< iso_format, "" for none
    const char* device;
};

TEST(VideoMetadataFromJson, ReadsDatesAndDevicesFromTheTagMaps) {
    const std::vector<JsonCase> cases = {
        {"UTC time kept as written", R"({"format":{"tags":{"creation_time":"2024-06-23T21:30:00.000000Z"}}})",
         "2024-06-23T21:30:00", ""},
        {"stream date when the format has none",
         R"({"streams":[{"tags":{"creation_time":"2024-06-22T10:00:00Z"}}],"format":{"tags":{"make":"Sony"}}})",
         "2024-06-22T10:00:00", "Sony"},
        {"format date wins over a stream's",
         R"({"streams":[{"tags":{"creation_time":"2024-06-22T10:00:00Z"}}],"format":{"tags":{"creation_time":"2024-06-23T11:00:00Z"}}})",
         "2024-06-23T11:00:00", ""},
        {"a year alone is no date; the next key is tried",
         R"({"format":{"tags":{"date":"2024","com.apple.quicktime.creationdate":"2024-06-23T14:28:55+0300"}}})",
         "2024-06-23T14:28:55", ""},
        {"key order within a map: creation_time first",
         R"({"format":{"tags":{"date":"2020-01-01","creation_time":"2024-06-23T11:00:00Z"}}})",
         "2024-06-23T11:00:00", ""},
        {"a year alone, then the stream",
         R"({"format":{"tags":{"date":"2024"}},"streams":[{"tags":{"date":"2023-05-01"}}]})",
         "2023-05-01T00:00:00", ""},
        {"date keys are matched exactly", R"({"format":{"tags":{"Creation_Time":"2024-06-23T11:00:00Z"}}})",
         "", ""},
        {"a date that is not text", R"({"format":{"tags":{"creation_time":20240623}}})", "", ""},
        {"Apple keys",
         R"({"format":{"tags":{"com.apple.quicktime.make":"Apple","com.apple.quicktime.model":"iPhone 15 Pro"}}})",
         "", "Apple iPhone 15 Pro"},
        {"make inside the model is left out", R"({"format":{"tags":{"make":"Apple","model":"Apple iPhone 15"}}})",
         "", "Apple iPhone 15"},
        {"containment ignores letter case", R"({"format":{"tags":{"make":"SAMSUNG","model":"Galaxy S24 samsung"}}})",
         "", "Galaxy S24 samsung"},
        {"Android keys",
         R"({"format":{"tags":{"com.android.manufacturer":"Google","com.android.model":"Pixel 7 Pro"}}})",
         "", "Google Pixel 7 Pro"},
        {"device keys in any letter case", R"({"format":{"tags":{"Make":"DJI","MODEL":"Osmo Pocket 3"}}})",
         "", "DJI Osmo Pocket 3"},
        {"make alone", R"({"format":{"tags":{"make":"GoPro"}}})", "", "GoPro"},
        {"model preference order",
         R"({"format":{"tags":{"model":"m","com.android.model":"a","make_and_model":"Canon EOS R5 C"}}})",
         "", "Canon EOS R5 C"},
        {"a stream's model when the format has no device",
         R"({"format":{"tags":{"creation_time":"2024-06-23T11:00:00Z"}},"streams":[{"tags":{}},{"tags":{"model":"HERO12"}}]})",
         "2024-06-23T11:00:00", "HERO12"},
        {"spaces end the model lookup with the empty text",
         R"({"format":{"tags":{"make_and_model":"   ","model":"ignored"}},"streams":[{"tags":{"model":"Stream"}}]})",
         "", "Stream"},
        {"an empty value is passed over", R"({"format":{"tags":{"make_and_model":"","model":" Pixel 8 "}}})",
         "", "Pixel 8"},
        {"the later of two keys that fold alike wins", R"({"format":{"tags":{"Model":"first","model":"second"}}})",
         "", "second"},
        {"full case folding of keys", R"({"format":{"tags":{"MAKE":"Leica"}}})", "", "Leica"},
        {"a number is taken in its text form", R"({"format":{"tags":{"model":5}}})", "", "5"},
        {"null is no value", R"({"format":{"tags":{"model":null,"make":"Nikon"}}})", "", "Nikon"},
        // Shapes that are ignored.
        {"format not an object", R"({"format":[1,2],"streams":[{"tags":{"make":"S"}}]})", "", "S"},
        {"tags not an object", R"({"format":{"tags":"make=Canon"}})", "", ""},
        {"streams not a list", R"({"streams":{"tags":{"make":"Canon"}}})", "", ""},
        {"stream elements that are not objects", R"({"streams":[7,"x",null,{"tags":{"make":"Ok"}}]})", "", "Ok"},
        {"root not an object", R"([{"format":{"tags":{"make":"Canon"}}}])", "", ""},
        {"not JSON", "Invalid data found when processing input", "", ""},
        {"truncated JSON", R"({"format":{"tags":{"make":"Canon")", "", ""},
        {"empty output", "", "", ""},
    };
    for (const JsonCase& c : cases) {
        const VideoMetadata m = video_metadata_from_json(QByteArray(c.json));
        EXPECT_EQ(date_of(m), c.date) << c.what;
        EXPECT_EQ(m.device, QString::fromUtf8(c.device)) << c.what;
    }
}

TEST(VideoMetadataFromJson, InvalidUtf8BecomesReplacementCharacters) {
    const VideoMetadata m = video_metadata_from_json(
        QByteArray("{\"format\":{\"tags\":{\"make\":\"Caf\xe9\",\"creation_time\":\"2024-06-23T11:00:00Z\"}}}"));
    EXPECT_EQ(m.device, QString::fromUtf8("Caf\xEF\xBF\xBD"));
    EXPECT_EQ(date_of(m), "2024-06-23T11:00:00");
}

TEST(VideoMetadataFromJson, SurvivesDeeplyNestedGarbage) {
    EXPECT_EQ(date_of(video_metadata_from_json(QByteArray(200000, '['))), "");
    const QByteArray closed = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(video_metadata_from_json(closed).device, "");
}

TEST(FfprobeTag, LooksUpNamesInOrder) {
    const auto tags = nlohmann::ordered_json::parse(R"({"Make":"Canon","model":"  EOS R5  "})");
    EXPECT_EQ(ffprobe_tag(tags, {"com.apple.quicktime.make", "make"}), "Canon");
    EXPECT_EQ(ffprobe_tag(tags, {"model", "make"}), "EOS R5");
    EXPECT_EQ(ffprobe_tag(tags, {"com.android.model"}), "");
    EXPECT_EQ(ffprobe_tag(nlohmann::ordered_json::array({"make"}), {"make"}), "");
    EXPECT_EQ(ffprobe_tag(nlohmann::ordered_json("make"), {"make"}), "");
}

TEST(FfprobePath, FindsTheProgramOnTheSearchPath) {
    const QString found = get_ffprobe_path();
    if (!test::have_program(QStringLiteral("ffprobe"))) {
        EXPECT_EQ(found, "");
        return;
    }
    EXPECT_TRUE(QFileInfo(found).isAbsolute());
    EXPECT_TRUE(QFileInfo(found).isExecutable());
    EXPECT_TRUE(QFileInfo(found).completeBaseName() == QStringLiteral("ffprobe"));
}

TEST(VideoProbe, MissingProgramOrFileGivesNothing) {
    TempFolder dir;
    const QString video = dir.file(QStringLiteral("video.mp4"));
    test::write_file(video, QByteArray("not a video"));
    EXPECT_EQ(date_of(get_video_metadata(video, QString())), "");
    EXPECT_EQ(date_of(get_video_metadata(video, dir.file(QStringLiteral("no-such-ffprobe")))), "");
    // A file that is there but cannot be run.
    const QString not_executable = dir.file(QStringLiteral("ffprobe"));
    test::write_file(not_executable, QByteArray("#!/bin/sh\necho {}\n"));
    EXPECT_EQ(get_video_metadata(video, not_executable).device, "");
}

#ifndef Q_OS_WIN
// A stand-in for ffprobe: a shell script that the probe runs by path.
QString fake_ffprobe(const TempFolder& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.file(QStringLiteral("bin/") + name);
    test::write_file(path, QByteArray("#!/bin/sh\n") + body);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
    return path;
}

QByteArray shell_quote(const QString& text) {
    QByteArray bytes = QFile::encodeName(text);
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file for the fake probe to be pointed at; its content is never read.
QString placeholder_video(const TempFolder& dir) {
    const QString video = dir.file(QStringLiteral("video.mp4"));
    test::write_file(video, QByteArray("x"));
    return video;
}

const QByteArray GOOD_JSON =
    R"({"format":{"tags":{"creation_time":"2024-06-23T11:28:55.000000Z","make":"Apple","model":"iPhone 15"}}})";

TEST(VideoProbe, PassesTheExactArgumentsAndReadsTheOutput) {
    TempFolder dir;
    const QString args_file = dir.file(QStringLiteral("args.txt"));
    const QString probe = fake_ffprobe(
        dir, QStringLiteral("ffprobe"),
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + shell_quote(args_file) +
            "\nprintf '%s' '" + GOOD_JSON + "'\n");
    const QStringList names = {
        QStringLiteral("video.mp4"),
        QStringLiteral("-alkaa viivalla.mp4"),
        QStringLiteral("välilyönti ja \"lainaus\" ja 'heitto'.mov"),
        QString::fromUtf8("日本 \xF0\x9F\x8E\xA5.mp4"),
        QStringLiteral("http:x.mp4"),
        QStringLiteral("$(touch pwned).mp4"),
    };
    const QString tags =
        QStringLiteral("creation_time,com.apple.quicktime.creationdate,date,make,model,make_and_model,"
                       "com.apple.quicktime.make,com.apple.quicktime.model,com.android.manufacturer,"
                       "com.android.model");
    for (const QString& name : names) {
        const QString video = dir.file(name);
        test::write_file(video, QByteArray("x"));
        const VideoMetadata m = get_video_metadata(video, probe);
        EXPECT_EQ(date_of(m), "2024-06-23T11:28:55") << name.toStdString();
        EXPECT_EQ(m.device, "Apple iPhone 15") << name.toStdString();
        const QStringList expected = {QStringLiteral("-v"), QStringLiteral("error"),
                                      QStringLiteral("-show_entries"),
                                      QStringLiteral("format_tags=") + tags +
                                          QStringLiteral(":stream_tags=") + tags,
                                      QStringLiteral("-of"), QStringLiteral("json"), video};
        EXPECT_EQ(QString::fromUtf8(read_all(args_file)), expected.join(QLatin1Char('\n')) + '\n')
            << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}

TEST(VideoProbe, RelativePathsAreMadeAbsolute) {
    TempFolder dir;
    const QString args_file = dir.file(QStringLiteral("args.txt"));
    const QString probe = fake_ffprobe(
        dir, QStringLiteral("ffprobe"),
        "for a in \"$@\"; do last=\"$a\"; done; printf '%s' \"$last\" > " + shell_quote(args_file) +
            "\necho '{}'\n");
    test::write_file(dir.file(QStringLiteral("-v.mp4")), QByteArray("x"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    get_video_metadata(QStringLiteral("-v.mp4"), probe);
    QDir::setCurrent(previous);
    EXPECT_EQ(QFileInfo(QString::fromUtf8(read_all(args_file))).canonicalFilePath(),
              QFileInfo(dir.file(QStringLiteral("-v.mp4"))).canonicalFilePath());
}

TEST(VideoProbe, FailuresOfTheProgramGiveNothing) {
    TempFolder dir;
    const QString video = placeholder_video(dir);
    const std::vector<std::pair<const char*, QByteArray>> scripts = {
        {"exit code 1 with good output", "printf '%s' '" + GOOD_JSON + "'\nexit 1\n"},
        {"killed by a signal", "printf '%s' '" + GOOD_JSON + "'\nkill -9 $$\n"},
        {"not JSON", "echo 'video.mp4: Invalid data found when processing input'\n"},
        {"binary noise", "head -c 4096 /dev/urandom\n"},
        {"no output", "exit 0\n"},
    };
    for (const auto& [what, body] : scripts) {
        const VideoMetadata m = get_video_metadata(video, fake_ffprobe(dir, QStringLiteral("p"), body));
        EXPECT_EQ(date_of(m), "") << what;
        EXPECT_EQ(m.device, "") << what;
    }
}

TEST(VideoProbe, StandardErrorIsIgnoredHoweverLarge) {
    TempFolder dir;
    const QString video = placeholder_video(dir);
    // Far more than a pipe holds: a probe whose standard error went unread
    // would block here until the time limit.
    const QString probe = fake_ffprobe(dir, QStringLiteral("ffprobe"),
                                       "head -c 5000000 /dev/zero >&2\nprintf '%s' '" + GOOD_JSON + "'\n");
    EXPECT_EQ(date_of(get_video_metadata(video, probe)), "2024-06-23T11:28:55");
}

bool process_alive(const QByteArray& pid_text) {
    const int pid = pid_text.trimmed().toInt();
    return pid > 0 && ::kill(pid, 0) == 0;
}

TEST(VideoProbe, AProbeThatRunsTooLongIsKilled) {
    TempFolder dir;
    const QString video = placeholder_video(dir);
    const QString pid_file = dir.file(QStringLiteral("pid"));
    // Had the probe been waited for, it would have printed a date.
    const std::vector<QByteArray> bodies = {
        "echo $$ > " + shell_quote(pid_file) + "\nsleep 30\nprintf '%s' '" + GOOD_JSON + "'\n",
        // Output closed early, process still running.
        "echo $$ > " + shell_quote(pid_file) + "\nexec >&-\nsleep 30\n",
        // Part of the output, then silence.
        "echo $$ > " + shell_quote(pid_file) + "\nprintf '{\"format\":'\nsleep 30\necho '{}}'\n",
    };
    for (const QByteArray& body : bodies) {
        QFile::remove(pid_file);
        const QString probe = fake_ffprobe(dir, QStringLiteral("hidas"), body);
        const VideoMetadata m = get_video_metadata(video, probe, std::chrono::milliseconds(300));
        EXPECT_EQ(date_of(m), "") << body.toStdString();
        EXPECT_FALSE(process_alive(read_all(pid_file))) << body.toStdString();
    }
}

// A cancelled scan must not wait out the probe's own time limit.
TEST(VideoProbe, ACancelledProbeIsKilledAtOnce) {
    TempFolder dir;
    const QString video = placeholder_video(dir);
    const QString pid_file = dir.file(QStringLiteral("pid"));
    const QString probe = fake_ffprobe(
        dir, QStringLiteral("jumissa"),
        "echo $$ > " + shell_quote(pid_file) + "\nsleep 30\nprintf '%s' '" + GOOD_JSON + "'\n");
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        for (int i = 0; i < 1000 && read_all(pid_file).isEmpty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    const VideoMetadata m = get_video_metadata(video, probe, std::chrono::seconds(60), &cancel);
    canceller.join();
    EXPECT_EQ(date_of(m), "");
    EXPECT_FALSE(process_alive(read_all(pid_file)));
}

TEST(VideoProbe, EndlessOutputIsCutOff) {
    TempFolder dir;
    const QString video = placeholder_video(dir);
    const QString pid_file = dir.file(QStringLiteral("pid"));
    const QString probe = fake_ffprobe(
        dir, QStringLiteral("ffprobe"),
        "echo $$ > " + shell_quote(pid_file) + "\nexec yes '{\"format\":{\"tags\":{}}}'\n");
    const VideoMetadata m = get_video_metadata(video, probe);
    EXPECT_EQ(date_of(m), "");
    EXPECT_FALSE(process_alive(read_all(pid_file)));
}
#endif

// --- The real ffprobe on videos made by ffmpeg ------------------------------------

bool make_video(const QString& path, const QStringList& metadata_args) {
    QStringList args = {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("color=c=black:s=64x64:d=0.2")};
    args << metadata_args << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

TEST(VideoProbe, RealFfprobeReadsVideosMadeByFfmpeg) {
    const QString ffprobe = get_ffprobe_path();
    if (ffprobe.isEmpty() || !test::have_program(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg or ffprobe not installed";
    TempFolder dir;
    const QString created = QStringLiteral("creation_time=2024-06-23T11:28:55.000000Z");
    const QString mov = dir.file(QStringLiteral("IMG_0001.MOV"));
    ASSERT_TRUE(make_video(mov, {QStringLiteral("-metadata"), created, QStringLiteral("-metadata"),
                                 QStringLiteral("com.apple.quicktime.make=Apple"),
                                 QStringLiteral("-metadata"),
                                 QStringLiteral("com.apple.quicktime.model=iPhone 15 Pro"),
                                 QStringLiteral("-movflags"), QStringLiteral("use_metadata_tags")}));
    VideoMetadata m = get_video_metadata(mov, ffprobe);
    EXPECT_EQ(date_of(m), "2024-06-23T11:28:55");
    EXPECT_EQ(m.device, "Apple iPhone 15 Pro");

    const QString mkv = dir.file(QString::fromUtf8("-kesä \"loma\" 'video' \xF0\x9F\x8E\xA5.mkv"));
    ASSERT_TRUE(make_video(mkv, {QStringLiteral("-metadata"), created, QStringLiteral("-metadata"),
                                 QStringLiteral("make=Google"), QStringLiteral("-metadata"),
                                 QStringLiteral("model=Pixel 7 Pro")}));
    m = get_video_metadata(mkv, ffprobe);
    EXPECT_EQ(date_of(m), "2024-06-23T11:28:55");
    EXPECT_EQ(m.device, "Google Pixel 7 Pro");

    const QString plain = dir.file(QStringLiteral("ilman.mp4"));
    ASSERT_TRUE(make_video(plain, {}));
    m = get_video_metadata(plain, ffprobe);
    EXPECT_EQ(date_of(m), "");
    EXPECT_EQ(m.device, "");

    const QString text = dir.file(QStringLiteral("teksti.mp4"));
    test::write_file(text, QByteArray("Tämä ei ole video.\n"));
    m = get_video_metadata(text, ffprobe);
    EXPECT_EQ(date_of(m), "");
    EXPECT_EQ(get_video_metadata(dir.file(QStringLiteral("puuttuu.mp4")), ffprobe).device, "");
}

}  // namespace
}  // namespace arkistomo
