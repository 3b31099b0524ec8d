// The target conflict check over real files in a temporary destination.

#include "tools/conflict_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>

#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "transfer/run_reports.h"

namespace arkistomo {
namespace {

using test::TempFolder;
using test::write_file;

// Everything one check posted, in order.
struct Posted {
    // Every ConflictProgress event, in the order it arrived.
    std::vector<ConflictProgress> progress;
    // Set by the single ConflictDone event. It stays null when the check ended with an error.
    std::shared_ptr<ConflictResult> result;
    // The messages of the WorkerError events.
    std::vector<QString> errors;
};

// Runs conflict_worker on this thread and sorts each event it posts into a Posted. on_progress
// runs inside the progress callback and gets the cancel flag, so a test can cancel at a chosen
// position.
Posted run_check(const QString& destination, const std::vector<MediaRecord>& records,
                 const QString& rename_policy = QStringLiteral("original"),
                 std::function<void(const ConflictProgress&, std::atomic<bool>&)> on_progress = {}) {
    Posted posted;
    std::atomic<bool> cancel{false};
    conflict_worker(destination, records, rename_policy, cancel, [&](ConflictEvent event) {
        if (auto* p = std::get_if<ConflictProgress>(&event)) {
            posted.progress.push_back(*p);
            if (on_progress) on_progress(*p, cancel);
        } else if (auto* done = std::get_if<ConflictDone>(&event)) {
            EXPECT_FALSE(posted.result) << "one final event only";
            posted.result = done->result;
        } else {
            // Any event that is neither progress nor done is read as a WorkerError.
            posted.errors.push_back(std::get<WorkerError>(event).message);
        }
    });
    return posted;
}

// Builds a record with a fixed date, date source and device, planned into 2024/06 unless told
// otherwise. The size is read from the source at call time, so the file must be written before
// this is called.
MediaRecord record(const QString& source, const QString& relative_target = QStringLiteral("2024/06")) {
    MediaRecord r;
    r.source = QDir::toNativeSeparators(source);
    r.media_type = MEDIA_IMAGE;
    r.capture_date = LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55);
    r.date_source = DATE_SOURCE_EXIF;
    r.relative_target = QDir::toNativeSeparators(relative_target);
    r.size_bytes = QFileInfo(source).size();
    r.device_name = QStringLiteral("Sony ILCE-6700");
    r.device_source = DEVICE_SOURCE_METADATA;
    return r;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

TEST(ConflictCheck, MissingDestinationIsCreatedAndBothReportsWritten) {
    TempFolder tmp;
    write_file(tmp.file("lahde/a.jpg"), "aaaa");
    write_file(tmp.file("lahde/b.jpg"), "bbbb");
    const QString destination = tmp.path() + "/uusi/kohde";
    // The destination folder does not exist yet, and neither source has anything at its planned
    // target.
    const Posted posted = run_check(destination, {record(tmp.file("lahde/a.jpg")), record(tmp.file("lahde/b.jpg"))});
    ASSERT_TRUE(posted.result);
    const ConflictResult& r = *posted.result;
    EXPECT_TRUE(r.items.empty());
    EXPECT_TRUE(r.existing_folders.empty());
    EXPECT_TRUE(r.source_collisions.empty());
    EXPECT_EQ(r.scanned, 2);
    EXPECT_FALSE(r.cancelled);
    // Both reports are written even when there are no findings.
    ASSERT_TRUE(r.report_path && r.html_report_path);
    EXPECT_TRUE(QFileInfo(*r.report_path).isFile());
    EXPECT_TRUE(QFileInfo(*r.html_report_path).isFile());
    EXPECT_TRUE(QFileInfo(*r.report_path).fileName().startsWith("kohderistiriidat_"));
    EXPECT_EQ(QFileInfo(*r.report_path).absolutePath(), QDir(destination).filePath(REPORTS_FOLDER));
    // The HTML report is the CSV path with its last four characters replaced by ".html".
    EXPECT_EQ(*r.html_report_path, r.report_path->chopped(4) + ".html");
    // Only the report folder was made: the check plans, it does not copy.
    EXPECT_EQ(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{REPORTS_FOLDER});
    EXPECT_EQ(test::read_csv_file(*r.report_path).size(), 1u);  // the header only
}

TEST(ConflictCheck, ExistingTargetsAreComparedBySizeThenDigest) {
    TempFolder tmp;
    const QString dest = tmp.file("kohde");
    const QString folder = dest + "/2024/06";
    // One case of the table: the source bytes, what lies at the planned target, and the finding
    // expected there.
    struct Case {
        const char* name;
        QByteArray source;
        std::optional<QByteArray> target;  // none: no file there
        bool target_is_folder;
        QString kind;  // empty: no finding
        QString detail;
    };
    // same.jpg has equal bytes, so it is identical. samesize.jpg has 11 bytes on each side, so
    // only the digest shows the difference. othersize.jpg differs in length, so the size alone
    // settles it. free.jpg has nothing at its target, and folder.jpg has a folder there; neither
    // gives a finding.
    const std::vector<Case> cases = {
        {"same.jpg", "identical bytes", QByteArray("identical bytes"), false, CONFLICT_IDENTICAL,
         "Sama nimi ja sama SHA-256-tarkistussumma"},
        {"samesize.jpg", "content one", QByteArray("content two"), false, CONFLICT_DIFFERENT,
         "Kohteessa on sama nimi, mutta sisältö poikkeaa"},
        {"othersize.jpg", "short", QByteArray("a good deal longer"), false, CONFLICT_DIFFERENT,
         "Kohteessa on sama nimi, mutta sisältö poikkeaa"},
        {"free.jpg", "nothing there", std::nullopt, false, QString(), QString()},
        {"folder.jpg", "a folder there", std::nullopt, true, QString(), QString()},
    };
    std::vector<MediaRecord> records;
    for (const Case& c : cases) {
        write_file(tmp.file(QString("lahde/") + c.name), c.source);
        if (c.target) write_file(folder + "/" + c.name, *c.target);
        if (c.target_is_folder) QDir().mkpath(folder + "/" + c.name);
        records.push_back(record(tmp.file(QString("lahde/") + c.name)));
    }
    // A record planned into a folder that does not exist yet.
    write_file(tmp.file("lahde/new.jpg"), "x");
    // Its planned folder, 2025/01, does not exist. The record is scanned but adds nothing to
    // existing_folders.
    records.push_back(record(tmp.file("lahde/new.jpg"), "2025/01"));

    const Posted posted = run_check(dest, records);
    ASSERT_TRUE(posted.result) << (posted.errors.empty() ? "" : posted.errors[0].toStdString());
    const ConflictResult& r = *posted.result;
    // Findings are expected in record order, and only for the cases that have a kind.
    std::vector<TargetConflict> expected;
    for (const Case& c : cases)
        if (!c.kind.isEmpty())
            expected.push_back({c.kind, native(tmp.file(QString("lahde/") + c.name)),
                                native(folder + "/" + c.name), c.detail});
    ASSERT_EQ(r.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].target.toStdString());
        EXPECT_EQ(r.items[i].kind, expected[i].kind);
        EXPECT_EQ(r.items[i].source, expected[i].source);
        EXPECT_EQ(r.items[i].target, expected[i].target);
        EXPECT_EQ(r.items[i].detail, expected[i].detail);
    }
    // Five records were planned into the existing folder, one elsewhere.
    ASSERT_EQ(r.existing_folders.size(), 1u);
    EXPECT_EQ(r.existing_folders[0].first, native(folder));
    EXPECT_EQ(r.existing_folders[0].second, 5);
    // Six scanned: the five cases plus new.jpg. Every record counts, whether or not it has a
    // finding.
    EXPECT_EQ(r.scanned, 6);
    EXPECT_EQ(r.count(CONFLICT_IDENTICAL), 1);
    // samesize.jpg and othersize.jpg are both counted as different.
    EXPECT_EQ(r.count(CONFLICT_DIFFERENT), 2);
    // The targets themselves were only read.
    EXPECT_TRUE(QFileInfo(folder + "/folder.jpg").isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + "/free.jpg"));
}

TEST(ConflictCheck, AnUnreadableSideIsAFindingWithTheSystemsReason) {
    TempFolder tmp;
    const QString dest = tmp.file("kohde");
    write_file(tmp.file("lahde/gone.jpg"), "was here at scan time");
    write_file(dest + "/2024/06/gone.jpg", "target");
    const MediaRecord r = record(tmp.file("lahde/gone.jpg"));
    // The record was built while the source still existed. Removing the file now makes the source
    // unreadable when the check runs.
    QFile::remove(tmp.file("lahde/gone.jpg"));
    write_file(tmp.file("lahde/after.jpg"), "after");
    const Posted posted = run_check(dest, {r, record(tmp.file("lahde/after.jpg"))});
    ASSERT_TRUE(posted.result);
    ASSERT_EQ(posted.result->items.size(), 1u);
    EXPECT_EQ(posted.result->items[0].kind, CONFLICT_COMPARE_FAILED);
    // The expected detail ends with the system's own message for ENOENT, so it follows the
    // machine's locale.
    EXPECT_EQ(posted.result->items[0].detail, QString::fromUtf8("Tiedostoa tai kansiota ei löydy (") +
                                                 QString::fromLocal8Bit(std::strerror(ENOENT)) + ")");
    EXPECT_EQ(posted.result->scanned, 2);  // the check went on
}

TEST(ConflictCheck, DatedNamesAreWhatIsLookedAt) {
    TempFolder tmp;
    const QString dest = tmp.file("kohde");
    write_file(tmp.file("lahde/IMG_0001.JPG"), "photo");
    write_file(dest + "/2024/06/IMG_0001.JPG", "photo");
    const std::vector<MediaRecord> records{record(tmp.file("lahde/IMG_0001.JPG"))};
    // With the "date" policy the planned name is no longer IMG_0001.JPG, so the identical file
    // under the original name is not a finding. The "original" policy finds it as identical.
    const Posted dated = run_check(dest, records, QStringLiteral("date"));
    ASSERT_TRUE(dated.result);
    EXPECT_TRUE(dated.result->items.empty());
    const Posted plain = run_check(dest, records, QStringLiteral("original"));
    ASSERT_TRUE(plain.result);
    ASSERT_EQ(plain.result->items.size(), 1u);
    EXPECT_EQ(plain.result->items[0].kind, CONFLICT_IDENTICAL);
}

TEST(ConflictCheck, SourcesPlannedToOneNameAreCollisions) {
    TempFolder tmp;
    const QString dest = tmp.file("kohde");
    write_file(tmp.file("a/IMG_0001.JPG"), "one");
    write_file(tmp.file("b/IMG_0001.JPG"), "two");
    write_file(tmp.file("c/img_0001.jpg"), "three");
    write_file(tmp.file("d/IMG_0002.JPG"), "four");
    // The records are in the order a, d, b, c. a and b plan to the same target IMG_0001.JPG, c
    // differs from them only in letter case, and d has its own name.
    const std::vector<MediaRecord> records{record(tmp.file("a/IMG_0001.JPG")), record(tmp.file("d/IMG_0002.JPG")),
                                           record(tmp.file("b/IMG_0001.JPG")), record(tmp.file("c/img_0001.jpg"))};
    const Posted posted = run_check(dest, records);
    ASSERT_TRUE(posted.result);
    const ConflictResult& r = *posted.result;
#ifdef Q_OS_WIN
    const int colliding = 3;  // NTFS takes the lower-case name as the same one
#else
    // Here names that differ only in case are different files, so only a and b collide.
    const int colliding = 2;
#endif
    const QString target = native(dest + "/2024/06/IMG_0001.JPG");
    ASSERT_EQ(r.source_collisions.size(), 1u);
    EXPECT_EQ(r.source_collisions[0].first, target);
    EXPECT_EQ(r.source_collisions[0].second.size(), colliding);
    ASSERT_EQ(static_cast<int>(r.items.size()), colliding);
    // Colliding items keep record order: a comes before b, even though d lies between them.
    EXPECT_EQ(r.items[0].source, native(tmp.file("a/IMG_0001.JPG")));
    EXPECT_EQ(r.items[1].source, native(tmp.file("b/IMG_0001.JPG")));
    for (const TargetConflict& item : r.items) {
        EXPECT_EQ(item.kind, CONFLICT_SOURCE_COLLISION);
        EXPECT_EQ(item.target, target);
        EXPECT_EQ(item.detail, QString("%1 lähdetiedostoa olisi menossa samalla nimellä tähän kohteeseen").arg(colliding));
    }
    EXPECT_EQ(r.count(CONFLICT_SOURCE_COLLISION), colliding);
}

TEST(ConflictCheck, ReportRowsCarryTheFindings) {
    TempFolder tmp;
    const QString dest = tmp.file("kohde");
    write_file(tmp.file("lahde/same.jpg"), "same");
    write_file(dest + "/2024/06/same.jpg", "same");
    write_file(tmp.file("x/dup.jpg"), "1");
    write_file(tmp.file("y/dup.jpg"), "2");
    // One identical target and two dup.jpg sources planned to one name, which makes a header plus
    // three rows.
    const Posted posted = run_check(dest, {record(tmp.file("lahde/same.jpg")), record(tmp.file("x/dup.jpg")),
                                           record(tmp.file("y/dup.jpg"))});
    ASSERT_TRUE(posted.result && posted.result->report_path);
    const std::vector<QStringList> csv = test::read_csv_file(*posted.result->report_path);
    ASSERT_EQ(csv.size(), 4u);
    // The header row lists REPORT_COLUMNS in their order.
    EXPECT_EQ(csv[0], QStringList(REPORT_COLUMNS.begin(), REPORT_COLUMNS.end()));
    // Row order as this test expects it: kind, source, target, media type, capture date, date
    // source, device, device source, "Kohderistiriita", two empty columns, then the detail.
    const QStringList first = {CONFLICT_IDENTICAL, native(tmp.file("lahde/same.jpg")),
                               native(dest + "/2024/06/same.jpg"), MEDIA_IMAGE, "2024-06-23 14:28:55",
                               DATE_SOURCE_EXIF, "Sony ILCE-6700", DEVICE_SOURCE_METADATA, "Kohderistiriita",
                               "", "", "Sama nimi ja sama SHA-256-tarkistussumma"};
    EXPECT_EQ(csv[1], first);
    // Rows 2 and 3 are the two dup.jpg sources. Their source column differs between them, so it is
    // not compared here.
    for (int row : {2, 3}) {
        EXPECT_EQ(csv[row][0], "Lähteen nimiristiriita");
        EXPECT_EQ(csv[row][2], native(dest + "/2024/06/dup.jpg"));
        EXPECT_EQ(csv[row][8], "Kohderistiriita");
        EXPECT_EQ(csv[row][11], "2 lähdetiedostoa olisi menossa samalla nimellä tähän kohteeseen");
    }
    QFile html(*posted.result->html_report_path);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains("Kohderistiriitojen raportti"));
    // The labels of the summary cards on the page.
    for (const char* card : {"Tarkistettu", "Ristiriitoja", "Olemassa olevia kohdekansioita"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(card))) << card;
}

TEST(ConflictCheck, ProgressEveryFifthRecordAndTheLast) {
    TempFolder tmp;
    const QString dest = tmp.file("kohde");
    std::vector<MediaRecord> records;
    // Files 0, 1 and 2 get identical targets, so the first five records already hold all three
    // conflicts.
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("lahde/%1.jpg").arg(i);
        write_file(tmp.file(name), "x");
        if (i < 3) write_file(dest + "/2024/06/" + QString("%1.jpg").arg(i), "x");
        records.push_back(record(tmp.file(name)));
    }
    const Posted posted = run_check(dest, records);
    // Progress is posted at each fifth record and at the last one: positions 5, 10 and 12.
    ASSERT_EQ(posted.progress.size(), 3u);
    EXPECT_EQ(posted.progress[0].position, 5);
    EXPECT_EQ(posted.progress[1].position, 10);
    EXPECT_EQ(posted.progress[2].position, 12);
    for (const ConflictProgress& p : posted.progress) {
        EXPECT_EQ(p.total, 12);
        // The three conflicts are all among records 0 to 2, so every progress event, the first at
        // position 5, shows 3.
        EXPECT_EQ(p.conflicts, 3);
    }
}

TEST(ConflictCheck, CancellingReportsWhatWasExamined) {
    TempFolder tmp;
    const QString dest = tmp.file("kohde");
    std::vector<MediaRecord> records;
    for (int i = 0; i < 20; ++i) {
        // Records 2, 4 and 9 are files named sama.jpg in folders of their own, all planned to one
        // target. Every other record has its own name.
        const QString folder = i == 2 || i == 4 || i == 9 ? QString("kaksi%1").arg(i) : QString("lahde");
        const QString name = i == 2 || i == 4 || i == 9 ? QString("sama.jpg") : QString("%1.jpg").arg(i);
        write_file(tmp.file(folder + "/" + name), "x");
        records.push_back(record(tmp.file(folder + "/" + name)));
    }
    const Posted posted = run_check(dest, records, "original",
                                    [](const ConflictProgress& p, std::atomic<bool>& cancel) {
                                        // The flag is set inside the callback at position 5, so
                                        // the check stops after five records. Records 2 and 4 were
                                        // examined and collide; record 9 was never reached.
                                        if (p.position == 5) cancel = true;
                                    });
    ASSERT_TRUE(posted.result);
    const ConflictResult& r = *posted.result;
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.scanned, 5);
    // The two examined records planned to one name collide; the third was
    // never reached.
    ASSERT_EQ(r.source_collisions.size(), 1u);
    EXPECT_EQ(r.source_collisions[0].second.size(), 2);
    EXPECT_EQ(r.items.size(), 2u);
    ASSERT_TRUE(r.report_path);
    // The header plus the two collision rows.
    EXPECT_EQ(test::read_csv_file(*r.report_path).size(), 3u);
}

TEST(ConflictCheck, AnEmptyListStillWritesEmptyReports) {
    TempFolder tmp;
    // With no records no progress is posted, but a result and a header-only report still come.
    const Posted posted = run_check(tmp.file("kohde"), {});
    ASSERT_TRUE(posted.result);
    EXPECT_EQ(posted.result->scanned, 0);
    EXPECT_TRUE(posted.progress.empty());
    ASSERT_TRUE(posted.result->report_path);
    EXPECT_EQ(test::read_csv_file(*posted.result->report_path).size(), 1u);
}

TEST(ConflictCheck, AReportThatCannotBeWrittenIsAnErrorWithoutResult) {
    TempFolder tmp;
    write_file(tmp.file("lahde/a.jpg"), "a");
    // A plain file occupies the destination path, so the report folder cannot be made below it.
    // The check must post one error and no result.
    write_file(tmp.file("kohde"), "a file where the destination should be");
    const Posted posted = run_check(tmp.file("kohde"), {record(tmp.file("lahde/a.jpg"))});
    EXPECT_FALSE(posted.result);
    ASSERT_EQ(posted.errors.size(), 1u);
    EXPECT_TRUE(posted.errors[0].startsWith("Kohderistiriitojen tarkistus epäonnistui: ")) << posted.errors[0].toStdString();
}

}  // namespace
}  // namespace arkistomo
