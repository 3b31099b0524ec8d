/*
 * Runs scan_worker over real files in a temporary source folder and checks what it posts: dates
 * and where they came from, device names, issues, counts, target folders and the summary text.
 * Recorder keeps every event in order. Each fixture scan returns only after the worker has posted,
 * so a test writes files, sets options, scans and then inspects the ScanDone result. Some tests
 * pass a scanned record to sort_worker to check that what the scan planned can also be copied.
 * Cases that need ffmpeg, an HEVC encoder or far-future file times skip themselves when these are
 * missing.
 */
#include "preview/scan_worker.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "catalogue/image_integrity.h"
#include "preview/scan_summary.h"
#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "transfer/sort_worker.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#endif

namespace arkistomo {
namespace {

using test::make_jpeg;
using test::write_file;

// Collects every event of one scan.
struct Recorder {
    std::vector<ScanEvent> events;
    std::function<void(const ScanEvent&)> on_event;
    // The hook sees each event before it is stored, so it can react, for example by setting
    // cancel, while the scan is still running.
    void operator()(ScanEvent e) {
        if (on_event) on_event(e);
        events.push_back(std::move(e));
    }
    // Returns the result of the first ScanDone, or null when the scan ended without one, as
    // cancelled and failed scans do.
    std::shared_ptr<ScanResult> result() const {
        for (const auto& e : events)
            if (auto* done = std::get_if<ScanDone>(&e)) return done->result;
        return nullptr;
    }
};

class ScanWorker : public ::testing::Test {
protected:
    // tmp is declared before source, so it already exists when source's initialiser asks it for a
    // path.
    test::TempFolder tmp;
    QString source = tmp.file("lahde");
    ScanOptions options;
    // Atomic because the hanging-probe test sets it from another thread while the worker reads it.
    std::atomic<bool> cancel{false};

    void SetUp() override {
        QDir().mkpath(source);
        options.source = source;
        // The destination is only named here and is never created.
        options.destination = tmp.file("kohde");
    }
    QString src(const QString& name) { return QDir(source).filePath(name); }
    Recorder scan(const ScanEnvironment& env) {
        Recorder recorder;
        // std::ref keeps the events in this recorder even if the worker stores the callable by
        // value.
        scan_worker(options, PreviewSignature{"sig"}, cancel, std::ref(recorder), env);
        return recorder;
    }
    Recorder scan() { return scan(ScanEnvironment{}); }
    /// Copies one scanned record into the destination as a sort run would.
    std::shared_ptr<SortResult> copy(const MediaRecord& record) {
        // A one-record run from the scanned source into the fixture's destination.
        SortRequest request;
        request.destination = options.destination;
        request.records = {record};
        request.run_source = source;
        std::shared_ptr<SortResult> sorted;
        // Only SortDone carries a result and other events are dropped, so null means the run
        // posted no SortDone.
        sort_worker(request, cancel, [&](SortEvent e) {
            if (auto* done = std::get_if<SortDone>(&e)) sorted = done->result;
        });
        return sorted;
    }
    // Looks through planned records first and then through those skipped for a missing date,
    // matching by file name alone. It throws instead of returning an invalid reference, so a
    // missing record fails the test with its name.
    static const MediaRecord& find(const ScanResult& r, const QString& name) {
        for (const RecordList* list : {&r.records, &r.skipped_missing_date})
            for (const auto& rec : *list)
                if (QFileInfo(rec->source).fileName() == name) return *rec;
        throw std::runtime_error("record not found: " + name.toStdString());
    }
};

// The tests below expect model ILCE-6700 from make SONY to appear as the device name "Sony a6700".
const test::ExifTags kSonyJune = {{"Exif.Image.Make", "SONY"},
                                  {"Exif.Image.Model", "ILCE-6700"},
                                  {"Exif.Photo.DateTimeOriginal", "2024:06:23 14:28:55"}};

TEST_F(ScanWorker, RawAndSidecarInheritDateAndDeviceOfTheirImage) {
    make_jpeg(src("IMG_0001.JPG"), 320, 240, kSonyJune);
    write_file(src("IMG_0001.CR2"), "raw");
    write_file(src("IMG_0001.xmp"), "<x/>");
    auto result = scan().result();
    ASSERT_TRUE(result);
    const MediaRecord& jpg = find(*result, "IMG_0001.JPG");
    EXPECT_EQ(jpg.date_source, DATE_SOURCE_EXIF);
    EXPECT_EQ(jpg.device_name, "Sony a6700");
    for (const char* name : {"IMG_0001.CR2", "IMG_0001.xmp"}) {
        const MediaRecord& r = find(*result, name);
        // The RAW and the XMP share the JPEG's stem, so each takes its date and device and lands
        // in the same year and month folder.
        EXPECT_EQ(r.capture_date, jpg.capture_date) << name;
        EXPECT_EQ(r.date_source, DATE_SOURCE_PAIRED);
        EXPECT_EQ(r.device_name, "Sony a6700");
        EXPECT_EQ(r.device_source, DEVICE_SOURCE_PAIRED);
        // Taking metadata from a partner is recorded as an issue of its own.
        EXPECT_EQ(r.issues, QStringList{ISSUE_PAIR_METADATA}) << name;
        EXPECT_EQ(r.relative_target, QString("2024") + QDir::separator() + "06");
    }
}

TEST_F(ScanWorker, RawTakesDateAndDeviceFromDifferentImagesOfItsGroup) {
    make_jpeg(src("IMG_0002.JPG"), 320, 240, {{"Exif.Image.Make", "Canon"}, {"Exif.Image.Model", "EOS R5"}});
    const bool heic = test::make_heic(src("IMG_0002.HEIC"), 64, 64, {{"Exif.Photo.DateTimeOriginal", "2023:05:01 08:00:00"}});
    // Without an HEVC encoder the group would lack its dated member, so the test cannot run.
    if (!heic) GTEST_SKIP() << "no HEVC encoder";
    write_file(src("IMG_0002.ARW"), "raw");
    auto result = scan().result();
    ASSERT_TRUE(result);
    const MediaRecord& arw = find(*result, "IMG_0002.ARW");
    // The HEIC supplies the date and the undated JPEG supplies the device, and the RAW takes each
    // from whichever group member has it.
    EXPECT_EQ(arw.capture_date, LocalDateTime::from_parts(2023, 5, 1, 8));
    EXPECT_EQ(arw.device_name, "Canon EOS R5");
    EXPECT_EQ(result->heic_total, 1);
    EXPECT_EQ(result->heic_exif_count, 1);
}

TEST_F(ScanWorker, LoneRawAndSidecarGetTheirGroupIssues) {
    write_file(src("IMG_20240623_142855.CR2"), "raw");
    write_file(src("2024-06-23.xmp"), "<x/>");
    auto result = scan().result();
    ASSERT_TRUE(result);
    const MediaRecord& raw = find(*result, "IMG_20240623_142855.CR2");
    // With no partner, the RAW falls back to the date in its own name.
    EXPECT_EQ(raw.date_source, DATE_SOURCE_FILENAME);
    EXPECT_EQ(raw.issues, (QStringList{ISSUE_RAW_WITHOUT_PARTNER, ISSUE_UNKNOWN_DEVICE}));
    const MediaRecord& xmp = find(*result, "2024-06-23.xmp");
    // The XMP's name is also a date, yet it stays undated and goes to the uncertain folder.
    EXPECT_FALSE(xmp.capture_date);
    EXPECT_EQ(xmp.issues, (QStringList{ISSUE_SIDECAR_ORPHAN, ISSUE_UNKNOWN_DEVICE, ISSUE_MISSING_DATE}));
    EXPECT_EQ(xmp.relative_target, QString::fromUtf8("Päivämäärä epävarma"));
    // Only the XMP counts as uncertain, and only the RAW counts as dated by its name.
    EXPECT_EQ(result->uncertain_count, 1);
    EXPECT_EQ(result->filename_date_count, 1);
}

TEST_F(ScanWorker, MarksSameNamesSmallImagesAndCountsIssuesOncePerRecord) {
    // In these two cases 199×199 is flagged as small and 199×200 is not.
    make_jpeg(src("a/IMG_0001.JPG"), 199, 199, kSonyJune);
    make_jpeg(src("b/img_0001.jpg"), 199, 200, kSonyJune);
    write_file(src("b/IMG_0001.CR2"), "raw");
    write_file(src("c/broken.jpg"), "not a jpeg");
    auto result = scan().result();
    ASSERT_TRUE(result);
    // The two JPEGs differ only in case and folder, and both get the duplicate-name issue. The RAW
    // shares the stem, but its extension is different, so it does not get the issue.
    EXPECT_EQ(find(*result, "IMG_0001.JPG").issues,
              (QStringList{ISSUE_SMALL_IMAGE, ISSUE_DUPLICATE_NAME}));
    EXPECT_EQ(find(*result, "img_0001.jpg").issues, QStringList{ISSUE_DUPLICATE_NAME});
    EXPECT_FALSE(find(*result, "IMG_0001.CR2").has_issue(ISSUE_DUPLICATE_NAME));
    EXPECT_EQ(find(*result, "broken.jpg").issues,
              (QStringList{ISSUE_UNREADABLE_IMAGE, ISSUE_UNKNOWN_DEVICE, ISSUE_MISSING_DATE}));
    // The expected counts are built from the records' own issue lists, so each issue counts once
    // for each record that carries it.
    IssueCounts expected;
    for (const auto* r : {&find(*result, "IMG_0001.JPG"), &find(*result, "img_0001.jpg"),
                          &find(*result, "IMG_0001.CR2"), &find(*result, "broken.jpg")})
        for (const auto& issue : r->issues) count_issue(expected, issue);
    // Comparing sorted copies makes the check independent of the order in which the worker lists
    // issues.
    auto sorted = [](IssueCounts c) { std::sort(c.begin(), c.end()); return c; };
    EXPECT_EQ(sorted(result->issue_counts), sorted(expected));
}

// A photo cut short (a failing card, a broken-off copy) still has its date
// and device, so nothing else would tell; it is flagged, counted, and still
// planned for the run, since it is the best copy the user has.
TEST_F(ScanWorker, CutPhotoIsFlaggedAsDamagedAndStillPlanned) {
    make_jpeg(src("ehja.jpg"), 640, 480, kSonyJune);
    make_jpeg(src("katkennut.jpg"), 640, 480, kSonyJune);
    QFile file(src("katkennut.jpg"));
    // Cuts the file to 40 % of its size: the start of the JPEG, where EXIF is stored, survives, so
    // the date still reads.
    ASSERT_TRUE(file.resize(file.size() * 4 / 10));
    auto result = scan().result();
    ASSERT_TRUE(result);
    EXPECT_TRUE(find(*result, "ehja.jpg").issues.isEmpty());
    const MediaRecord& cut = find(*result, "katkennut.jpg");
    EXPECT_EQ(cut.issues, QStringList{ISSUE_DAMAGED_IMAGE});
    EXPECT_EQ(cut.date_source, DATE_SOURCE_EXIF);
    EXPECT_FALSE(cut.relative_target.isEmpty());
    // Damage flags the file but does not exclude it from the run.
    EXPECT_FALSE(cut.excluded_from_run);
    EXPECT_EQ(result->records.size(), 2u);
    EXPECT_EQ(result->issue_counts, (IssueCounts{{ISSUE_DAMAGED_IMAGE, 1}}));

    const std::shared_ptr<SortResult> sorted = copy(cut);
    ASSERT_TRUE(sorted && sorted->report_path);
    // The damaged file is copied and verified like any other.
    EXPECT_EQ(sorted->copied, 1);
    EXPECT_EQ(sorted->verified, 1);
    const auto rows = test::read_csv_file(*sorted->report_path);
    // The report has a header row and one row for the copied file, and the ongelmat column carries
    // the issue.
    ASSERT_EQ(rows.size(), 2u);
    const qsizetype notes = rows[0].indexOf("ongelmat");
    ASSERT_GE(notes, 0);
    EXPECT_EQ(rows[1][notes], ISSUE_DAMAGED_IMAGE);
}

TEST_F(ScanWorker, FallbackPoliciesForUndatedFiles) {
    write_file(src("vanha.png"), "not decodable");
    QFile file(src("vanha.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // 1970-01-02 03:04:05 in local time, which must be read back unchanged as the capture date.
    file.setFileTime(QDateTime(QDate(1970, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime);
    file.close();

    // file_date dates a file that has no other date by its modification time.
    options.fallback_policy = "file_date";
    auto dated = scan().result();
    const MediaRecord& r = find(*dated, "vanha.png");
    EXPECT_EQ(r.date_source, DATE_SOURCE_FILE);
    EXPECT_EQ(r.capture_date, LocalDateTime::from_parts(1970, 1, 2, 3, 4, 5));
    EXPECT_FALSE(r.has_issue(ISSUE_MISSING_DATE));
    EXPECT_FALSE(r.has_issue(ISSUE_SUSPICIOUS_DATE)) << "modification times are never tested";
    EXPECT_EQ(dated->file_date_count, 1);

    // skip moves the undated file into skipped_missing_date with no target, and the summary
    // reports it as skipped.
    options.fallback_policy = "skip";
    auto skipped = scan().result();
    ASSERT_EQ(skipped->skipped_missing_date.size(), 1u);
    EXPECT_TRUE(skipped->records.empty());
    EXPECT_TRUE(skipped->skipped_missing_date[0]->has_issue(ISSUE_MISSING_DATE));
    EXPECT_TRUE(skipped->skipped_missing_date[0]->relative_target.isEmpty());
    EXPECT_TRUE(build_scan_summary(*skipped).contains("ohitetaan: 1."));
}

TEST_F(ScanWorker, PostsCollectingAndProgressAtTheirSteps) {
    // 1001 empty RAW files: one more than a multiple of both reporting steps.
    for (int i = 0; i < 1001; ++i) write_file(src(QString("r%1.cr2").arg(i)), "");
    Recorder rec = scan();
    std::vector<int> collecting, progress;
    for (const auto& e : rec.events) {
        if (auto* c = std::get_if<ScanCollecting>(&e)) collecting.push_back(c->found);
        if (auto* p = std::get_if<ScanProgress>(&e)) {
            EXPECT_EQ(p->total, 1001);
            progress.push_back(p->current);
        }
    }
    // Collecting is posted every 500 files found, at 500 and 1000, with nothing for the final
    // file.
    EXPECT_EQ(collecting, (std::vector<int>{500, 1000}));
    // Progress is posted every 20 files, 20 through 1000 making 50 events, plus one for the final
    // 1001, giving 51.
    ASSERT_EQ(progress.size(), 51u);
    EXPECT_EQ(progress.front(), 20);
    EXPECT_EQ(progress[49], 1000);
    EXPECT_EQ(progress.back(), 1001);
    EXPECT_TRUE(std::holds_alternative<ScanDone>(rec.events.back()));
    // ScanDone comes last and carries back the signature that was passed in.
    EXPECT_EQ(std::get<ScanDone>(rec.events.back()).signature, PreviewSignature{"sig"});
}

TEST_F(ScanWorker, CancelDuringCollectionOrExaminationPostsOnlyCancelled) {
    for (int i = 0; i < 1200; ++i) write_file(src(QString("r%1.cr2").arg(i)), "");
    // With cancel already set at the start, the worker posts ScanCancelled alone, with no
    // collecting or progress events.
    cancel = true;
    Recorder early = scan();
    ASSERT_EQ(early.events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ScanCancelled>(early.events[0]));

    cancel = false;
    Recorder late;
    // Setting cancel at the first progress event stops the scan during examination, so the last
    // event is ScanCancelled and no result is posted.
    late.on_event = [&](const ScanEvent& e) {
        if (std::holds_alternative<ScanProgress>(e)) cancel = true;
    };
    // Called directly without a ScanEnvironment, so the worker's default environment is used.
    scan_worker(options, {}, cancel, std::ref(late));
    EXPECT_TRUE(std::holds_alternative<ScanCancelled>(late.events.back()));
    EXPECT_FALSE(late.result());
}

// Probes that hang (a damaged video, a stalled network share) must not hold
// a cancelled scan: the look-ahead starts nothing new after the cancel and
// the running probes give up on the flag.
TEST_F(ScanWorker, CancelEndsPromptlyWhileProbesHang) {
    // Eighty files, half of them videos that go to the probe.
    for (int i = 0; i < 40; ++i) {
        write_file(src(QString("v%1.mp4").arg(i)), "video");
        write_file(src(QString("k%1.cr2").arg(i)), "raw");
    }
    std::atomic<int> started{0};
    std::atomic<int> started_after_cancel{0};
    // The probe checks stop every 10 ms and gives up after 6000 rounds, a full minute, so only the
    // stop flag can end it within the two seconds allowed.
    ScanEnvironment hanging{[&](const QString&, const std::atomic<bool>& stop) {
                                ++started;
                                // Counts probes that were already cancelled when they started.
                                if (stop) ++started_after_cancel;
                                for (int i = 0; i < 6000 && !stop; ++i)
                                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                return VideoMetadata{};
                            }};
    using Clock = std::chrono::steady_clock;
    Clock::time_point cancelled_at;
    std::thread canceller([&] {
        while (started == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelled_at = Clock::now();
        cancel = true;
    });
    Recorder rec = scan(hanging);
    const Clock::time_point ended = Clock::now();
    canceller.join();
    EXPECT_TRUE(std::holds_alternative<ScanCancelled>(rec.events.back()));
    EXPECT_FALSE(rec.result());
    // Measured from the moment the flag was set to the moment scan_worker returned.
    EXPECT_LT(ended - cancelled_at, std::chrono::seconds(2));
    // Only a probe already handed to a thread when the flag was set may
    // start after it: at most one a thread, never the rest of the folder.
    EXPECT_LE(started_after_cancel.load(), 8);
}

// Videos are read by the program itself: nothing on the search path is
// looked for, so a computer without FFmpeg dates them all the same.
TEST_F(ScanWorker, VideosAreDatedWithAnEmptySearchPath) {
    if (!test::have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    ASSERT_TRUE(test::make_video(
        src("VID_0001.mp4"), {"-metadata", "creation_time=2024-06-23T11:28:55Z", "-metadata",
                              "com.android.manufacturer=Google", "-metadata",
                              "com.android.model=Pixel 7 Pro", "-movflags", "use_metadata_tags"}));
    ASSERT_TRUE(test::make_video(
        src("IMG_0002.MOV"),
        {"-metadata", "com.apple.quicktime.creationdate=2024-06-24T14:28:55+0300", "-metadata",
         "com.apple.quicktime.make=Apple", "-metadata", "com.apple.quicktime.model=iPhone 15 Pro",
         "-movflags", "use_metadata_tags"}));
    ASSERT_TRUE(test::make_video(src("loma.mkv"),
                                 {"-metadata", "creation_time=2024-06-25T08:00:00Z"}));
    write_file(src("rikki.mp4"), "ei videota");
    // An empty PATH leaves no external program to find, so the dates must come from the program's
    // own reading of the files.
    const test::EnvironmentScope empty_path("PATH", "");
    auto result = scan().result();
    ASSERT_TRUE(result);
    const MediaRecord& mp4 = find(*result, "VID_0001.mp4");
    // A UTC time ending in Z is kept as written: 11:28:55Z becomes 11:28:55.
    EXPECT_EQ(mp4.capture_date, LocalDateTime::from_parts(2024, 6, 23, 11, 28, 55));
    EXPECT_EQ(mp4.date_source, DATE_SOURCE_VIDEO);
    EXPECT_EQ(mp4.device_name, "Google Pixel 7 Pro");
    const MediaRecord& mov = find(*result, "IMG_0002.MOV");
    // A time with an offset keeps its own clock reading: 14:28:55+0300 becomes 14:28:55.
    EXPECT_EQ(mov.capture_date, LocalDateTime::from_parts(2024, 6, 24, 14, 28, 55));
    EXPECT_EQ(mov.device_name, "Apple iPhone 15 Pro");
    EXPECT_EQ(find(*result, "loma.mkv").capture_date,
              LocalDateTime::from_parts(2024, 6, 25, 8, 0, 0));
    // The file that is not a video gets the metadata issue, and only the three real videos count
    // as dated from video metadata.
    EXPECT_TRUE(find(*result, "rikki.mp4").has_issue(ISSUE_VIDEO_METADATA));
    EXPECT_EQ(result->video_metadata_count, 3);
}

TEST_F(ScanWorker, EmptySourceGivesTheShortSummary) {
    auto result = scan().result();
    ASSERT_TRUE(result);
    // With no target years, the year line says so instead of giving a span.
    EXPECT_EQ(build_scan_summary(*result),
              QString::fromUtf8(
                  "Löydetty: 0 tiedostoa (0 kuvaa, 0 RAW-kuvaa, 0 XMP-oheistiedostoa, 0 videota). Arvioitu koko: 0 B.\n"
                  "Metatietopäivä: kuvat 0, videot 0 | tiedostonimi: 0 | tiedoston päiväys: 0 | käyttäjän korjaama: 0 | epävarma: 0 | ohitetaan: 0.\n"
                  "Kohdevuodet: ei päivättyjä kohdevuosia. Kohdekansioita: 0."));
}

// A video whose own metadata cannot be read falls back as any undated file
// does, and nothing tells the user to install anything.
TEST_F(ScanWorker, UnreadableVideosFallBackWithoutMentioningAnInstall) {
    write_file(src("VID_20240623_142855.mp4"), "not a video");
    auto result = scan().result();
    ASSERT_TRUE(result);
    const MediaRecord& video = find(*result, "VID_20240623_142855.mp4");
    EXPECT_TRUE(video.has_issue(ISSUE_VIDEO_METADATA));
    // Without readable metadata, the video is dated from the date in its name, like any undated
    // file.
    EXPECT_EQ(video.date_source, DATE_SOURCE_FILENAME);
    const QString summary = build_scan_summary(*result);
    EXPECT_FALSE(summary.contains("FFprobe", Qt::CaseInsensitive)) << summary.toStdString();
    EXPECT_FALSE(summary.contains("FFmpeg", Qt::CaseInsensitive)) << summary.toStdString();
}

// The time a JSON file says in the computer's local time, as Qt reads it.
QByteArray sidecar_json(qint64 seconds) {
    // The timestamp goes in as a quoted string of seconds since 1970.
    return QByteArray(R"({"title": "x", "photoTakenTime": {"timestamp": ")") +
           QByteArray::number(seconds) + R"(", "formatted": "x"}})";
}

// A photo-cloud export: files without dates of their own, each beside the
// export's JSON file, named by the export's rules. The JSON files are not
// media; a date of the file's own, or a broken JSON file, keeps what the
// file would get without one.
TEST_F(ScanWorker, ExportedFilesTakeTheirSidecarsTime) {
    const QString long_name = QStringLiteral("Screenshot_20190101-101010_WhatsApp_kuvakaappaus.png");
    make_jpeg(src("IMG_1234.JPG"));
    write_file(src("IMG_1234.JPG.json"), sidecar_json(1625140800));
    make_jpeg(src("IMG_1234(1).JPG"));
    // The copy counter sits after the extension in the JSON name: IMG_1234(1).JPG pairs with
    // IMG_1234.JPG(1).json.
    write_file(src("IMG_1234.JPG(1).json"), sidecar_json(1625227200));
    test::make_png(src(long_name));
    // The JSON for the long png name is cut to its first 41 characters.
    write_file(src(long_name.left(41) + ".json"), sidecar_json(1609502400));
    make_jpeg(src("IMG_5678.JPG"));
    // A JSON file with a further suffix after the media extension is matched as well.
    write_file(src("IMG_5678.JPG.supplemental-metadata.json"), sidecar_json(1600000000));
    make_jpeg(src("IMG_9999.JPG"));
    // A broken JSON file leaves the JPEG, which has no date of its own, undated.
    write_file(src("IMG_9999.JPG.json"), "{\"photoTakenTime\": ");
    write_file(src("VID_0001.mp4"), "not a video");
    // The unreadable video takes its time from the JSON file.
    write_file(src("VID_0001.mp4.json"), sidecar_json(1590000000));
    make_jpeg(src("DSC00001.JPG"), 320, 240, kSonyJune);
    // DSC00001 has EXIF, which outranks the JSON time.
    write_file(src("DSC00001.JPG.json"), sidecar_json(1590000000));

    auto result = scan().result();
    ASSERT_TRUE(result);
    // Seven media: five dated by JSON, plus the broken one and the EXIF one.
    EXPECT_EQ(result->total_media, 7) << "the JSON files are not media";
    const struct {
        const char* name;
        std::optional<LocalDateTime> date;
    } dated[] = {{"IMG_1234.JPG", test::local_time_of(1625140800)},
                 {"IMG_1234(1).JPG", test::local_time_of(1625227200)},
                 {"Screenshot_20190101-101010_WhatsApp_kuvakaappaus.png", test::local_time_of(1609502400)},
                 {"IMG_5678.JPG", test::local_time_of(1600000000)},
                 {"VID_0001.mp4", test::local_time_of(1590000000)}};
    for (const auto& d : dated) {
        const MediaRecord& record = find(*result, QString::fromUtf8(d.name));
        EXPECT_EQ(record.capture_date, d.date) << d.name;
        EXPECT_EQ(record.date_source, DATE_SOURCE_CLOUD_SIDECAR) << d.name;
        // A date from an export JSON is recorded with day precision.
        EXPECT_EQ(record.date_precision, PRECISION_DAY) << d.name;
    }
    EXPECT_EQ(find(*result, "DSC00001.JPG").date_source, DATE_SOURCE_EXIF);
    const MediaRecord& broken = find(*result, "IMG_9999.JPG");
    EXPECT_FALSE(broken.capture_date);
    EXPECT_TRUE(broken.has_issue(ISSUE_MISSING_DATE));
    EXPECT_EQ(result->cloud_sidecar_count, 5);
    EXPECT_EQ(result->filename_date_count, 0) << "the JSON file ranks before the name's date";
    EXPECT_TRUE(build_scan_summary(*result).contains(
        QString::fromUtf8("| pilvipalvelun vientitiedosto: 5 | tiedostonimi: 0 |")))
        << build_scan_summary(*result).toStdString();
}

// A live photo's video follows its photo into the photo's folder, across
// midnight and across a month's end; the same name a week apart is two
// recordings.
TEST_F(ScanWorker, ALivePhotosVideoFollowsItsPhoto) {
    if (!test::have_program("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    // Pair 1 is three hours apart across midnight (00:30 local on 30 June against 21:30 UTC on 29
    // June), pair 2 is the same across a month's end, and pair 3 is a week apart.
    const struct {
        const char* stem;
        const char* photo_time;  // the phone's clock
        const char* video_utc;
    } pairs[] = {{"IMG_0001", "2024:06:30 00:30:00", "2024-06-29T21:30:00Z"},
                 {"IMG_0002", "2024:07:01 00:10:00", "2024-06-30T21:10:00Z"},
                 {"IMG_0003", "2024:06:01 10:00:00", "2024-06-08T10:00:00Z"}};
    const test::ExifTags apple = {{"Exif.Image.Make", "Apple"}, {"Exif.Image.Model", "iPhone 15 Pro"}};
    QString photo_extension = QStringLiteral(".HEIC");
    for (const auto& p : pairs) {
        test::ExifTags exif = apple;
        exif["Exif.Photo.DateTimeOriginal"] = p.photo_time;
        const QString stem = QString::fromUtf8(p.stem);
        // Without an HEVC encoder, the photo is written as a JPEG under the same stem.
        if (!test::make_heic(src(stem + photo_extension), 320, 240, exif)) {
            photo_extension = QStringLiteral(".JPG");  // no HEVC encoder here
            make_jpeg(src(stem + photo_extension), 320, 240, exif);
        }
        ASSERT_TRUE(test::make_video(
            src(stem + ".MOV"), {"-metadata", QStringLiteral("creation_time=%1").arg(p.video_utc)}));
    }
    auto result = scan().result();
    ASSERT_TRUE(result);
    for (const char* stem : {"IMG_0001", "IMG_0002"}) {
        const MediaRecord& photo = find(*result, QString::fromUtf8(stem) + photo_extension);
        const MediaRecord& video = find(*result, QString::fromUtf8(stem) + ".MOV");
        // The video takes the photo's date, folder and device, and is marked as paired.
        EXPECT_EQ(video.capture_date, photo.capture_date) << stem;
        EXPECT_EQ(video.relative_target, photo.relative_target) << stem;
        EXPECT_EQ(video.date_source, DATE_SOURCE_LIVE_PHOTO) << stem;
        EXPECT_TRUE(video.has_issue(ISSUE_LIVE_PHOTO_DATE)) << stem;
        EXPECT_EQ(video.device_name, photo.device_name) << stem;
        EXPECT_EQ(video.device_source, DEVICE_SOURCE_PAIRED) << stem;
    }
    const MediaRecord& later = find(*result, "IMG_0003.MOV");
    // A week apart is too far, so the video keeps its own UTC clock reading, 10:00, and counts as
    // video-dated.
    EXPECT_EQ(later.capture_date, LocalDateTime::from_parts(2024, 6, 8, 10, 0, 0));
    EXPECT_EQ(later.date_source, DATE_SOURCE_VIDEO);
    EXPECT_FALSE(later.has_issue(ISSUE_LIVE_PHOTO_DATE));
    EXPECT_EQ(result->live_photo_count, 2);
    EXPECT_EQ(result->video_metadata_count, 1);
    EXPECT_TRUE(build_scan_summary(*result).contains(QString::fromUtf8("| live-kuvan pari: 2 |")));
}

TEST_F(ScanWorker, YearSpanUsesTheYearsOwnPlaceInTheLayout) {
    make_jpeg(src("a.jpg"), 320, 240, kSonyJune);
    make_jpeg(src("b.jpg"), 320, 240, {{"Exif.Photo.DateTimeOriginal", "2019:01:05 10:00:00"}});
    // Each grouping puts the year at a different place in the target path, yet the span must be
    // 2019–2024 with two folders in every layout.
    for (const QString grouping : {"none", "date_device", "device_date"}) {
        options.device_grouping = grouping;
        auto result = scan().result();
        ASSERT_TRUE(result);
        EXPECT_TRUE(build_scan_summary(*result, grouping).contains(QString::fromUtf8("Kohdevuodet: 2019–2024. Kohdekansioita: 2.")))
            << grouping.toStdString() << "\n" << build_scan_summary(*result, grouping).toStdString();
    }
}

#ifndef Q_OS_WIN

// Bytes of a name that is not UTF-8, written below the source folder.
QString write_native(const QString& folder, const QByteArray& name,
                     const std::function<void(const QString&)>& make) {
    // The fixture is made under a plain name and renamed with the raw bytes.
    const QString plain = QDir(folder).filePath("valiaikainen.jpg");
    make(plain);
    // The raw bytes go straight to rename, bypassing QString, so the name on disk is exactly name.
    const QByteArray native = QFile::encodeName(folder) + '/' + name;
    EXPECT_EQ(::rename(QFile::encodeName(plain).constData(), native.constData()), 0);
    return QString::fromUtf8(name);
}

void remove_native(const QString& folder, const QByteArray& name) {
    ::unlink((QFile::encodeName(folder) + '/' + name).constData());
}

// A name that Qt cannot hand back to the system is listed with its own
// issue and never opened: its text would name another file (here one that
// really exists, with other content) or none.
TEST_F(ScanWorker, NamesThatAreNotUtf8AreListedApartAndNeverOpened) {
    const QByteArray latin1_a("kes\xe4_a.jpg");  // "kesä" in Latin-1
    const QByteArray latin1_b("kes\xe5_a.jpg");  // one byte apart
    write_native(source, latin1_a, [](const QString& p) { make_jpeg(p, 320, 240, kSonyJune); });
    write_native(source, latin1_b, [](const QString& p) { make_jpeg(p, 320, 240, kSonyJune); });
    // What Qt would open for either of them.
    make_jpeg(src(QString::fromUtf8("kes\xEF\xBF\xBD_a.jpg")), 320, 240,
              {{"Exif.Photo.DateTimeOriginal", "2019:01:05 10:00:00"}});
    make_jpeg(src("hyva.jpg"), 320, 240, kSonyJune);
    // file_date would date any file that was opened by its time, so an undated unusable record
    // shows it was never read.
    options.fallback_policy = "file_date";
    auto result = scan().result();
    // Removed before the first assertion, so the raw-named files are gone whichever way the test
    // ends.
    remove_native(source, latin1_a);
    remove_native(source, latin1_b);
    ASSERT_TRUE(result);
    // Four media: the two unusable names, the lookalike and hyva.jpg.
    EXPECT_EQ(result->total_media, 4);
    std::vector<RecordPtr> unusable;
    for (const auto& r : result->skipped_missing_date)
        if (r->has_issue(ISSUE_UNUSABLE_NAME)) unusable.push_back(r);
    ASSERT_EQ(unusable.size(), 2u);
    // The two records keep distinct sources and group keys, so their one-byte difference is not
    // lost.
    EXPECT_NE(unusable[0]->source, unusable[1]->source);
    for (const auto& r : unusable) {
        EXPECT_EQ(r->issues, QStringList{ISSUE_UNUSABLE_NAME});
        EXPECT_TRUE(r->excluded_from_run);
        EXPECT_FALSE(r->capture_date) << "the file is not opened, nor its time read";
        EXPECT_EQ(r->size_bytes, 0);
        EXPECT_FALSE(r->width);
        EXPECT_TRUE(r->relative_target.isEmpty());
    }
    EXPECT_NE(unusable[0]->group_key(), unusable[1]->group_key());
    // The unusable names are not compared with the lookalike by name, so no duplicate-name issue
    // arises.
    for (const auto& r : result->records)
        EXPECT_FALSE(r->has_issue(ISSUE_DUPLICATE_NAME)) << r->source.toStdString();
    EXPECT_EQ(result->records.size(), 2u);
    EXPECT_EQ(find(*result, "hyva.jpg").capture_date,
              LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55));
    const auto counted = std::find_if(result->issue_counts.begin(), result->issue_counts.end(),
                                      [](const auto& c) { return c.first == ISSUE_UNUSABLE_NAME; });
    ASSERT_NE(counted, result->issue_counts.end());
    // Each unusable name is counted once.
    EXPECT_EQ(counted->second, 2);
}

// A wrong camera clock or a damaged FAT entry can set a time that
// std::filesystem cannot hold; the file is dated and sorted all the same.
TEST_F(ScanWorker, ModificationTimeAfter2262IsReadAndSurvivesASort) {
    write_file(src("tuleva.cr2"), "raw");
    const timespec year_2300[2] = {{10'413'792'000 + 12 * 3600, 0},
                                   {10'413'792'000 + 12 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(src("tuleva.cr2")).constData(), year_2300, 0),
              0);
    struct stat info {};
    ::stat(QFile::encodeName(src("tuleva.cr2")).constData(), &info);
    // Skips when the file system kept a different second from the one set.
    if (info.st_mtim.tv_sec != year_2300[1].tv_sec)
        GTEST_SKIP() << "the file system cannot keep the year 2300";
    options.fallback_policy = "file_date";
    auto result = scan().result();
    ASSERT_TRUE(result);
    const MediaRecord& r = find(*result, "tuleva.cr2");
    ASSERT_TRUE(r.capture_date);
    EXPECT_EQ(r.capture_date->year(), 2300);
    EXPECT_EQ(r.date_source, DATE_SOURCE_FILE);
    // Dated in 2300, the file is placed in 2300/01.
    EXPECT_EQ(r.relative_target, QString("2300") + QDir::separator() + "01");

    // Copying the far-future file must succeed and verify with no failures.
    const std::shared_ptr<SortResult> sorted = copy(r);
    ASSERT_TRUE(sorted);
    EXPECT_EQ(sorted->copied, 1);
    EXPECT_EQ(sorted->verified, 1);
    EXPECT_TRUE(sorted->failures.isEmpty()) << sorted->failures.join('\n').toStdString();
}

#endif

// Under "device_date" an uncertain target's second component is a device
// name, which may be made of digits; it is no year.
TEST(TargetYearSpan, SkipsUncertainTargets) {
    const QChar sep = QDir::separator();
    const auto records = [](const QStringList& targets) {
        RecordList list;
        for (const QString& target : targets) {
            auto record = std::make_shared<MediaRecord>();
            record->relative_target = target;
            list.push_back(record);
        }
        return list;
    };
    const QString uncertain = QString::fromUtf8("Päivämäärä epävarma");
    // Under device_date, the 1234 in the uncertain target is a device name, so only Kamera/2019/06
    // supplies a year.
    EXPECT_EQ(target_year_span(records({uncertain + sep + "1234",
                                        QString("Kamera") + sep + "2019" + sep + "06"}),
                               "device_date"),
              "2019");
    // With only uncertain targets, the span says there are no dated target years.
    EXPECT_EQ(target_year_span(records({uncertain + sep + "1234"}), "device_date"),
              QString::fromUtf8("ei päivättyjä kohdevuosia"));
    // Under date_device the year comes first, and the uncertain target is skipped there too.
    EXPECT_EQ(target_year_span(
                  records({uncertain + sep + "1234", QString("2019") + sep + "06" + sep + "1234"}),
                  "date_device"),
              "2019");
}

TEST_F(ScanWorker, UnlistableSourceWithoutSubfoldersIsAnError) {
    // Without subfolders, a source that cannot be listed must end the scan with a single
    // WorkerError and no other event.
    options.include_subfolders = false;
    options.source = tmp.file("ei-ole");
    Recorder rec = scan();
    ASSERT_EQ(rec.events.size(), 1u);
    auto* error = std::get_if<WorkerError>(&rec.events[0]);
    ASSERT_TRUE(error);
    // The failure's own text follows the fixed prefix, nothing in between.
    EXPECT_EQ(error->message, QString::fromUtf8("Esikatselu epäonnistui: ") +
                                  qt_error_string(ENOENT) + ": " +
                                  QDir::toNativeSeparators(options.source));
}

}  // namespace
}  // namespace arkistomo
