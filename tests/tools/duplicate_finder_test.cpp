// The exact duplicate search over files written by the test.

#include "tools/duplicate_finder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

#include "catalogue/formatting.h"
#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "transfer/run_reports.h"

namespace arkistomo {
namespace {

using test::TempFolder;
using test::write_file;

// Gathers what the worker posts through its callback: every progress event in order, the one final
// result, and the messages of any worker errors. A run that fails has errors but no result.
struct Posted {
    std::vector<DuplicateProgress> progress;
    std::shared_ptr<DuplicateResult> result;
    std::vector<QString> errors;
};

// Calls the worker and returns everything it posted by the time the call returns. Setting cancel
// from inside the callback lets a test stop the search once a progress event reports the chosen
// position.
Posted run_search(const std::vector<MediaRecord>& records, const QString& destination,
                  int cancel_at_position = 0) {
    Posted posted;
    // The flag is shared with the worker by reference, so a value set in the callback is seen by
    // the worker's own checks of it.
    std::atomic<bool> cancel{false};
    duplicate_worker(records, destination, cancel, [&](DuplicateEvent event) {
        if (auto* p = std::get_if<DuplicateProgress>(&event)) {
            posted.progress.push_back(*p);
            // Cancels only on an exact match of position, so a position the worker never reports
            // leaves the search running to its end.
            if (p->position == cancel_at_position) cancel = true;
        } else if (auto* done = std::get_if<DuplicateDone>(&event)) {
            // A second DuplicateDone fails the test, which holds the worker to finishing with a
            // single final event.
            EXPECT_FALSE(posted.result) << "one final event only";
            posted.result = done->result;
        } else {
            // Any event that is neither progress nor done is taken as a WorkerError. Its message
            // is kept so a test can check that a failed run posts no result.
            posted.errors.push_back(std::get<WorkerError>(event).message);
        }
    });
    return posted;
}

// A record as the scan made it: the size is the one seen at scan time.
MediaRecord scanned(const QString& path) {
    MediaRecord r;
    // The source is stored with native separators, the form in which the tests compare the groups'
    // paths.
    r.source = QDir::toNativeSeparators(path);
    r.media_type = MEDIA_IMAGE;
    // The size is taken now, so a file rewritten later keeps its old size in the record.
    r.size_bytes = QFileInfo(path).size();
    return r;
}

QString sha256(const QByteArray& bytes) {
    // The lower-case hex of the SHA-256 of the bytes, the form in which the result's digests are
    // compared.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Six files: three of 12 bytes with one content, two of 10 bytes with different contents, and one
// of 17 bytes alone in its size. Only the five that share a size count as scanned.
TEST(DuplicateFinder, OnlyFilesSharingASizeAreReadAndIdenticalOnesGrouped) {
    TempFolder tmp;
    write_file(tmp.file("a/IMG_1.JPG"), "same content");
    write_file(tmp.file("b/IMG_1.JPG"), "same content");
    write_file(tmp.file("unique.jpg"), "a size of its own");
    write_file(tmp.file("c/kopio.jpg"), "same content");
    write_file(tmp.file("other1.mov"), "0123456789");
    write_file(tmp.file("other2.mov"), "abcdefghij");  // same size, other content
    std::vector<MediaRecord> records;
    // The records interleave the sizes, yet the group lists its paths in record order: a, b, then
    // c.
    for (const char* name : {"a/IMG_1.JPG", "other1.mov", "unique.jpg", "b/IMG_1.JPG", "other2.mov", "c/kopio.jpg"})
        records.push_back(scanned(tmp.file(name)));
    // A unique size is never read: removing the file changes nothing.
    QFile::remove(tmp.file("unique.jpg"));

    const Posted posted = run_search(records, QString());
    ASSERT_TRUE(posted.result);
    const DuplicateResult& r = *posted.result;
    // Three files of 12 bytes plus two of 10. The removed unique file is neither scanned nor a
    // failure.
    EXPECT_EQ(r.scanned, 5);
    EXPECT_TRUE(r.failures.isEmpty());
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].digest, sha256("same content"));
    EXPECT_EQ(r.groups[0].size_bytes, 12);
    EXPECT_EQ(r.groups[0].paths, QStringList({native(tmp.file("a/IMG_1.JPG")), native(tmp.file("b/IMG_1.JPG")),
                                              native(tmp.file("c/kopio.jpg"))}));
    EXPECT_EQ(r.file_count(), 3);
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.report_path);  // no destination, no report
    ASSERT_FALSE(posted.progress.empty());
    // The last progress event covers all five scanned files, so position and total count only the
    // files that share a size.
    EXPECT_EQ(posted.progress.back().position, 5);
    EXPECT_EQ(posted.progress.back().total, 5);
    EXPECT_EQ(posted.progress.back().scanned, 5);
}

// Both files were 3 bytes when scanned, so both are counted. Then b is rewritten to 12 bytes, and
// because the current sizes differ no group forms.
TEST(DuplicateFinder, CurrentSizeDecidesWhenAFileChangedAfterTheScan) {
    TempFolder tmp;
    write_file(tmp.file("a.jpg"), "abc");
    write_file(tmp.file("b.jpg"), "abc");
    const std::vector<MediaRecord> records{scanned(tmp.file("a.jpg")), scanned(tmp.file("b.jpg"))};
    write_file(tmp.file("b.jpg"), "abc and more");
    const Posted posted = run_search(records, QString());
    ASSERT_TRUE(posted.result);
    EXPECT_EQ(posted.result->scanned, 2);
    EXPECT_TRUE(posted.result->groups.empty());
}

TEST(DuplicateFinder, GroupsKeepTheOrderOfTheirFirstFile) {
    TempFolder tmp;
    // Sizes 2 and 1, each with two pairs of twins, interleaved.
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"1.jpg", "xx"}, {"2.jpg", "y"}, {"3.jpg", "zz"}, {"4.jpg", "y"}, {"5.jpg", "zz"}, {"6.jpg", "xx"}};
    std::vector<MediaRecord> records;
    for (const auto& [name, bytes] : files) {
        write_file(tmp.file(name), bytes);
        records.push_back(scanned(tmp.file(name)));
    }
    const Posted posted = run_search(records, QString());
    ASSERT_TRUE(posted.result);
    // Three groups: xx and zz share size 2, while y has size 1.
    ASSERT_EQ(posted.result->groups.size(), 3u);
    // Size 2 was seen first; within it "xx" was hashed first.
    EXPECT_EQ(posted.result->groups[0].paths, QStringList({native(tmp.file("1.jpg")), native(tmp.file("6.jpg"))}));
    EXPECT_EQ(posted.result->groups[1].paths, QStringList({native(tmp.file("3.jpg")), native(tmp.file("5.jpg"))}));
    EXPECT_EQ(posted.result->groups[2].paths, QStringList({native(tmp.file("2.jpg")), native(tmp.file("4.jpg"))}));
    // Every digest is its own content's, also where a file differs from the
    // first file of its size.
    EXPECT_EQ(posted.result->groups[0].digest, sha256("xx"));
    EXPECT_EQ(posted.result->groups[1].digest, sha256("zz"));
    EXPECT_EQ(posted.result->groups[2].digest, sha256("y"));
}

TEST(DuplicateFinder, CopiesFarApartInALargeSizeGroupFormOneGroup) {
    // Twenty files of one size: only a few are read side by side at a
    // time, and copies of each content lie in every one of those runs.
    TempFolder tmp;
    std::vector<MediaRecord> records;
    // expected[k] lists, in record order, the files whose index leaves remainder k modulo 3, such
    // as files 0, 3, 6 and so on for k = 0.
    std::vector<QStringList> expected(3);
    for (int i = 0; i < 20; ++i) {
        // Names are zero-padded to two digits, 00.jpg to 19.jpg, so they sort in record order.
        const QString name = tmp.file(QString("%1.jpg").arg(i, 2, 10, QChar('0')));
        // Each content is "sisalto" followed by the digit i % 3, so all twenty files are 8 bytes
        // long and fall in one size group.
        write_file(name, QByteArray("sisalto") + QByteArray::number(i % 3));
        records.push_back(scanned(name));
        expected[i % 3] << native(name);
    }
    const Posted posted = run_search(records, QString());
    ASSERT_TRUE(posted.result);
    EXPECT_EQ(posted.result->scanned, 20);
    ASSERT_EQ(posted.result->groups.size(), 3u);
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(posted.result->groups[g].paths, expected[g]);
        EXPECT_EQ(posted.result->groups[g].digest,
                  sha256(QByteArray("sisalto") + QByteArray::number(g)));
    }
    std::vector<int> positions;
    for (const DuplicateProgress& p : posted.progress) positions.push_back(p.position);
    // Progress comes after every fifth file hashed, which gives 5, 10, 15 and 20 for twenty files.
    EXPECT_EQ(positions, (std::vector<int>{5, 10, 15, 20}));
}

// Longer than the first block by which files of one size are told apart.
const QByteArray LONG = QByteArray("0123456789abcdef").repeated(40000);  // 640 000 bytes

// Takes the bytes by value and XORs one byte with 0x55, so the copy differs from its input in
// exactly that byte.
QByteArray changed_at(QByteArray bytes, qsizetype at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

TEST(DuplicateFinder, FilesOfOneSizeAreComparedWholeWhereTheirStartsAgree) {
    // Thirteen files of one size, more than are read side by side at a
    // time: copies that part only after the first block, files that part
    // in it, a file gone since the scan, and twins in different runs.
    TempFolder tmp;
    const std::vector<QByteArray> contents = {
        LONG,                          // 0: twin of 11
        changed_at(LONG, 0),           // 1: alone from its first byte
        changed_at(LONG, 300000),      // 2: twin of 3, parts from 0 late
        changed_at(LONG, 300000),      // 3
        changed_at(LONG, LONG.size() - 1),  // 4: shares the start, alone
        changed_at(LONG, 1000),        // 5: alone within the first block
        LONG,                          // 6: gone after the scan
        changed_at(LONG, 2),           // 7
        changed_at(LONG, 3),           // 8
        changed_at(LONG, 4),           // 9
        changed_at(LONG, 4096),       // 10: the first byte after the first block
        LONG,                          // 11
        changed_at(LONG, 4096),       // 12: twin of 10
    };
    std::vector<MediaRecord> records;
    QStringList paths;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        paths << tmp.file(QString("%1.jpg").arg(i, 2, 10, QChar('0')));
        write_file(paths.back(), contents[i]);
        records.push_back(scanned(paths.back()));
    }
    // Removing file 6 after the scan makes it a failure. Because files 0 and 11 also hold LONG,
    // they still pair without it.
    QFile::remove(paths[6]);

    const Posted posted = run_search(records, QString());
    ASSERT_TRUE(posted.result);
    const DuplicateResult& r = *posted.result;
    // The removed file still counts as scanned, which gives 13 and not 12.
    EXPECT_EQ(r.scanned, 13);
    ASSERT_EQ(r.failures.size(), 1);
    // The failure starts with the bare file name, not the whole path, and the reason follows it.
    EXPECT_TRUE(r.failures[0].startsWith("06.jpg: Tiedostoa tai kansiota ei löydy")) << r.failures[0].toStdString();
    // Files 1, 4, 5, 7, 8 and 9 each differ from all the others. Only three pairs remain, ordered
    // by their first files: 0, 2 and 10.
    const std::vector<std::pair<QStringList, QByteArray>> expected = {
        {{native(paths[0]), native(paths[11])}, LONG},
        {{native(paths[2]), native(paths[3])}, changed_at(LONG, 300000)},
        {{native(paths[10]), native(paths[12])}, changed_at(LONG, 4096)},
    };
    ASSERT_EQ(r.groups.size(), expected.size());
    for (std::size_t g = 0; g < expected.size(); ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(r.groups[g].paths, expected[g].first);
        EXPECT_EQ(r.groups[g].digest, sha256(expected[g].second));
        EXPECT_EQ(r.groups[g].size_bytes, LONG.size());
    }
    std::vector<int> positions;
    for (const DuplicateProgress& p : posted.progress) positions.push_back(p.position);
    // Progress comes every five files and then once at the total: 5, 10, 13.
    EXPECT_EQ(positions, (std::vector<int>{5, 10, 13}));
}

// The bytes this process has read from files so far, or nothing where the
// system does not count them.
std::optional<qint64> bytes_read_by_process() {
    // Reads the rchar counter of /proc/self/io, the bytes this process has passed through read
    // calls. Where that file cannot be opened, the result is nullopt and the caller skips.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return std::nullopt;
    // mid(7) skips the seven characters of the "rchar: " label before the number.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: ")) return line.mid(7).toLongLong();
    return std::nullopt;
}

TEST(DuplicateFinder, FilesSetApartByTheirStartAreNotReadWhole) {
    TempFolder tmp;
    // 640 000 × 4 gives 2 560 000 bytes for each file.
    const QByteArray big = LONG.repeated(4);  // 2.5 MB
    std::vector<MediaRecord> records;
    for (int i = 0; i < 6; ++i) {
        const QString path = tmp.file(QString("%1.jpg").arg(i));
        // File i differs from the base at byte i, for i from 0 to 5. Each change lies inside the
        // first block, so every start differs from every other.
        write_file(path, changed_at(big, i));
        records.push_back(scanned(path));
    }
    const std::optional<qint64> before = bytes_read_by_process();
    if (!before) GTEST_SKIP() << "the system does not count the bytes a process reads";
    const Posted posted = run_search(records, QString());
    // The difference counts every read the process made during the search, so the bound holds only
    // if no file was read whole: one whole file alone reaches big.size().
    const qint64 read = *bytes_read_by_process() - *before;
    ASSERT_TRUE(posted.result);
    EXPECT_EQ(posted.result->scanned, 6);
    EXPECT_TRUE(posted.result->groups.empty());
    EXPECT_TRUE(posted.result->failures.isEmpty());
    // Six first blocks, not six whole files (15 MB).
    EXPECT_LT(read, big.size()) << read;
}

TEST(DuplicateFinder, AnUnreadableFileIsAFailureAndTheSearchGoesOn) {
    TempFolder tmp;
    write_file(tmp.file("poistettu.jpg"), "same");
    write_file(tmp.file("a.jpg"), "same");
    write_file(tmp.file("b.jpg"), "same");
    const std::vector<MediaRecord> records{scanned(tmp.file("poistettu.jpg")), scanned(tmp.file("a.jpg")),
                                           scanned(tmp.file("b.jpg"))};
    // The first record's file is removed after the scan, so it is counted but cannot be read.
    QFile::remove(tmp.file("poistettu.jpg"));
    const QString destination = tmp.file("kohde");
    const Posted posted = run_search(records, destination);
    ASSERT_TRUE(posted.result);
    const DuplicateResult& r = *posted.result;
    EXPECT_EQ(r.scanned, 3);
    // The reason is the fixed text followed, in parentheses, by the system's own ENOENT message,
    // decoded from the local 8-bit encoding in which std::strerror gives it.
    const QString reason = QString::fromUtf8("Tiedostoa tai kansiota ei löydy (") +
                           QString::fromLocal8Bit(std::strerror(ENOENT)) + ")";
    EXPECT_EQ(r.failures, QStringList{"poistettu.jpg: " + reason});
    // failures holds the bare file name and failures_with_paths holds the full path, each followed
    // by the same reason.
    EXPECT_EQ(r.failures_with_paths, QStringList{tmp.file("poistettu.jpg") + ": " + reason})
        << "scripts get the whole path, as the groups have it";
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].paths.size(), 2);
    EXPECT_EQ(r.groups[0].digest, sha256("same"));  // without the unreadable first file

    ASSERT_TRUE(r.report_path);
    // The report lands in REPORTS_FOLDER under the destination, and its name begins with the
    // prefix checked here.
    EXPECT_TRUE(QFileInfo(*r.report_path).fileName().startsWith("kaksoiskappaleet_"));
    EXPECT_EQ(QFileInfo(*r.report_path).absolutePath(), QDir(destination).filePath(REPORTS_FOLDER));
    // No file exists whose name is the report path with its last four characters replaced by
    // .html, so only the CSV is written.
    EXPECT_FALSE(QFileInfo::exists(r.report_path->chopped(4) + ".html"));  // no HTML report
    const std::vector<QStringList> csv = test::read_csv_file(*r.report_path);
    // A header row, two rows for the group's files and one row for the failure.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0], QStringList(REPORT_COLUMNS.begin(), REPORT_COLUMNS.end()));
    // The last column of a group row carries the formatted size and the full digest.
    const QString detail = "Koko " + format_bytes(4) + ", SHA-256 " + sha256("same");
    EXPECT_EQ(csv[1], QStringList({"Kaksoiskappaleryhmä 1", native(tmp.file("a.jpg")), "", ".jpg", "", "SHA-256", "",
                                   "", "Täysin identtinen tiedosto", "", "", detail}));
    EXPECT_EQ(csv[2][1], native(tmp.file("b.jpg")));
    // The failure row repeats the path, suffix and method columns. Its last column gives the
    // reason in place of the size and digest.
    EXPECT_EQ(csv[3], QStringList({"Virhe", native(tmp.file("poistettu.jpg")), "", ".jpg", "", "SHA-256", "", "", "",
                                   "", "", reason}));
}

TEST(DuplicateFinder, EveryFileOfEveryGroupIsAReportRowNumberedByGroup) {
    TempFolder tmp;
    std::vector<MediaRecord> records;
    for (const char* name : {"a1.JPG", "b1.jpg", "a2.JPG", "b2.jpg", "a3.JPG"}) {
        // QByteArray(name, 1) takes the first letter, so the a-files hold "aaaaa" and the b-files
        // "bbbbb": two groups, of three and two files of 5 bytes.
        write_file(tmp.file(name), QByteArray(name, 1).repeated(5));
        records.push_back(scanned(tmp.file(name)));
    }
    const Posted posted = run_search(records, tmp.file("kohde"));
    ASSERT_TRUE(posted.result && posted.result->report_path);
    const std::vector<QStringList> csv = test::read_csv_file(*posted.result->report_path);
    ASSERT_EQ(csv.size(), 6u);
    // Rows follow group order, not record order: a1, a2 and a3 under group 1, then b1 and b2 under
    // group 2.
    const QStringList expected_actions = {"Kaksoiskappaleryhmä 1", "Kaksoiskappaleryhmä 1", "Kaksoiskappaleryhmä 1",
                                          "Kaksoiskappaleryhmä 2", "Kaksoiskappaleryhmä 2"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(csv[i + 1][0], expected_actions[i]);
        // The suffix is lower case even for the .JPG files.
        EXPECT_EQ(csv[i + 1][3], ".jpg");  // the suffix in lower case
    }
}

TEST(DuplicateFinder, ABlankDestinationWritesNothing) {
    TempFolder tmp;
    write_file(tmp.file("lahde/a.jpg"), "same");
    write_file(tmp.file("lahde/b.jpg"), "same");
    // A destination made only of spaces counts as none.
    const Posted posted = run_search({scanned(tmp.file("lahde/a.jpg")), scanned(tmp.file("lahde/b.jpg"))}, "   ");
    ASSERT_TRUE(posted.result);
    EXPECT_EQ(posted.result->groups.size(), 1u);
    EXPECT_FALSE(posted.result->report_path);
    // Only the source folder exists afterwards, so no report folder was made.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"lahde"});
}

TEST(DuplicateFinder, CancellingReportsTheGroupsHashedSoFar) {
    TempFolder tmp;
    std::vector<MediaRecord> records;
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("%1.jpg").arg(i);
        // Every file holds 4 bytes, so all thirteen share one size group: 0–1 hold "pair", 2–10
        // hold "rest", and 11 and 12 hold "late".
        write_file(tmp.file(name), i < 2 ? "pair" : (i == 11 ? "late" : "rest"));
        records.push_back(scanned(tmp.file(name)));
    }
    write_file(tmp.file("12.jpg"), "late");
    records.push_back(scanned(tmp.file("12.jpg")));
    // Cancelling at position 5 stops the search after five files have been hashed, files 0 to 4.
    const Posted posted = run_search(records, tmp.file("kohde"), 5);
    ASSERT_TRUE(posted.result);
    const DuplicateResult& r = *posted.result;
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.scanned, 5);
    ASSERT_EQ(r.groups.size(), 2u);  // "pair" and the three "rest" files hashed so far
    EXPECT_EQ(r.groups[0].paths.size(), 2);
    EXPECT_EQ(r.groups[1].paths.size(), 3);
    ASSERT_TRUE(r.report_path);
    // The header plus the five rows of the two groups. The late pair is never reached and is not
    // reported.
    EXPECT_EQ(test::read_csv_file(*r.report_path).size(), 6u);
}

TEST(DuplicateFinder, AReportThatCannotBeWrittenIsAnErrorWithoutResult) {
    TempFolder tmp;
    write_file(tmp.file("a.jpg"), "same");
    write_file(tmp.file("b.jpg"), "same");
    // A plain file in the destination's place keeps the report folder from being made.
    write_file(tmp.file("kohde"), "a file where the destination should be");
    const Posted posted = run_search({scanned(tmp.file("a.jpg")), scanned(tmp.file("b.jpg"))}, tmp.file("kohde"));
    // A report that cannot be written replaces the result with one worker error, and no
    // DuplicateDone is posted.
    EXPECT_FALSE(posted.result);
    ASSERT_EQ(posted.errors.size(), 1u);
    EXPECT_TRUE(posted.errors[0].startsWith("Kaksoiskappaleiden tarkistus epäonnistui: ")) << posted.errors[0].toStdString();
}

}  // namespace
}  // namespace arkistomo
