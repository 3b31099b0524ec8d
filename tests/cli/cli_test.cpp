// The command-line front end run as a separate process, as a user runs it.

#include "storage/atomic_json.h"
#include "support/fixtures.h"
#include "transfer/run_lock.h"
#include "vocabulary/vocabulary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <csignal>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif
#include <map>
#include <set>

namespace arkistomo {
namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// `config_home`, when given, is where the program finds the user's settings.
Outcome run_cli(const QStringList& args, const QString& config_home = QString()) {
    QProcess process;
    if (!config_home.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
        process.setProcessEnvironment(environment);
    }
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ARKISTOMO_CLI_PATH, args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Content digest → number of media files holding it, below a folder.
std::map<QByteArray, int> contents(const QString& folder) {
    std::map<QByteArray, int> found;
    QDirIterator it(folder, {"*.cr2"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) ++found[digest(it.next())];
    return found;
}

TEST(Cli, RefusesBadUsageWithExitCodeTwo) {
    test::TempFolder tmp;
    QDir().mkpath(tmp.file("a"));
    const Outcome unknown = run_cli({"preview", tmp.file("a"), tmp.file("b"), "--ei-tallaista"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains("Tuntematon valinta: --ei-tallaista"));
    const Outcome bad_key = run_cli({"preview", tmp.file("a"), tmp.file("b"), "--fallback-policy", "guess"});
    EXPECT_EQ(bad_key.code, 2);
    EXPECT_TRUE(bad_key.err.contains("Sallitut arvot: file_date, uncertain, skip"));
    // A question without a terminal and without --yes is a refusal.
    QDir().mkpath(tmp.file("a/lahde"));
    const Outcome question = run_cli({"preview", tmp.file("a/lahde"), tmp.file("a")});
    EXPECT_EQ(question.code, 2);
    EXPECT_TRUE(question.err.contains(QString::fromUtf8("Lähdekansio sijaitsee kohdekansion sisällä.")));
    EXPECT_EQ(run_cli({"--version"}).out.trimmed(), "arkistomo-cli 2.0.1");
}

TEST(Cli, PreviewPrintsTheSummaryAndWritesTheRecords) {
    test::TempFolder tmp;
    test::make_jpeg(tmp.file("lahde/IMG_0001.JPG"), 320, 240, {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}});
    test::write_file(tmp.file("lahde/-alkaa viivalla \"lainaus\".xmp"), "<x/>");
    const QString json = tmp.file("esikatselu.json");
    const Outcome o = run_cli({"preview", tmp.file("lahde"), tmp.file("kohde"), "--json", json});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.startsWith(QString::fromUtf8("Löydetty: 2 tiedostoa (1 kuvaa, 0 RAW-kuvaa, 1 XMP-oheistiedostoa, 0 videota).")));
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto document = nlohmann::ordered_json::parse(f.readAll().toStdString());
    EXPECT_EQ(document["summary"], o.out.trimmed().toStdString());
    ASSERT_EQ(document["records"].size(), 2u);
    EXPECT_TRUE(document["skipped_missing_date"].empty());
}

#ifdef Q_OS_LINUX
// libavformat, libheif, QtGui and the libraries they pull in (codecs whose
// start-up code alone took a fifth of a start, X11, fontconfig, D-Bus...)
// are loaded with the first video, HEIC photo or picture decoded, not at
// every start: the dynamic loader lists what it loads.
TEST(Cli, StartsWithoutTheVideoHeicOrImageLibraries) {
    const test::EnvironmentScope loader_log("LD_DEBUG", "files");
    const Outcome o = run_cli({"--version"});
    EXPECT_EQ(o.out.trimmed(), "arkistomo-cli 2.0.1");
    ASSERT_TRUE(o.err.contains("file=")) << "the loader lists nothing here";
    for (const char* library : {"libavformat", "libavcodec", "arkistomo_video", "libheif", "libde265",
                                "libx265", "libaom", "libdav1d", "arkistomo_heif", "libQt6Gui", "libX11",
                                "libfontconfig", "arkistomo_image"})
        EXPECT_FALSE(o.err.contains(library)) << library << "\n" << o.err.toStdString();
}

// The HEIC reader module lies beside the program, which reads HEIC photos
// through it; a program without it says so in its summary instead of
// passing the photos off as merely undated.
TEST(Cli, PreviewReadsHeicThroughTheModuleBesideTheProgram) {
    test::TempFolder tmp;
    if (!test::make_heic(tmp.file("lahde/IMG_0001.HEIC"), 64, 48,
                         {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}}))
        GTEST_SKIP() << "no HEVC encoder";
    const QString alone = tmp.file("yksin/arkistomo-cli");
    QDir().mkpath(tmp.file("yksin"));
    ASSERT_TRUE(QFile::copy(ARKISTOMO_CLI_PATH, alone));
    struct Case {
        QString program;
        bool module_beside;
    };
    for (const Case& c : {Case{ARKISTOMO_CLI_PATH, true}, Case{alone, false}}) {
        SCOPED_TRACE(c.module_beside ? "module beside" : "program alone");
        const QString json = tmp.file("esikatselu.json");
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(c.program, {"preview", tmp.file("lahde"), tmp.file("kohde"), "--fallback-policy",
                                  "uncertain", "--json", json});
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString heic_line = QString::fromUtf8("HEIC/HEIF: 1 tiedostoa; EXIF-päivä löytyi %1 tiedostosta.")
                                      .arg(c.module_beside ? 1 : 0);
        EXPECT_TRUE(out.contains(heic_line)) << out.toStdString();
        EXPECT_EQ(out.contains(QString::fromUtf8("HEIC-lisätuki ei ole käytössä tällä asennuksella.")),
                  !c.module_beside)
            << out.toStdString();
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto record = nlohmann::ordered_json::parse(f.readAll().toStdString())["records"].at(0);
        EXPECT_EQ(record["capture_date"], c.module_beside ? "2024-06-23T14:28:55" : "") << record.dump();
    }
}
#endif

// Videos are dated by the program itself: with nothing at all on the
// search path, the tags of MP4, MOV and MKV files give their dates.
TEST(Cli, PreviewDatesVideosWithAnEmptySearchPath) {
    if (!test::have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    test::TempFolder tmp;
    const std::map<QString, QStringList> videos = {
        {"VID_0001.mp4", {"-metadata", "creation_time=2024-06-23T11:28:55Z"}},
        {"IMG_0002.MOV",
         {"-metadata", "com.apple.quicktime.creationdate=2024-06-24T14:28:55+0300", "-movflags",
          "use_metadata_tags"}},
        {"loma.mkv", {"-metadata", "creation_time=2024-06-25T08:00:00Z"}},
    };
    for (const auto& [name, tags] : videos)
        ASSERT_TRUE(test::make_video(tmp.file("lahde/" + name), tags)) << name.toStdString();
    const QString json = tmp.file("esikatselu.json");
    Outcome o;
    {
        const test::EnvironmentScope no_programs("PATH", "");
        o = run_cli({"preview", tmp.file("lahde"), tmp.file("kohde"), "--json", json});
    }
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_FALSE(o.out.contains("ffprobe", Qt::CaseInsensitive)) << o.out.toStdString();
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto document = nlohmann::ordered_json::parse(f.readAll().toStdString());
    std::map<std::string, std::string> dates;
    for (const auto& record : document["records"])
        dates[QFileInfo(QString::fromStdString(record["source"])).fileName().toStdString()] =
            record["capture_date"].get<std::string>() + " " + record["date_source"].get<std::string>();
    const std::string video = " " + DATE_SOURCE_VIDEO.toStdString();
    EXPECT_EQ(dates, (std::map<std::string, std::string>{
                         {"IMG_0002.MOV", "2024-06-24T14:28:55" + video},
                         {"VID_0001.mp4", "2024-06-23T11:28:55" + video},
                         {"loma.mkv", "2024-06-25T08:00:00" + video}}));
}

#ifdef Q_OS_LINUX
// Without the video reader beside the program no video's tags can be read;
// the preview says so for every video and in its summary, instead of
// calling the videos untagged.
TEST(Cli, PreviewTellsWhenTheVideoReaderIsMissing) {
    if (!test::have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    test::TempFolder tmp;
    ASSERT_TRUE(test::make_video(tmp.file("lahde/VID_20230101_120000.mp4"),
                                 {"-metadata", "creation_time=2024-06-23T11:28:55Z"}));
    const QString alone = tmp.file("yksin/arkistomo-cli");
    QDir().mkpath(tmp.file("yksin"));
    ASSERT_TRUE(QFile::copy(ARKISTOMO_CLI_PATH, alone));
    const QString line = QString::fromUtf8("Videoiden lukijaa ei voitu ladata: 1 videon metatietopäivää ei voitu lukea.");
    struct Case {
        QString program;
        bool module_beside;
        const char* date;  // from the tags, or else from the name
        std::vector<std::string> issues;
    };
    for (const Case& c : {Case{ARKISTOMO_CLI_PATH, true, "2024-06-23T11:28:55", {}},
                          Case{alone, false, "2023-01-01T12:00:00", {ISSUE_VIDEO_READER_MISSING.toStdString()}}}) {
        SCOPED_TRACE(c.module_beside ? "module beside" : "program alone");
        const QString json = tmp.file("esikatselu.json");
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(c.program, {"preview", tmp.file("lahde"), tmp.file("kohde"), "--json", json});
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(out.contains(line), !c.module_beside) << out.toStdString();
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto record = nlohmann::ordered_json::parse(f.readAll().toStdString())["records"].at(0);
        EXPECT_EQ(record["capture_date"], c.date) << record.dump();
        std::vector<std::string> issues;
        for (const auto& issue : record["issues"])
            if (issue != ISSUE_UNKNOWN_DEVICE.toStdString()) issues.push_back(issue);
        EXPECT_EQ(issues, c.issues) << record.dump();
    }
}
#endif

// The command line plans what the window would: the settings file's aliases
// always, a saved workflow on request, and its own options over both.
TEST(Cli, UsesTheSettingsFilesAliasesAndWorkflowsWithoutWritingIt) {
    test::TempFolder tmp;
    test::make_jpeg(tmp.file("lahde/DSC00001.JPG"), 320, 240,
                    {{"Exif.Image.Make", "SONY"},
                     {"Exif.Image.Model", "ILCE-6700"},
                     {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}});
    const QByteArray settings = R"({"device_aliases": {"SONY ILCE-6700": "Oma Sony"},
        "profiles": {"Päivät": {"structure_policy": "year_month_day",
                                 "device_grouping": "date_device"}}})";
    test::write_file(tmp.file("config/Arkistomo/asetukset.json"), settings);
    const QString config = tmp.file("config");
    const QString json = tmp.file("esikatselu.json");
    auto first_record = [&](const QStringList& options) {
        const Outcome o = run_cli(QStringList{"preview", tmp.file("lahde"), tmp.file("kohde"), "--json", json} + options, config);
        EXPECT_EQ(o.code, 0) << o.err.toStdString();
        QFile f(json);
        f.open(QIODevice::ReadOnly);
        return nlohmann::ordered_json::parse(f.readAll().toStdString())["records"][0];
    };
    const auto plain = first_record({});
    EXPECT_EQ(plain["device_name"], "Oma Sony");
    EXPECT_EQ(plain["relative_target"], "2024/06");
    EXPECT_EQ(first_record({"--profile", "Päivät"})["relative_target"], "2024/06/23/Oma Sony");
    EXPECT_EQ(first_record({"--device-grouping", "none", "--profile=Päivät"})["relative_target"],
              "2024/06/23");
    EXPECT_EQ(first_record({"--alias", "SONY ILCE-6700=Toinen"})["device_name"], "Toinen");

    const Outcome unknown = run_cli({"sort", tmp.file("lahde"), tmp.file("kohde"), "--profile", "Ei ole", "--yes"}, config);
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(QString::fromUtf8("Tallennettua työnkulkua “Ei ole” ei löydy"))) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains(QString::fromUtf8("Tallennetut työnkulut: Päivät")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("kohde"))) << "a refused sort touches nothing";

    QFile stored(tmp.file("config/Arkistomo/asetukset.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), settings);
    EXPECT_EQ(QDir(tmp.file("config/Arkistomo")).entryList(QDir::Files), QStringList{"asetukset.json"});
}

// Folders typed relative to the working folder must never reach the stored
// files as relative paths: an undo started elsewhere has to find them.
TEST(Cli, RelativeFoldersAreStoredAbsoluteSoUndoWorksFromAnywhere) {
    test::TempFolder tmp;
    test::write_file(tmp.file("lahde/IMG_20240623_142855.cr2"), "raw");
    QProcess sort;
    sort.setWorkingDirectory(tmp.path());
    sort.setStandardInputFile(QProcess::nullDevice());
    sort.start(ARKISTOMO_CLI_PATH, {"sort", "lahde", "kohde", "--yes", "--mode", "move"});
    ASSERT_TRUE(sort.waitForFinished(60000));
    ASSERT_EQ(sort.exitCode(), 0) << sort.readAllStandardError().toStdString();
    const Outcome undo = run_cli({"undo", tmp.file("kohde"), "--yes"});
    EXPECT_EQ(undo.code, 0) << undo.err.toStdString();
    EXPECT_TRUE(undo.out.contains("Palautettu: 1")) << undo.out.toStdString();
    EXPECT_TRUE(QFile::exists(tmp.file("lahde/IMG_20240623_142855.cr2")));
}

// A run killed in the middle leaves a state that the resume finishes: every
// file ends up in the destination exactly once and no original is lost.
void kill_then_resume(const QString& mode) {
    test::TempFolder tmp;
    const QString source = tmp.file("lahde");
    const QString destination = tmp.file("kohde");
    for (int i = 0; i < 40; ++i) {
        QByteArray content(3 * 1024 * 1024, char('a' + i % 26));
        content.prepend(QByteArray::number(i));
        test::write_file(QDir(source).filePath(QString("IMG_20240623_%1.cr2").arg(100000 + i)), content);
    }
    const auto originals = contents(source);

    QProcess run;
    run.start(ARKISTOMO_CLI_PATH, {"sort", source, destination, "--yes", "--mode", mode, "--verify-policy", "sha256"});
    ASSERT_TRUE(run.waitForStarted());
    // Kill as soon as a few copies exist, whatever the run is doing.
    for (int i = 0; i < 20000 && contents(destination).size() < 3 && run.state() == QProcess::Running; ++i)
        QThread::usleep(500);
    ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
    run.waitForFinished();

    const Outcome resumed = run_cli({"resume", destination, "--yes"});
    EXPECT_TRUE(resumed.code == 0 || resumed.out.contains(QString::fromUtf8("Jatkamiskelpoista"))) << resumed.err.toStdString();
    auto copied = contents(destination);
    for (const auto& [hash, count] : originals) EXPECT_EQ(copied[hash], 1);
    EXPECT_EQ(copied.size(), originals.size());
    QDirIterator numbered(destination, {"* (1).*"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(numbered.hasNext()) << "no numbered duplicates";
    QDirIterator partial(destination, {"*arkistomo-kesken*", ".ark-*.tmp"}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    EXPECT_FALSE(partial.hasNext()) << "the partial copy of the killed run is cleaned up";
    EXPECT_FALSE(QFile::exists(QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_ajo.json")));
    // Only the file in flight at the kill may keep its original beside its copy.
    if (mode == "move") EXPECT_LE(contents(source).size(), 1u);
    else EXPECT_EQ(contents(source), originals);
}

// One run per destination: while another run holds it, every command that
// changes it is refused at once with exit code 2 and names the destination.
TEST(Cli, CommandsIntoADestinationInUseAreRefused) {
    test::TempFolder tmp;
    test::write_file(tmp.file("lahde/IMG_20240623_142855.cr2"), "raw");
    const QString destination = tmp.file("kohde");
    const std::optional<FileLock> other_run = lock_destination(destination);
    ASSERT_TRUE(other_run);
    const QStringList commands[] = {{"sort", tmp.file("lahde"), destination, "--yes"},
                                    {"resume", destination, "--yes"},
                                    {"undo", destination, "--yes"}};
    for (const QStringList& args : commands) {
        const Outcome o = run_cli(args);
        EXPECT_EQ(o.code, 2) << args[0].toStdString();
        EXPECT_TRUE(o.err.contains(QDir::toNativeSeparators(destination))) << o.err.toStdString();
    }
    EXPECT_TRUE(QFile::exists(tmp.file("lahde/IMG_20240623_142855.cr2")));
    EXPECT_FALSE(QFile::exists(tmp.file("kohde/2024")));
}

// A run or an undo killed at its very end leaves files of ours in the
// report folder. A resume or an undo that finds nothing to do removes them
// under the lock, instead of leaving them for some later run; the history
// the sort wrote for itself stays as it is.
TEST(Cli, ResumeAndUndoThatFindNothingRemoveWhatKilledRunsLeft) {
    test::TempFolder tmp;
    test::write_file(tmp.file("lahde/IMG_20240623_142855.cr2"), "raw");
    const QString destination = tmp.file("kohde");
    const Outcome sorted = run_cli({"sort", tmp.file("lahde"), destination, "--yes", "--mode", "copy"});
    ASSERT_EQ(sorted.code, 0) << sorted.err.toStdString();
    const QDir reports(tmp.file("kohde/Arkistomo_raportit"));
    const auto read_all = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray history = read_all(reports.filePath("ajohistoria.json"));
    ASSERT_EQ(nlohmann::ordered_json::parse(history.toStdString()).size(), 1u) << "the sort's own entry";
    const std::map<QString, QByteArray> leftovers = {
        {"ajohistoria.json.tmp", "[{\"puoli"},
        {"kesken_oleva_ajo.json.tmp", "{\"puoli"},
        {"siirto_20240623_142855_000000.json.tmp", "{\"puoli"},
        {"kesken_oleva_kumous.jsonl", ""},
        {"kesken_oleva_ajo.jsonl", "{\"reported\": true}\n{\"finished\": true}\n"},
    };
    for (const char* command : {"resume", "undo"}) {
        SCOPED_TRACE(command);
        for (const auto& [name, content] : leftovers) test::write_file(reports.filePath(name), content);
        const Outcome o = run_cli({command, destination, "--yes"});
        EXPECT_EQ(o.code, 0) << o.err.toStdString();
        for (const auto& [name, content] : leftovers)
            EXPECT_FALSE(reports.exists(name)) << name.toStdString();
        EXPECT_EQ(read_all(reports.filePath("ajohistoria.json")), history);
        EXPECT_TRUE(QFile::exists(tmp.file("kohde/2024/06/IMG_20240623_142855.cr2")));
    }
}

// A damaged state is refused with its file named; nothing is written.
TEST(Cli, ResumeRefusesAStateWhoseTargetLeavesTheDestination) {
    test::TempFolder tmp;
    const QString source = tmp.file("lahde/IMG_20240623_142855.cr2");
    test::write_file(source, "raw");
    const QString destination = tmp.file("kohde");
    const QString state = tmp.file("kohde/Arkistomo_raportit/kesken_oleva_ajo.json");
    nlohmann::ordered_json record = {{"source", source.toStdString()}, {"capture_date", "2024-06-23T14:28:55"},
                                     {"relative_target", "../ulos"}};
    nlohmann::ordered_json stored = {{"status", "running"}, {"mode", "move"},
                                     {"records", nlohmann::ordered_json::array({record})}, {"next_index", 0}};
    test::write_file(state, QByteArray::fromStdString(stored.dump(2)));
    const Outcome o = run_cli({"resume", destination, "--yes"});
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(o.err.contains(QDir::toNativeSeparators(state))) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QString::fromUtf8("Ajoa ei jatkettu, eikä mitään tiedostoa muutettu."))) << o.err.toStdString();
    EXPECT_FALSE(QFile::exists(tmp.file("ulos")));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(QDir(tmp.file("kohde/Arkistomo_raportit")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"kesken_oleva_ajo.json"});
}

// Two runs started together into one destination: the one that comes
// second while the first still works is refused and changes nothing; if
// the first is already done, the second finds every file there. Either
// way every file is there exactly once and neither run fails.
TEST(Cli, TwoRunsStartedTogetherNeverCollide) {
    test::TempFolder tmp;
    const QString source = tmp.file("lahde");
    const QString destination = tmp.file("kohde");
    for (int i = 0; i < 30; ++i) {
        QByteArray content(1024 * 1024, char('a' + i % 26));
        content.prepend(QByteArray::number(i));
        test::write_file(QDir(source).filePath(QString("IMG_20240623_%1.cr2").arg(100000 + i)), content);
    }
    const auto originals = contents(source);
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setStandardInputFile(QProcess::nullDevice());
        p->start(ARKISTOMO_CLI_PATH, {"sort", source, destination, "--yes", "--mode", "copy"});
    }
    ASSERT_TRUE(first.waitForFinished(120000) && second.waitForFinished(120000));
    const int codes[] = {first.exitCode(), second.exitCode()};
    for (int code : codes) EXPECT_TRUE(code == 0 || code == 2) << code;
    EXPECT_TRUE(codes[0] == 0 || codes[1] == 0);
    for (QProcess* p : {&first, &second})
        if (p->exitCode() == 2)
            EXPECT_TRUE(QString::fromUtf8(p->readAllStandardError()).contains(QDir::toNativeSeparators(destination)));
    auto copied = contents(destination);
    for (const auto& [hash, count] : originals) EXPECT_EQ(copied[hash], 1);
    EXPECT_EQ(copied.size(), originals.size());
    EXPECT_FALSE(QFile::exists(QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_ajo.json")));
}

nlohmann::ordered_json read_json(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return nlohmann::ordered_json::parse(f.readAll().toStdString());
}

// The findings are written piece by piece, and must still be byte for byte
// the text of the whole document as every JSON file of the program is
// written (indentation, key order, escapes), as they were when the document
// was built whole.
void expect_whole_document_text(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const std::string bytes = f.readAll().toStdString();
    EXPECT_EQ(json_text(nlohmann::ordered_json::parse(bytes)), bytes) << path.toStdString();
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

// The analysis commands only read: they refuse bad usage like the others.
TEST(Cli, AnalysisCommandsRefuseBadUsage) {
    test::TempFolder tmp;
    QDir().mkpath(tmp.file("lahde"));
    const QStringList calls[] = {{"conflicts", tmp.file("lahde")},
                                 {"duplicates"},
                                 {"duplicates", tmp.file("lahde"), tmp.file("kohde"), tmp.file("kolmas")},
                                 {"similar"},
                                 {"similar", tmp.file("lahde"), tmp.file("kohde")},
                                 {"similar", tmp.file("ei_ole")}};
    for (const QStringList& args : calls) {
        const Outcome o = run_cli(args);
        EXPECT_EQ(o.code, 2) << args.join(' ').toStdString() << " " << o.err.toStdString();
    }
    EXPECT_TRUE(run_cli({"similar", tmp.file("ei_ole")}).err.contains(QString::fromUtf8("Lähdekansiota ei löydy.")));
    EXPECT_TRUE(run_cli({"--help"}).out.contains("conflicts"));
}

TEST(Cli, ConflictsPrintsAndWritesTheFindings) {
    test::TempFolder tmp;
    const test::ExifTags june = {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    test::make_jpeg(tmp.file("lahde/IMG_0001.JPG"), 320, 240, june);
    test::make_jpeg(tmp.file("lahde/IMG_0002.JPG"), 320, 240, june);
    QDir().mkpath(tmp.file("kohde/2024/06"));
    QFile::copy(tmp.file("lahde/IMG_0001.JPG"), tmp.file("kohde/2024/06/IMG_0001.JPG"));
    const QString json = tmp.file("ristiriidat.json");
    const Outcome o = run_cli({"conflicts", tmp.file("lahde"), tmp.file("kohde"), "--json", json});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QString::fromUtf8(
        "Täysin identtiset: 1  |  Samannimiset mutta erilaiset: 0  |  Lähteen nimiristiriidat: 0  |  "
        "Olemassa olevia kohdekansioita: 1"))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QString::fromUtf8("Kohderistiriitojen tarkistus valmis.")));
    const auto document = read_json(json);
    ASSERT_EQ(document["items"].size(), 1u);
    EXPECT_EQ(document["items"][0]["kind"], "Täysin identtinen kohdetiedosto");
    EXPECT_TRUE(QString::fromStdString(document["items"][0]["source"]).endsWith("IMG_0001.JPG"));
    EXPECT_TRUE(QString::fromStdString(document["items"][0]["target"]).endsWith("2024/06/IMG_0001.JPG"));
    EXPECT_EQ(document["items"][0]["detail"], "Sama nimi ja sama SHA-256-tarkistussumma");
    ASSERT_EQ(document["existing_folders"].size(), 1u);
    EXPECT_EQ(document["existing_folders"].begin().value(), 2);
    EXPECT_TRUE(document["source_collisions"].empty());
    EXPECT_EQ(document["scanned"], 2);
    expect_whole_document_text(json);
    // Both reports are in the report folder; nothing else was added.
    EXPECT_EQ(QDir(tmp.file("kohde/Arkistomo_raportit")).entryList({"kohderistiriidat_*"}).size(), 2);
    EXPECT_EQ(QDir(tmp.file("kohde/2024/06")).entryList(QDir::Files), QStringList{"IMG_0001.JPG"});
}

TEST(Cli, DuplicatesWithAndWithoutADestination) {
    test::TempFolder tmp;
    test::make_jpeg(tmp.file("lahde/a/kuva.jpg"), 320, 240);
    QDir().mkpath(tmp.file("lahde/b"));
    QFile::copy(tmp.file("lahde/a/kuva.jpg"), tmp.file("lahde/b/kuva.jpg"));
    test::make_jpeg(tmp.file("lahde/muu.jpg"), 200, 100);
    const QString json = tmp.file("kaksoset.json");
    const Outcome bare = run_cli({"duplicates", tmp.file("lahde"), "--json", json});
    ASSERT_EQ(bare.code, 0) << bare.err.toStdString();
    EXPECT_TRUE(bare.out.contains(QString::fromUtf8(
        "Löytyi 1 ryhmää ja 2 tiedostoa. Tiedostoja ei ole poistettu tai siirretty."))) << bare.out.toStdString();
    EXPECT_FALSE(bare.out.contains("Raportti:"));
    const auto document = read_json(json);
    ASSERT_EQ(document["groups"].size(), 1u);
    ASSERT_EQ(document["groups"][0].size(), 2u);
    // In the preview's order, which is the order the folders were listed in.
    QStringList grouped{QString::fromStdString(document["groups"][0][0]),
                        QString::fromStdString(document["groups"][0][1])};
    grouped.sort();
    EXPECT_TRUE(grouped[0].endsWith("a/kuva.jpg")) << grouped[0].toStdString();
    EXPECT_TRUE(grouped[1].endsWith("b/kuva.jpg")) << grouped[1].toStdString();
    EXPECT_TRUE(document["failures"].empty());
    expect_whole_document_text(json);

    const Outcome with = run_cli({"duplicates", tmp.file("lahde"), tmp.file("kohde")});
    ASSERT_EQ(with.code, 0) << with.err.toStdString();
    const QStringList reports = QDir(tmp.file("kohde/Arkistomo_raportit")).entryList({"kaksoiskappaleet_*.csv"});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(with.out.contains("Raportti: ")) << with.out.toStdString();
}

// Without a fallback that drops undated files, the search takes the files
// from the listing alone, without reading their metadata; the answer must
// be the one the full preview gives (the file-date fallback keeps every
// file too, but reads them all): same groups, same order, same texts.
// With "skip" the dates decide which files take part, so they are read.
TEST(Cli, DuplicatesFromTheFileListingMatchTheFullPreview) {
    test::TempFolder tmp;
    const test::ExifTags dated = {{"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};
    test::make_jpeg(tmp.file("lahde/b/kuva.jpg"), 320, 240, dated);
    test::make_jpeg(tmp.file("lahde/muu.jpg"), 200, 100, dated);
    test::make_png(tmp.file("lahde/ilman.png"), 64, 48);
    for (const char* copy : {"lahde/a/kuva.jpg", "lahde/b/c/kopio.jpg", "lahde/kuva.notes"})
        ASSERT_TRUE(QFile::copy(tmp.file("lahde/b/kuva.jpg"), tmp.file(copy)));
    ASSERT_TRUE(QFile::copy(tmp.file("lahde/ilman.png"), tmp.file("lahde/c/ilman_kopio.png")));
    test::write_file(tmp.file("lahde/tyhja1.jpg"), "");
    test::write_file(tmp.file("lahde/a/tyhja2.jpg"), "");
#ifndef Q_OS_WIN
    // A name that cannot be handed back to the system takes no part either way.
    QFile photo(tmp.file("lahde/b/kuva.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray bytes = photo.readAll();
    const QByteArray odd = QFile::encodeName(tmp.file("lahde")) + "/outo\xFF.jpg";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
#endif
    auto run = [&](const QStringList& extra, const QString& json) {
        Outcome o = run_cli(QStringList{"duplicates", tmp.file("lahde"), "--json", json} + extra);
        EXPECT_EQ(o.code, 0) << o.err.toStdString();
        return std::make_pair(o, read_json(json));
    };
    const auto [listed, listed_json] = run({}, tmp.file("listattu.json"));
    const auto [full, full_json] = run({"--fallback-policy", "file_date"}, tmp.file("luettu.json"));
    EXPECT_EQ(listed.out, full.out);
    EXPECT_EQ(listed_json, full_json);
    std::multiset<std::size_t> sizes;
    for (const auto& group : listed_json["groups"]) sizes.insert(group.size());
    // The photo and its two copies, the undated PNG and its copy, the two
    // empty files.
    EXPECT_EQ(sizes, (std::multiset<std::size_t>{2, 2, 3})) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(QString::fromUtf8(
        "Löytyi 3 ryhmää ja 7 tiedostoa. Tiedostoja ei ole poistettu tai siirretty.")))
        << listed.out.toStdString();

    const auto [skipped, skipped_json] = run({"--fallback-policy", "skip"}, tmp.file("ohitettu.json"));
    EXPECT_EQ(skipped_json["groups"].size(), 1u) << "only the dated photos: " << skipped.out.toStdString();
#ifndef Q_OS_WIN
    ::unlink(odd.constData());  // Qt cannot remove a name that is not valid UTF-8
#endif
}

TEST(Cli, SimilarGroupsCopiesAndNamesTheFailures) {
    test::TempFolder tmp;
    test::make_jpeg(tmp.file("lahde/kuva.jpg"), 640, 480);
    QFile::copy(tmp.file("lahde/kuva.jpg"), tmp.file("lahde/kopio.jpg"));
    test::make_png(tmp.file("lahde/animaatio.gif"), 640, 480);
    test::write_file(tmp.file("lahde/rikki.jpg"), "this is no picture");
    // A photo cut short, as a failing card leaves it: its header reads,
    // its lower part is lost.
    test::make_jpeg(tmp.file("lahde/katkennut.jpg"), 640, 480);
    QFile cut(tmp.file("lahde/katkennut.jpg"));
    ASSERT_TRUE(cut.resize(cut.size() * 4 / 10));
    const QString json = tmp.file("samat.json");
    const Outcome o = run_cli({"similar", tmp.file("lahde"), "--json", json});
    EXPECT_EQ(o.code, 1) << o.err.toStdString();  // done, with failures
    EXPECT_TRUE(o.out.contains(QString::fromUtf8("Ryhmä 1 (2 kuvaa)"))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains("ero 0/64"));
    EXPECT_TRUE(o.out.contains("2 kuvaa ei voitu analysoida."));
    const auto document = read_json(json);
    ASSERT_EQ(document["groups"].size(), 1u);
    ASSERT_EQ(document["groups"][0].size(), 2u);
    EXPECT_EQ(document["distances"], nlohmann::ordered_json::parse("[[0, 0]]"));
    // Full paths, in the same form as the groups'.
    const QString folder =
        QFileInfo(QString::fromStdString(document["groups"][0][0].get<std::string>())).path();
    QStringList failures;
    for (const auto& failure : document["failures"])
        failures << QString::fromStdString(failure.get<std::string>());
    failures.sort();
    EXPECT_EQ(failures, (QStringList{QDir(folder).filePath("katkennut.jpg"),
                                     QDir(folder).filePath("rikki.jpg")}));
    for (const QString& failure : failures)
        EXPECT_TRUE(o.err.contains(failure)) << o.err.toStdString();
    expect_whole_document_text(json);
}

TEST(Cli, KilledCopyRunResumesWithoutDuplicates) { kill_then_resume("copy"); }
TEST(Cli, KilledMoveRunResumesWithoutLosingOriginals) { kill_then_resume("move"); }

}  // namespace
}  // namespace arkistomo
