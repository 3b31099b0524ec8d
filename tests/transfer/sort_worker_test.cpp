#include "planning/file_hash.h"
#include "platform/destination_checks.h"
#include "settings/settings_file.h"
#include "storage/atomic_json.h"
#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/move_manifest.h"
#include "transfer/record_json.h"
#include "transfer/resume_plan.h"
#include "transfer/run_history.h"
#include "transfer/run_journal.h"
#include "transfer/run_lock.h"
#include "transfer/run_state.h"
#include "transfer/sort_worker.h"
#include "transfer/undo_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <thread>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <system_error>

namespace arkistomo {
namespace {

using test::write_file;

// A transfer that fails on chosen files, the way a full disk or a locked
// original does, and otherwise uses the real file system.
struct FaultyTransfer : FileTransfer {
    QStringList fail_copy_of;    // source file names
    QStringList fail_remove_of;  // source file names
    std::function<void(const QString&)> on_copy;
    std::function<void(const QString&)> after_copy;  // the copy is in place, not yet verified
    void copy_file(const QString& s, const QString& t, const QString& tmp, bool durable) override {
        if (on_copy) on_copy(QFileInfo(s).fileName());
        if (fail_copy_of.contains(QFileInfo(s).fileName())) throw std::system_error(ENOSPC, std::system_category());
        real_file_transfer().copy_file(s, t, tmp, durable);
        if (after_copy) after_copy(QFileInfo(s).fileName());
    }

    void remove_file(const QString& p) override {
        if (fail_remove_of.contains(QFileInfo(p).fileName())) throw std::system_error(EACCES, std::system_category());
        real_file_transfer().remove_file(p);
    }
    void move_file(const QString& f, const QString& t, const QString& tmp) override {
        real_file_transfer().move_file(f, t, tmp);
    }
    // Folders report another volume, the way a source on another disk would.
    bool other_volume = false;
    QStringList renamed;  // target file names
    sys::FileIdentity identity(const QString& p) override {
        sys::FileIdentity id = real_file_transfer().identity(p);
        if (other_volume && QFileInfo(p).isDir()) ++id.volume;
        return id;
    }
    QStringList fail_rename_of;  // source file names: a read-only card or folder
    bool rename_within_volume(const QString& f, const QString& t) override {
        if (fail_rename_of.contains(QFileInfo(f).fileName())) throw std::system_error(EROFS, std::generic_category());
        renamed << QFileInfo(t).fileName();
        return real_file_transfer().rename_within_volume(f, t);
    }
};

struct RunLog {
    std::vector<SortProgress> progress;
    std::shared_ptr<SortResult> result;
    QString error;
    QString refused;
    std::function<void(const SortProgress&)> on_progress;
    void operator()(SortEvent e) {
        if (auto* p = std::get_if<SortProgress>(&e)) {
            progress.push_back(*p);
            if (on_progress) on_progress(*p);
        } else if (auto* d = std::get_if<SortDone>(&e)) {
            result = d->result;
        } else if (auto* r = std::get_if<RunRefused>(&e)) {
            refused = r->message;
        } else {
            error = std::get<WorkerError>(e).message;
        }
    }
};

class SortRunTest : public ::testing::Test {
protected:
    test::TempFolder tmp;
    QString source_dir = tmp.file("lahde");
    QString destination = tmp.file("kohde");
    std::atomic<bool> cancel{false};

    /// A case of a table gets its own source and destination in `folder`.
    void use_folders_in(const test::TempFolder& folder) {
        source_dir = folder.file("lahde");
        destination = folder.file("kohde");
    }
    FaultyTransfer faulty;

    MediaRecord record(const QString& name, const QByteArray& content, const QString& target = "2024/06") {
        const QString path = QDir(source_dir).filePath(name);
        write_file(path, content);
        MediaRecord r{QDir::toNativeSeparators(path), MEDIA_IMAGE, LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55),
                      DATE_SOURCE_EXIF, QDir::toNativeSeparators(target)};
        r.size_bytes = content.size();
        return r;
    }
    SortRequest request(std::vector<MediaRecord> records, const QString& mode = "copy") {
        SortRequest r;
        r.destination = destination;
        r.mode = mode;
        r.records = std::move(records);
        r.run_source = source_dir;
        return r;
    }
    RunLog run(const SortRequest& r, RunLog log = {}) {
        SortEnvironment env;
        env.files = &faulty;
        sort_worker(r, cancel, std::ref(log), env);
        return log;
    }
    QString target(const QString& relative) const { return QDir(destination).filePath(relative); }
    static QByteArray read(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static QStringList csv_lines(const QString& path) {
        return QString::fromUtf8(read(path)).split("\r\n", Qt::SkipEmptyParts);
    }
};

// What a killed run leaves when it had written the first records down: its
// state with every record and its journal.
struct KilledRun {
    nlohmann::ordered_json state;
    QString journal;
};

KilledRun killed_run(const QString& destination, const std::vector<MediaRecord>& records, const QString& mode) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const MediaRecord& r : records) list.push_back(record_to_data(r));
    KilledRun killed{{{"status", "running"},
                      {"mode", mode.toStdString()},
                      {"policies", {{"only_new", false}}},
                      {"records", list},
                      {"next_index", 0}},
                     journal_path(destination, RUN_JOURNAL_FILE_NAME)};
    atomic_json_write(run_state_path(destination), killed.state);
    return killed;
}

JournalEntry copied_entry(std::int64_t index) {
    JournalEntry e;
    e.index = index;
    e.outcome = JournalOutcome::copied;
    e.action = "Kopioitu";
    return e;
}

TEST_F(SortRunTest, CopyKeepsContentTimesAndPermissionsAndLeavesReports) {
    MediaRecord a = record("a.jpg", "AAAA");
    QFile::setPermissions(a.source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QFile f(a.source);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9, 500)), QFileDevice::FileModificationTime);
    f.close();
    MediaRecord undated = record("x.jpg", "X", "");
    undated.capture_date.reset();
    SortRequest r = request({a});
    r.skip_list = {undated};
    RunLog log = run(r);
    ASSERT_TRUE(log.result) << log.error.toStdString();
    const QString copy = target("2024/06/a.jpg");
    EXPECT_EQ(read(copy), "AAAA");
    EXPECT_EQ(QFileInfo(copy).lastModified(), QFileInfo(a.source).lastModified());
    EXPECT_EQ(QFileInfo(copy).permissions() & 0x7777, QFileInfo(a.source).permissions() & 0x7777);
    EXPECT_EQ(log.result->copied, 1);
    EXPECT_EQ(log.result->verified, 1);
    EXPECT_EQ(log.result->missing_date_skipped, 1);
    EXPECT_FALSE(log.result->manifest_path);
    EXPECT_FALSE(QFileInfo::exists(run_state_path(destination)));
    const QStringList lines = csv_lines(*log.result->report_path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("Ohitettu,")));
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(",\"Käyttäjän valinta: ohita, kun kuvausajankohta puuttuu\"")));
    EXPECT_TRUE(lines[2].startsWith("Kopioitu,"));
    EXPECT_TRUE(QFileInfo::exists(*log.result->html_report_path));
    ASSERT_EQ(log.progress.size(), 2u);  // once after the skip list, once per record
    EXPECT_EQ(log.progress[0].handled, 1);
    EXPECT_EQ(log.progress[1].handled, 2);
    EXPECT_EQ(log.progress[1].total, 2);
}

TEST_F(SortRunTest, NeverOverwritesAndLeavesNoHalfCopyWhenTheDiskIsFull) {
    write_file(target("2024/06/a.jpg"), "OTHER");
    MediaRecord a = record("a.jpg", "AAAA");
    MediaRecord full = record("full.jpg", "FULL");
    MediaRecord b = record("b.jpg", "BBBB");
    SortRequest r = request({a, full, b});
    r.policies.duplicate_policy = "rename";
    faulty.fail_copy_of = {"full.jpg"};
    RunLog log = run(r);
    ASSERT_TRUE(log.result);
    EXPECT_EQ(read(target("2024/06/a.jpg")), "OTHER");
    EXPECT_EQ(read(target("2024/06/a (1).jpg")), "AAAA");
    EXPECT_EQ(read(target("2024/06/b.jpg")), "BBBB");
    EXPECT_EQ(log.result->copied, 2);
    ASSERT_EQ(log.result->failures.size(), 1);
    EXPECT_TRUE(log.result->failures[0].startsWith("full.jpg: "));
    QStringList leftovers = QDir(target("2024/06")).entryList(QDir::Files | QDir::Hidden);
    leftovers.sort();
    EXPECT_EQ(leftovers, (QStringList{"a (1).jpg", "a.jpg", "b.jpg"}));
}

TEST_F(SortRunTest, AFileThatCannotBeHandledEndsOnlyItsOwnRecord) {
    MediaRecord vanished = record("vanished.jpg", "V");
    QFile::remove(vanished.source);
    write_file(target("tiedosto"), "a file where a folder should be");
    MediaRecord no_folder = record("nofolder.jpg", "N", "tiedosto/2024");
    MediaRecord fine = record("fine.jpg", "F");
    RunLog log = run(request({vanished, no_folder, fine}, "move"));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(log.result->moved, 1);
    ASSERT_EQ(log.result->failures.size(), 2);
    EXPECT_TRUE(log.result->failures[0].startsWith("vanished.jpg: "));
    // The reason is the user's own language, with the system's words after it.
    EXPECT_TRUE(log.result->failures[0].contains(QString::fromUtf8("Tiedostoa tai kansiota ei löydy (")))
        << log.result->failures[0].toStdString();
    EXPECT_TRUE(log.result->failures[1].startsWith("nofolder.jpg: "));
    const QStringList lines = csv_lines(*log.result->report_path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("Tiedostoa tai kansiota ei löydy ("))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Virhe,") && lines[2].startsWith("Virhe,") && lines[3].startsWith("Siirretty,"));
    EXPECT_TRUE(QFileInfo::exists(no_folder.source));
}

TEST_F(SortRunTest, MoveDeletesOriginalsOnlyAfterVerifiedCopyAndWritesManifest) {
    MediaRecord a = record("a.jpg", "AAAA");
    MediaRecord locked = record("locked.jpg", "LLLL");
    faulty.other_volume = true;  // within one volume a move deletes nothing
    faulty.fail_remove_of = {"locked.jpg"};
    RunLog log = run(request({a, locked}, "move"));
    ASSERT_TRUE(log.result);
    EXPECT_FALSE(QFileInfo::exists(a.source));
    EXPECT_TRUE(QFileInfo::exists(locked.source));
    EXPECT_EQ(log.result->moved, 1);
    EXPECT_EQ(log.result->verified, 2);
    ASSERT_EQ(log.result->failures.size(), 1);
    EXPECT_TRUE(log.result->failures[0].startsWith(QString::fromUtf8("locked.jpg: alkuperäisen poisto epäonnistui (")));
    ASSERT_TRUE(log.result->manifest_path);
    auto manifest = read_move_manifest(*log.result->manifest_path);
    ASSERT_EQ(manifest["entries"].size(), 1u);
    const auto& entry = manifest["entries"][0];
    EXPECT_EQ(entry["source"], QDir::toNativeSeparators(a.source).toStdString());
    EXPECT_EQ(entry["target_size"], 4);
    EXPECT_EQ(entry["target_sha256"], sha256_file(target("2024/06/a.jpg")).toStdString());
    EXPECT_EQ(entry["undone"], false);
}

// A program writing into an original while the move runs (a photo manager,
// a sync client) must not lose its edit: originals wait for their group, so
// an edit can land after the copy was verified.
TEST_F(SortRunTest, MoveKeepsAnOriginalEditedAfterItsCopyWasVerified) {
    struct Edit {
        const char* what;
        std::function<void(const QString&)> apply;
    };
    const std::vector<Edit> edits = {
        {"appended", [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("EDIT");
         }},
        {"same size, new time", [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("EEEE");
             f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        test::TempFolder local;
        use_folders_in(local);
        MediaRecord a = record("a.jpg", "AAAA");
        MediaRecord edited = record("edited.jpg", "DDDD");
        SortRequest r = request({a, edited}, "move");
        faulty.other_volume = true;  // a copy-based move: only it deletes originals
        SortEnvironment env;
        env.files = &faulty;
        env.before_delete = [&](const QString& original) {
            if (QFileInfo(original).fileName() == "edited.jpg") edit.apply(original);
        };
        RunLog log;
        sort_worker(r, cancel, std::ref(log), env);
        ASSERT_TRUE(log.result) << log.error.toStdString();
        const QByteArray after_edit = read(edited.source);
        EXPECT_NE(after_edit, "DDDD");
        EXPECT_TRUE(QFileInfo::exists(edited.source)) << "the edit is lost";
        EXPECT_FALSE(QFileInfo::exists(a.source));
        EXPECT_EQ(log.result->moved, 1);
        EXPECT_EQ(log.result->verified, 2);
        ASSERT_EQ(log.result->failures.size(), 1);
        EXPECT_EQ(log.result->failures[0],
                  QString::fromUtf8("edited.jpg: alkuperäisen poisto epäonnistui (alkuperäinen on muuttunut "
                                    "varmennuksen jälkeen)"));
        const QStringList lines = csv_lines(*log.result->report_path);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[2].startsWith("Virhe,") &&
                    lines[2].contains(QString::fromUtf8("Varmennettu kopio onnistui, mutta alkuperäistä ei poistettu")));
        ASSERT_TRUE(log.result->manifest_path);
        EXPECT_EQ(read_move_manifest(*log.result->manifest_path)["entries"].size(), 1u);
    }
}

// SHA-256 verification reads a large source and its copy side by side; an
// edit that lands after the copy and before the check must still fail the
// check, and a move must keep that original. The large file (beyond the
// side-by-side size) and a small one both.
TEST_F(SortRunTest, Sha256VerificationFailsACopyWhoseSourceWasEditedAfterIt) {
    for (const auto& [mode, size] : {std::pair{"copy", 4}, {"move", 4}, {"copy", 9 << 20}, {"move", 9 << 20}}) {
        SCOPED_TRACE(std::string(mode) + ", " + std::to_string(size) + " bytes");
        test::TempFolder local;
        use_folders_in(local);
        MediaRecord a = record("a.jpg", "AAAA");
        MediaRecord edited = record("edited.jpg", QByteArray(size, 'D'));
        SortRequest r = request({a, edited}, mode);
        r.policies.verify_policy = "sha256";
        faulty.other_volume = true;  // a move copies
        faulty.after_copy = [&](const QString& name) {
            if (name != "edited.jpg") return;
            QFile f(edited.source);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write("EEEE");
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
        };
        const RunLog log = run(r);
        ASSERT_TRUE(log.result) << log.error.toStdString();
        EXPECT_EQ(log.result->verified, 1);
        EXPECT_EQ(log.result->verification_failed, 1);
        EXPECT_TRUE(read(edited.source).startsWith("EEEE")) << "the edit is kept";
        EXPECT_EQ(read(target("2024/06/a.jpg")), "AAAA");
        if (QString(mode) == "move") {
            EXPECT_FALSE(QFileInfo::exists(a.source));
            ASSERT_TRUE(log.result->manifest_path);
            const auto entries = read_move_manifest(*log.result->manifest_path)["entries"];
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0]["target_sha256"], sha256_file(target("2024/06/a.jpg")).toStdString());
        }
    }
}

// A move within one volume renames the file itself into place: there is no
// original left to check again or delete, so the check before a delete
// neither runs nor keeps anything.
TEST_F(SortRunTest, AMoveByRenameLeavesNoOriginalToCheckBeforeADelete) {
    MediaRecord a = record("a.jpg", "AAAA");
    MediaRecord b = record("b.jpg", "BBBB");
    int checks = 0;
    SortEnvironment env;
    env.files = &faulty;
    env.before_delete = [&](const QString&) { ++checks; };
    RunLog log;
    sort_worker(request({a, b}, "move"), cancel, std::ref(log), env);
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(faulty.renamed, (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(log.result->moved, 2);
    EXPECT_TRUE(log.result->failures.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(a.source) || QFileInfo::exists(b.source));
    ASSERT_TRUE(log.result->manifest_path);
    EXPECT_EQ(read_move_manifest(*log.result->manifest_path)["entries"].size(), 2u);
}

// Within one volume a move renames: the file in the target is the very
// file that was in the source, nothing is copied and no space is needed,
// and the reports, the manifest and the undo are those of any move.
TEST_F(SortRunTest, MoveWithinOneVolumeRenamesAndUndoRenamesBack) {
    for (const QString verify : {"size_mtime", "sha256"}) {
        SCOPED_TRACE(verify.toStdString());
        test::TempFolder run_folder;
        use_folders_in(run_folder);
        faulty.renamed.clear();
        write_file(target("2024/06/a.jpg"), "OTHER");
        MediaRecord a = record("a.jpg", "AAAA");
        MediaRecord b = record("b.jpg", "BBBBBB");
        const sys::FileIdentity a_before = real_file_transfer().identity(a.source);
        const sys::FileIdentity b_before = real_file_transfer().identity(b.source);
        SortRequest r = request({a, b}, "move");
        r.policies.duplicate_policy = "rename";
        r.policies.verify_policy = verify;
        RunLog log = run(r);
        ASSERT_TRUE(log.result) << log.error.toStdString();
        EXPECT_EQ(faulty.renamed, (QStringList{"a (1).jpg", "b.jpg"}));
        EXPECT_EQ(log.result->moved, 2);
        EXPECT_EQ(log.result->verified, 2);
        EXPECT_TRUE(log.result->failures.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(a.source) || QFileInfo::exists(b.source));
        EXPECT_EQ(read(target("2024/06/a.jpg")), "OTHER");
        EXPECT_EQ(real_file_transfer().identity(target("2024/06/a (1).jpg")), a_before);
        EXPECT_EQ(real_file_transfer().identity(target("2024/06/b.jpg")), b_before);

        const std::vector<QStringList> rows = test::read_csv_file(*log.result->report_path);
        ASSERT_EQ(rows.size(), 3u);
        for (const QStringList& row : {rows[1], rows[2]}) {
            EXPECT_EQ(row[0], "Siirretty");
            EXPECT_EQ(row[10], verify == "sha256" ? "SHA-256 täsmää" : "Tiedostokoko ja muokkausaika täsmäävät");
            EXPECT_EQ(row[11], "");
        }
        ASSERT_TRUE(log.result->manifest_path);
        auto manifest = read_move_manifest(*log.result->manifest_path);
        ASSERT_EQ(manifest["entries"].size(), 2u);
        EXPECT_EQ(manifest["entries"][0]["target"], QDir::toNativeSeparators(target("2024/06/a (1).jpg")).toStdString());
        EXPECT_EQ(manifest["entries"][0]["target_size"], 4);
        EXPECT_EQ(manifest["entries"][0]["target_sha256"], sha256_file(target("2024/06/a (1).jpg")).toStdString());
        EXPECT_EQ(manifest["entries"][1]["target_size"], 6);

        undo_worker(destination, *log.result->manifest_path, manifest, pending_manifest_entries(manifest), cancel,
                    [](UndoEvent) {});
        EXPECT_EQ(real_file_transfer().identity(a.source), a_before);
        EXPECT_EQ(real_file_transfer().identity(b.source), b_before);
        EXPECT_EQ(read(target("2024/06/a.jpg")), "OTHER");
        EXPECT_FALSE(QFileInfo::exists(target("2024/06/a (1).jpg")));
    }
}

// A source on another volume than its target folder cannot be renamed
// there: the move copies, verifies and deletes as it always has.
TEST_F(SortRunTest, MoveAcrossVolumesStillCopiesVerifiesAndDeletes) {
    MediaRecord a = record("a.jpg", "AAAA");
    const sys::FileIdentity before = real_file_transfer().identity(a.source);
    int copies = 0;
    faulty.on_copy = [&](const QString&) { ++copies; };
    faulty.other_volume = true;
    RunLog log = run(request({a}, "move"));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(faulty.renamed.isEmpty());
    EXPECT_EQ(log.result->moved, 1);
    EXPECT_FALSE(QFileInfo::exists(a.source));
    const sys::FileIdentity copy = real_file_transfer().identity(target("2024/06/a.jpg"));
    EXPECT_NE(copy.file_id, before.file_id);
    EXPECT_EQ(copy.stat, before.stat);
    ASSERT_TRUE(log.result->manifest_path);
    auto manifest = read_move_manifest(*log.result->manifest_path);
    ASSERT_EQ(manifest["entries"].size(), 1u);
    EXPECT_EQ(manifest["entries"][0]["target_sha256"], sha256_file(target("2024/06/a.jpg")).toStdString());
}

// A move the system refuses to rename (a card mounted read-only) copies as
// moves always did: the copy is verified and the original, which cannot
// be deleted either, stays and is reported. A link is copied too: renaming
// it would move the link and leave the photo where it was.
TEST_F(SortRunTest, AMoveThatCannotRenameOrIsALinkCopiesAsBefore) {
    MediaRecord locked = record("locked.jpg", "LLLL");
    faulty.fail_rename_of = {"locked.jpg"};
    faulty.fail_remove_of = {"locked.jpg"};
    write_file(tmp.file("muualla/kuva.jpg"), "KKKK");
    MediaRecord link = record("link.jpg", "");
    QFile::remove(link.source);
    ASSERT_TRUE(QFile::link(tmp.file("muualla/kuva.jpg"), link.source));
    link.size_bytes = 4;
    RunLog log = run(request({locked, link}, "move"));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_TRUE(faulty.renamed.isEmpty());
    EXPECT_EQ(log.result->verified, 2);
    EXPECT_EQ(log.result->moved, 1);
    ASSERT_EQ(log.result->failures.size(), 1);
    EXPECT_TRUE(log.result->failures[0].startsWith("locked.jpg: alkuperäisen poisto epäonnistui ("));
    EXPECT_EQ(read(locked.source), "LLLL");
    EXPECT_EQ(read(target("2024/06/locked.jpg")), "LLLL");
    EXPECT_FALSE(QFileInfo(target("2024/06/link.jpg")).isSymLink());
    EXPECT_EQ(read(target("2024/06/link.jpg")), "KKKK");
    EXPECT_EQ(read(tmp.file("muualla/kuva.jpg")), "KKKK");
}

// The file changed between being looked at and being renamed (someone was
// still writing it): it is not reported as moved, and goes back under its
// own name.
TEST_F(SortRunTest, ARenamedFileThatChangedMeanwhileGoesBackAndFails) {
    struct ChangingTransfer : FaultyTransfer {
        bool rename_within_volume(const QString& f, const QString& t) override {
            const bool renamed = FaultyTransfer::rename_within_volume(f, t);
            if (t.endsWith("a.jpg")) write_file(t, "AAAA but longer");
            return renamed;
        }
    } changing;
    MediaRecord a = record("a.jpg", "AAAA");
    RunLog log;
    SortEnvironment env;
    env.files = &changing;
    sort_worker(request({a}, "move"), cancel, std::ref(log), env);
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(log.result->moved, 0);
    EXPECT_EQ(log.result->verification_failed, 1);
    EXPECT_FALSE(log.result->manifest_path);
    EXPECT_EQ(read(a.source), "AAAA but longer");
    EXPECT_FALSE(QFileInfo::exists(target("2024/06/a.jpg")));
    ASSERT_EQ(log.result->failures.size(), 1);
    EXPECT_EQ(log.result->failures[0], "a.jpg: varmennus epäonnistui (Tiedostokoko poikkeaa kopion jälkeen)");
}

TEST_F(SortRunTest, MoveRunWhereEverythingFailsWritesNoManifest) {
    MediaRecord a = record("a.jpg", "AAAA");
    faulty.other_volume = true;
    faulty.fail_remove_of = {"a.jpg"};
    RunLog log = run(request({a}, "move"));
    ASSERT_TRUE(log.result);
    EXPECT_FALSE(log.result->manifest_path);
    EXPECT_FALSE(find_latest_move_manifest(destination));
}

TEST_F(SortRunTest, CancelBeforeFirstRecordKeepsAResumableState) {
    MediaRecord a = record("a.jpg", "AAAA");
    MediaRecord skipped = record("s.jpg", "S", "");
    skipped.excluded_from_run = true;
    SortRequest r = request({a}, "move");
    r.skip_list = {skipped};
    cancel = true;
    RunLog log = run(r);
    ASSERT_TRUE(log.result);
    EXPECT_TRUE(log.result->cancelled);
    EXPECT_FALSE(log.result->manifest_path);
    const QStringList lines = csv_lines(*log.result->report_path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("Käyttäjän valinta: ohita tässä ajossa")));
    auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["status"], "cancelled");
    EXPECT_EQ((*state)["next_index"], 0);
    EXPECT_TRUE(state->contains("cancelled_at"));
    EXPECT_EQ((*state)["records"].size(), 1u);
    EXPECT_EQ((*state)["policies"].dump(),
              R"({"duplicate_policy":"sha256","only_new":false,"rename_policy":"original","verify_policy":"size_mtime"})");
}

TEST_F(SortRunTest, StateIsRunningDuringTheRunAndGoneAfterIt) {
    std::vector<MediaRecord> records;
    for (int i = 0; i < 5; ++i) records.push_back(record(QString("f%1.jpg").arg(i), QByteArray::number(i)));
    RunLog log;
    std::vector<std::string> statuses;
    log.on_progress = [&](const SortProgress&) {
        QFile f(run_state_path(destination));
        if (f.open(QIODevice::ReadOnly)) statuses.push_back(nlohmann::json::parse(f.readAll().toStdString())["status"]);
    };
    log = run(request(records), log);
    ASSERT_TRUE(log.result);
    EXPECT_EQ(statuses, std::vector<std::string>(5, "running"));
    EXPECT_FALSE(QFileInfo::exists(run_state_path(destination)));
}

TEST_F(SortRunTest, OnlyNewSeesTheCopyJustMadeInTheSameFolder) {
    MediaRecord a = record("a.jpg", "SAME");
    MediaRecord b = record("b.jpg", "SAME");
    SortRequest r = request({a, b});
    r.policies.only_new = true;
    RunLog log = run(r);
    ASSERT_TRUE(log.result);
    EXPECT_EQ(log.result->copied, 1);
    EXPECT_EQ(log.result->only_new_skipped, 1);
    EXPECT_FALSE(QFileInfo::exists(target("2024/06/b.jpg")));
}

// What happens to each file beside same-size files in its target folder,
// with only-new on and off under the "sha256" same-name policy, in both
// modes and with both verifications: the outcome per file stays the same
// however the run remembers the folder between files.
struct BesideSameSizeCase {
    const char* label;
    const char* card;       ///< source subfolder, so that names can repeat
    const char* name;
    QByteArray content;
    const char* only_new;   ///< the row's action, target name and note with only-new on
    const char* name_only;  ///< the same with only-new off
};

TEST_F(SortRunTest, FilesBesideSameSizeFilesInTheTargetFolderKeepTheirOutcomes) {
    const char* only_new_note = "Vain uudet: täysin identtinen tiedosto löytyi kohdekansiosta";
    const char* identical_note = "Ohitettu: täysin identtinen samanniminen (SHA-256)";
    const BesideSameSizeCase cases[] = {
        {"identical, same name", "k1", "a.jpg", "AAAA", "Ohitettu|a.jpg|V", "Ohitettu|a.jpg|S"},
        {"identical, other name", "k1", "b.jpg", "XXXX", "Ohitettu|x.jpg|V", "*|b.jpg|"},
        {"same size, other content", "k1", "c.jpg", "cccc", "*|c (1).jpg|", "*|c (1).jpg|"},
        {"same name, other size", "k1", "d.jpg", "DDDDDD", "*|d (1).jpg|", "*|d (1).jpg|"},
        {"new", "k1", "e.jpg", "EEEE", "*|e.jpg|", "*|e.jpg|"},
        {"identical to the run's own copy", "k1", "f.jpg", "EEEE", "Ohitettu|e.jpg|V", "*|f.jpg|"},
        {"same name and content as the run's copy", "k2", "e.jpg", "EEEE", "Ohitettu|e.jpg|V", "Ohitettu|e.jpg|S"},
        {"same name as the run's copy, other content", "k3", "e.jpg", "eeee", "*|e (1).jpg|", "*|e (1).jpg|"},
        {"identical to the copy just made under a number", "k4", "g.jpg", "eeee", "Ohitettu|e (1).jpg|V",
         "*|g.jpg|"},
    };
    for (const QString mode : {"copy", "move"}) {
        for (const QString verify : {"size_mtime", "sha256"}) {
            for (const bool only_new : {true, false}) {
                SCOPED_TRACE((mode + ", " + verify + (only_new ? ", only-new" : "")).toStdString());
                test::TempFolder run_folder;
                use_folders_in(run_folder);
                write_file(target("2024/06/a.jpg"), "AAAA");
                write_file(target("2024/06/x.jpg"), "XXXX");
                write_file(target("2024/06/c.jpg"), "CCCC");
                write_file(target("2024/06/d.jpg"), "DDDD");
                std::vector<MediaRecord> records;
                for (const BesideSameSizeCase& c : cases)
                    records.push_back(record(QString("%1/%2").arg(c.card, c.name), c.content));
                SortRequest r = request(records, mode);
                r.policies.only_new = only_new;
                r.policies.verify_policy = verify;
                RunLog log = run(r);
                ASSERT_TRUE(log.result) << log.error.toStdString();
                const std::vector<QStringList> rows = test::read_csv_file(*log.result->report_path);
                ASSERT_EQ(rows.size(), std::size(cases) + 1);
                for (std::size_t i = 0; i < std::size(cases); ++i) {
                    SCOPED_TRACE(cases[i].label);
                    const QStringList expected = QString::fromUtf8(only_new ? cases[i].only_new : cases[i].name_only).split('|');
                    const QStringList& row = rows[i + 1];
                    const QString done = mode == "copy" ? "Kopioitu" : "Siirretty";
                    EXPECT_EQ(row[0], expected[0] == "*" ? done : expected[0]);
                    EXPECT_EQ(row[9], expected[1]);
                    const QString note = expected[2] == "V"   ? QString::fromUtf8(only_new_note)
                                         : expected[2] == "S" ? QString::fromUtf8(identical_note)
                                                              : QString();
                    EXPECT_EQ(row[11], note);
                    if (expected[0] == "*") EXPECT_EQ(read(row[2]), cases[i].content);
                }
                EXPECT_EQ(read(target("2024/06/a.jpg")), "AAAA");
                EXPECT_EQ(read(target("2024/06/c.jpg")), "CCCC");
            }
        }
    }
}

// Only-new and a resumed run over many files of one size in one folder:
// the folder is listed once, not again after every copy.
TEST_F(SortRunTest, OnlyNewAndResumeListTheTargetFolderOnce) {
    std::vector<MediaRecord> records;
    for (int i = 0; i < 20; ++i) records.push_back(record(QString("%1.jpg").arg(i), QByteArray::number(1000 + i)));
    write_file(target("2024/06/old.jpg"), "0000");
    int listings = 0;
    SortEnvironment env;
    env.files = &faulty;
    env.list_folder = [&](const QString& folder) {
        ++listings;
        return list_folder_entries(folder);
    };
    SortRequest first = request(records);
    first.policies.only_new = true;
    faulty.on_copy = [&](const QString& name) { cancel = cancel || name == "9.jpg"; };
    RunLog log;
    sort_worker(first, cancel, std::ref(log), env);
    ASSERT_TRUE(log.result && log.result->cancelled);
    EXPECT_EQ(log.result->copied, 10);
    EXPECT_EQ(listings, 1);

    faulty.on_copy = nullptr;
    cancel = false;
    listings = 0;
    auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    SortRequest resumed = request({records.begin() + 10, records.end()});
    resumed.policies.only_new = true;
    resumed.resume_state = state;
    resumed.resume_offset = 10;
    RunLog second;
    sort_worker(resumed, cancel, std::ref(second), env);
    ASSERT_TRUE(second.result);
    EXPECT_EQ(second.result->copied, 10);
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(QDir(target("2024/06")).entryList(QDir::Files).size(), 21);
}

// Only-new under size-and-time verification: a copy the run has just made
// is known by its source's digest, which the search read anyway, so the
// run's own copies are not read again; but not when the source changed
// after that read (here during its copy): then its copy holds other bytes,
// and a later source with the old bytes must still be copied. All files
// begin alike, so that the search goes by digests.
TEST_F(SortRunTest, OnlyNewKnowsItsOwnCopiesWithoutReadingThemUnlessTheSourceChanged) {
    const QByteArray head(HEAD_KEY_BYTES, 'h');
    write_file(target("2024/06/old.jpg"), head + "0000");
    write_file(target("2024/06/older.jpg"), head + "0001");
    std::vector<MediaRecord> records = {record("a.jpg", head + "XXXX"), record("b.jpg", head + "XXXX"),
                                        record("c.jpg", head + "YYYY")};
    for (int i = 0; i < 6; ++i) records.push_back(record(QString("%1.jpg").arg(i), head + QByteArray::number(1000 + i)));
    faulty.on_copy = [&](const QString& name) {
        if (name != "a.jpg") return;
        const QString path = QDir(source_dir).filePath(name);
        write_file(path, head + "YYYY");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    };
    std::map<std::string, int> reads;  // target file name → digest reads
    SortEnvironment env;
    env.files = &faulty;
    env.read_target_digest = [&](const QString& path) -> std::optional<QString> {
        ++reads[QFileInfo(path).fileName().toStdString()];
        return sha256_file(path);
    };
    SortRequest r = request(records);
    r.policies.only_new = true;
    RunLog log;
    sort_worker(r, cancel, std::ref(log), env);
    ASSERT_TRUE(log.result);
    EXPECT_EQ(log.result->copied, 8);  // b is not in the archive: a's copy holds YYYY
    EXPECT_EQ(read(target("2024/06/b.jpg")), head + "XXXX");
    EXPECT_FALSE(QFileInfo::exists(target("2024/06/c.jpg")));  // identical to a's copy
    EXPECT_EQ(reads, (std::map<std::string, int>{{"old.jpg", 1}, {"older.jpg", 1}, {"a.jpg", 1}}));
}

// The interrupted run's copy of the record in flight is known from its
// journal; an identical file that no journal names is for the same-name
// policy to judge, as in an uninterrupted run.
TEST_F(SortRunTest, ResumedRunRecognisesFinishedCopiesAndDeletedOriginals) {
    MediaRecord done = record("done.jpg", "DONE");
    write_file(target("2024/06/done.jpg"), "DONE");  // copied before the cut
    MediaRecord moved = record("moved.jpg", "MOVED");
    write_file(target("2024/06/moved.jpg"), "MOVED");
    QFile::remove(moved.source);  // an interrupted move had deleted it
    MediaRecord gone = record("gone.jpg", "GONE");
    QFile::remove(gone.source);
    MediaRecord todo = record("todo.jpg", "TODO");
    SortRequest first = request({done, moved, gone, todo});
    cancel = true;
    run(first);  // leaves a state with next_index 0
    cancel = false;
    auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    SortRequest resumed = request({done, moved, gone, todo});
    resumed.resume_state = state;
    RunLog log = run(resumed);
    ASSERT_TRUE(log.result);
    EXPECT_EQ(log.result->duplicate_skipped, 1);
    EXPECT_EQ(log.result->only_new_skipped, 0);
    EXPECT_EQ(log.result->copied, 1);
    const QStringList lines = csv_lines(*log.result->report_path);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith("Ohitettu,") && lines[1].contains("done.jpg"));
    EXPECT_TRUE(lines[2].contains(QString::fromUtf8("Jatkaminen: lähdetiedosto puuttuu ja kohdekopio löytyy")));
    EXPECT_TRUE(lines[3].contains(QString::fromUtf8("Jatkaminen: lähdetiedostoa ei enää löydy")));
    EXPECT_FALSE(QFileInfo::exists(target("2024/06/done (1).jpg")));
    EXPECT_FALSE(QFileInfo::exists(run_state_path(destination)));
}

TEST_F(SortRunTest, TestRunNeverMovesAndKeepsNoState) {
    MediaRecord a = record("a.jpg", "AAAA");
    SortRequest r = request({a}, "move");
    r.test_run = true;
    RunLog log = run(r);
    ASSERT_TRUE(log.result);
    EXPECT_TRUE(QFileInfo::exists(a.source));
    EXPECT_EQ(log.result->copied, 1);
    EXPECT_FALSE(log.result->manifest_path);
    EXPECT_TRUE(QFileInfo(*log.result->report_path).fileName().startsWith("testi_"));
    EXPECT_FALSE(QFileInfo::exists(QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_ajo.json")));
}

TEST_F(SortRunTest, DestinationThatCannotBeMadeFailsTheWholeRun) {
    write_file(destination, "a file in the way");
    RunLog log = run(request({record("a.jpg", "A")}));
    EXPECT_FALSE(log.result);
    EXPECT_TRUE(log.error.startsWith(QString::fromUtf8("Järjestely epäonnistui: "))) << log.error.toStdString();
    EXPECT_TRUE(log.error.contains(QDir::toNativeSeparators(destination))) << log.error.toStdString();
}

}  // namespace
}  // namespace arkistomo

namespace arkistomo {
namespace {

// The caller holds the destination's lock, so a partial copy of an earlier
// version is a leftover whatever process number it carries: a container or
// a reused number once made such a file block its name on every run.
TEST(PartialCopies, EarlierVersionsLeftoversAreRemovedWhateverTheirProcessNumber) {
    test::TempFolder tmp;
    const QString folder = tmp.path();
    const QString ours = QString(".a.jpg.arkistomo-kesken-%1").arg(QCoreApplication::applicationPid());
    const QString dead = ".b.jpg.arkistomo-kesken-999999999";
    for (const QString& name : {ours, dead, QString("c.jpg"), QString(".kesken-1"), QString(".d.jpg.arkistomo-kesken-x")})
        test::write_file(QDir(folder).filePath(name), "x");
    remove_abandoned_partial_copies(folder);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{".d.jpg.arkistomo-kesken-x", ".kesken-1", "c.jpg"}));
}

}  // namespace
}  // namespace arkistomo

namespace arkistomo {
namespace {

class RunLockTest : public SortRunTest {};

// The second run must not touch anything of the first one's: not its state,
// not its journal, not its report folder's contents.
TEST_F(RunLockTest, ASecondRunOrUndoIntoTheSameDestinationIsRefusedAndTouchesNothing) {
    MediaRecord a = record("a.jpg", "AAAA");
    const std::optional<FileLock> other_run = lock_destination(destination);
    ASSERT_TRUE(other_run);
    EXPECT_TRUE(destination_in_use(destination));
    const QString reports = QDir(destination).filePath("Arkistomo_raportit");
    write_file(QDir(reports).filePath("kesken_oleva_ajo.json"), "toisen ajon tila");
    write_file(QDir(reports).filePath("kesken_oleva_ajo.jsonl"), "toisen ajon kirjanpito\n");
    const QStringList before = QDir(reports).entryList(QDir::Files);

    for (const QString mode : {"copy", "move"}) {
        RunLog log = run(request({a}, mode));
        EXPECT_FALSE(log.result);
        EXPECT_TRUE(log.error.isEmpty());
        EXPECT_TRUE(log.refused.contains(QDir::toNativeSeparators(destination))) << log.refused.toStdString();
    }
    std::vector<UndoEvent> undo_events;
    undo_worker(destination, QDir(reports).filePath("siirto_x.json"), nlohmann::ordered_json::object(), {}, cancel,
                [&](UndoEvent e) { undo_events.push_back(std::move(e)); });
    ASSERT_EQ(undo_events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RunRefused>(undo_events[0]));

    EXPECT_EQ(QDir(reports).entryList(QDir::Files), before);
    EXPECT_EQ(read(QDir(reports).filePath("kesken_oleva_ajo.json")), "toisen ajon tila");
    EXPECT_EQ(read(QDir(reports).filePath("kesken_oleva_ajo.jsonl")), "toisen ajon kirjanpito\n");
    EXPECT_TRUE(QFileInfo::exists(a.source));
    EXPECT_FALSE(QFileInfo::exists(target("2024/06/a.jpg")));
    EXPECT_FALSE(lock_destination(destination));  // the same process is refused too
}

// A look at the destination takes the lock for an instant to learn whether
// it is in use; a run starting just then must not be refused as if another
// run held it.
TEST_F(RunLockTest, ALookThatHoldsTheLockForAnInstantDoesNotRefuseARun) {
    MediaRecord a = record("a.jpg", "AAAA");
    std::optional<FileLock> look = lock_destination(destination);
    ASSERT_TRUE(look);
    std::thread looker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        look.reset();
    });
    RunLog log = run(request({a}));
    looker.join();
    ASSERT_TRUE(log.result) << log.refused.toStdString();
    EXPECT_EQ(log.result->copied, 1);
}

// A file whose name is not UTF-8 is skipped by the scan, not by the user:
// the report says why.
TEST_F(SortRunTest, ASkippedUnusableNameIsReportedAsSuchNotAsTheUsersChoice) {
    MediaRecord a = record("a.jpg", "AAAA");
    MediaRecord odd = record("odd.jpg", "O", "");
    odd.excluded_from_run = true;
    odd.add_issue(ISSUE_UNUSABLE_NAME);
    SortRequest r = request({a});
    r.skip_list = {odd};
    RunLog log = run(r);
    ASSERT_TRUE(log.result);
    const QStringList lines = csv_lines(*log.result->report_path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(ISSUE_UNUSABLE_NAME)) << lines[1].toStdString();
}

TEST_F(SortRunTest, ANameOfTheLongestLegalLengthCopies) {
    const QString name = QString(236, 'n') + ".jpg";  // 240 bytes
    MediaRecord a = record(name, "LONG");
    RunLog log = run(request({a}, "move"));
    ASSERT_TRUE(log.result);
    EXPECT_TRUE(log.result->failures.isEmpty()) << log.result->failures.join('\n').toStdString();
    EXPECT_EQ(read(target("2024/06/" + name)), "LONG");
}

// A state written before there was a journal: the interrupted run's copies
// had to take "name (1)" beside other files of the same names, and they
// must be recognised there, not copied again as "name (2)".
// The killed run had renamed its copy into place under a numbered name and
// was killed before it wrote the record down: the journal names the copy.
TEST_F(SortRunTest, ResumeRecognisesFinishedCopiesUnderNumberedNames) {
    write_file(target("2024/06/a.jpg"), "OTHER");
    write_file(target("2024/06/a (1).jpg"), "AAAA");
    MediaRecord a = record("a.jpg", "AAAA");
    const KilledRun killed = killed_run(destination, {a}, "copy");
    {
        JournalWriter journal(killed.journal, AppendFile::Start::empty);
        journal.temporary(target("2024/06/.ark-0123456789abcdef.tmp"), 0, target("2024/06/a (1).jpg"));
    }
    SortRequest resumed = request({a});
    resumed.policies.duplicate_policy = "rename";
    resumed.resume_state = killed.state;
    RunLog log = run(resumed);
    ASSERT_TRUE(log.result);
    EXPECT_EQ(log.result->copied, 1);
    EXPECT_FALSE(QFileInfo::exists(target("2024/06/a (2).jpg")));
    const QStringList lines = csv_lines(*log.result->report_path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("Kopioitu,") && lines[1].contains("a (1).jpg"));
}

// An identical file under another name that no journal names is not this
// record's copy: the record is handled as in an uninterrupted run.
TEST_F(SortRunTest, ResumeDoesNotTakeAnotherFilesIdenticalCopyForItsOwn) {
    write_file(target("2024/06/x.jpg"), "SAME");  // another source's copy, made before the kill
    MediaRecord twin = record("x (1).jpg", "SAME");
    const KilledRun killed = killed_run(destination, {twin}, "move");
    RunLog log = run(resume_request(resume_plan(killed.state), destination));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(log.result->moved, 1);
    EXPECT_FALSE(QFileInfo::exists(twin.source));
    EXPECT_EQ(read(target("2024/06/x (1).jpg")), "SAME");
}

// The journal of a cancelled run: its reports are written, so a resumed run
// carries nothing over, neither rows nor moves, and does not retry failures.
TEST_F(SortRunTest, ResumeAfterCancelNeitherRetriesFailuresNorRepeatsReportedMoves) {
    MediaRecord locked = record("locked.jpg", "LLLL");
    MediaRecord moved = record("moved.jpg", "MMMM");
    MediaRecord todo = record("todo.jpg", "TTTT");
    faulty.other_volume = true;  // moves that copy, so that a copy can fail
    faulty.fail_copy_of = {"locked.jpg"};
    faulty.on_copy = [&](const QString& name) { cancel = cancel || name == "moved.jpg"; };
    RunLog first = run(request({locked, moved, todo}, "move"));
    faulty.on_copy = nullptr;
    ASSERT_TRUE(first.result && first.result->cancelled);
    ASSERT_TRUE(first.result->manifest_path);
    faulty.fail_copy_of.clear();
    cancel = false;
    auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["next_index"], 2);
    SortRequest resumed = request({todo}, "move");
    resumed.resume_state = state;
    resumed.resume_offset = 2;
    RunLog log = run(resumed);
    ASSERT_TRUE(log.result);
    EXPECT_EQ(log.result->moved, 1);
    EXPECT_TRUE(log.result->failures.isEmpty());
    EXPECT_EQ(csv_lines(*log.result->report_path).size(), 2);
    auto manifest = read_move_manifest(*log.result->manifest_path);
    ASSERT_EQ(manifest["entries"].size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(locked.source));
}

// A line whose index lies outside the state's records is damage: it neither
// overflows the count of handled records nor counts as one.
TEST_F(SortRunTest, AJournalLineOutsideTheStatesRecordsIsIgnored) {
    std::vector<MediaRecord> records;
    for (int i = 0; i < 7; ++i) records.push_back(record(QString("r%1.jpg").arg(i), QByteArray(5, char('a' + i))));
    const KilledRun killed = killed_run(destination, records, "copy");
    {
        JournalWriter journal(killed.journal, AppendFile::Start::empty);
        for (int i = 0; i < 6; ++i) journal.entry(copied_entry(i), false);
        journal.entry(copied_entry(std::numeric_limits<std::int64_t>::max()), false);
        journal.entry(copied_entry(7), false);
    }
    const auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["next_index"], 6);
    const ResumePlan plan = resume_plan(*state);
    ASSERT_EQ(plan.records.size(), 1u);
    RunLog log = run(resume_request(plan, destination));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(log.result->copied, 7);
    EXPECT_EQ(log.result->verified, 7);
    EXPECT_EQ(csv_lines(*log.result->report_path).size(), 8);
}

// A resumed move finds an original that changed after the killed run wrote
// its move down: the original stays, and the failure line names it.
TEST_F(SortRunTest, AResumedMoveNamesTheOriginalItKeeps) {
    MediaRecord a = record("muokattu.jpg", "AAAA");
    const KilledRun killed = killed_run(destination, {a}, "move");
    const QString copy = target("2024/06/muokattu.jpg");
    write_file(copy, "AAAA");
    JournalEntry moved;
    moved.index = 0;
    moved.outcome = JournalOutcome::moved;
    moved.action = "Siirretty";
    moved.target = QDir::toNativeSeparators(copy);
    moved.target_name = "muokattu.jpg";
    moved.source = a.source;
    moved.target_size = 4;
    moved.target_sha256 = sha256_file(copy);
    {
        JournalWriter journal(killed.journal, AppendFile::Start::empty);
        journal.entry(moved, true);
    }
    write_file(a.source, "AAAA, muokattu");
    const auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    RunLog log = run(resume_request(resume_plan(*state), destination));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(read(a.source), "AAAA, muokattu");
    ASSERT_EQ(log.result->failures.size(), 1);
    EXPECT_EQ(log.result->failures[0],
              QString::fromUtf8("muokattu.jpg: alkuperäisen poisto epäonnistui (alkuperäinen on muuttunut "
                                "keskeytyksen jälkeen)"));
    EXPECT_EQ(log.result->moved, 0);
}

// A FIFO put in the place of a photo or of one of the program's own files
// blocks a plain open until someone writes into it, and no cancel reaches
// that wait: every read must fail at once instead. The alarm ends a test
// that blocks.
TEST_F(SortRunTest, AFifoInAFilesPlaceFailsInsteadOfBlocking) {
    ::alarm(60);
    MediaRecord fifo = record("putki.jpg", "PPPP");
    QFile::remove(fifo.source);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.source).constData(), 0600), 0);
    MediaRecord fine = record("a.jpg", "AAAA");
    RunLog log = run(request({fifo, fine}, "move"));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(log.result->moved, 1);
    ASSERT_EQ(log.result->failures.size(), 1);
    EXPECT_TRUE(log.result->failures[0].startsWith("putki.jpg: ")) << log.result->failures[0].toStdString();

    const QString reports = QDir(destination).filePath("Arkistomo_raportit/");
    for (const char* name : {"kesken_oleva_ajo.json", "kesken_oleva_ajo.jsonl", "ajohistoria.json",
                             "siirto_20240623_142855_000000.json"}) {
        QFile::remove(reports + name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(reports + name).constData(), 0600), 0) << name;
    }
    EXPECT_FALSE(load_resume_state(destination));
    EXPECT_TRUE(read_journal(reports + "kesken_oleva_ajo.jsonl").entries.empty());
    EXPECT_TRUE(load_history(destination).empty());
    EXPECT_THROW(read_move_manifest(reports + "siirto_20240623_142855_000000.json"), std::exception);
    const QString settings = tmp.file("asetukset/asetukset.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    SettingsStore store(settings);
    store.load();
    EXPECT_TRUE(store.load_failed());
    ::alarm(0);
}

// A run killed after it wrote its manifest and before its journal said
// so: the resumed run must not write the same moves into a second manifest.
TEST_F(SortRunTest, AResumedRunNeverPutsAMoveIntoTwoManifests) {
    MediaRecord a = record("a.jpg", "AAAA");
    MediaRecord b = record("b.jpg", "BBBB");
    MediaRecord c = record("c.jpg", "CCCC");
    faulty.other_volume = true;  // moves that copy, so that the cancel comes with a copy
    faulty.on_copy = [&](const QString& name) { cancel = cancel || name == "b.jpg"; };
    RunLog first = run(request({a, b, c}, "move"));
    faulty.on_copy = nullptr;
    ASSERT_TRUE(first.result && first.result->cancelled && first.result->manifest_path);
    cancel = false;
    // The kill: the journal's last line, "reported", never reached the disk.
    const QString journal = journal_path(destination, RUN_JOURNAL_FILE_NAME);
    QByteArray lines = read(journal);
    lines.chop(1);
    lines = lines.left(lines.lastIndexOf('\n') + 1);
    ASSERT_FALSE(lines.contains("reported"));
    write_file(journal, lines);
    const auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    RunLog log = run(resume_request(resume_plan(*state), destination));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    std::map<std::string, int> in_manifests;
    for (const QString& name : QDir(QDir(destination).filePath("Arkistomo_raportit")).entryList({"siirto_*.json"})) {
        const auto manifest = read_move_manifest(QDir(destination).filePath("Arkistomo_raportit/" + name));
        for (const auto& entry : manifest["entries"]) ++in_manifests[entry["target"].get<std::string>()];
    }
    EXPECT_EQ(in_manifests.size(), 3u);
    for (const auto& [target, count] : in_manifests) EXPECT_EQ(count, 1) << target;
}

// A write test killed before it deleted its file leaves it behind; a later
// test by a process of the same number (pid 1 in a container) must still
// pass, and the next run into the folder removes such leftovers.
TEST_F(SortRunTest, AWriteTestLeftBehindNeitherBlocksNorStays) {
    QDir().mkpath(destination);
    const QString same_process = QDir(destination).filePath(QString(".arkistomo_kirjoitustesti_%1_%2.tmp")
                                                                 .arg(QCoreApplication::applicationPid())
                                                                 .arg(static_cast<qulonglong>(::syscall(SYS_gettid))));
    write_file(same_process, "test");
    const QString random_name = QDir(destination).filePath(".arkistomo_kirjoitustesti_1_1_00ff00ff00ff00ff.tmp");
    write_file(random_name, "test");
    const WriteTest probe = can_write_to(destination);
    EXPECT_TRUE(probe.ok) << probe.reason.toStdString();
    RunLog log = run(request({record("a.jpg", "AAAA")}));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(same_process));
    EXPECT_FALSE(QFileInfo::exists(random_name));
}

// A history that cannot be written when the run ends (a full disk; here a
// folder in the place of its temporary): the run keeps its journal, which
// holds the entry, and the next holder of the lock puts the entry into the
// history once the disk lets it, and then removes the journal.
TEST_F(SortRunTest, ARunWhoseHistoryCannotBeWrittenGetsItsEntryLater) {
    const QString reports = QDir(destination).filePath("Arkistomo_raportit/");
    QDir().mkpath(reports + "ajohistoria.json.tmp/este");
    SortRequest r = request({record("a.jpg", "AAAA")});
    r.history_settings = nlohmann::ordered_json{{"asetus", 1}};
    RunLog log = run(r);
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_EQ(log.result->copied, 1);
    EXPECT_TRUE(load_history(destination).empty());
    EXPECT_FALSE(QFileInfo::exists(reports + "kesken_oleva_ajo.json"));
    ASSERT_TRUE(QFileInfo::exists(reports + "kesken_oleva_ajo.jsonl")) << "kept for its history entry";
    EXPECT_FALSE(load_resume_state(destination)) << "a finished run is nothing to resume";

    clean_up_destination(destination);  // the disk is still full
    EXPECT_TRUE(QFileInfo::exists(reports + "kesken_oleva_ajo.jsonl"));
    QDir(reports + "ajohistoria.json.tmp").removeRecursively();
    clean_up_destination(destination);
    const auto history = load_history(destination);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["copied"], 1);
    EXPECT_EQ(history[0]["settings"], (nlohmann::ordered_json{{"asetus", 1}}));
    EXPECT_FALSE(QFileInfo::exists(reports + "kesken_oleva_ajo.jsonl"));
}

// A kill while a run or an undo rewrote its state, manifest or history
// leaves the ".tmp" of the atomic write; the next holder of the lock
// removes it (only holders of the lock write these files). A file of
// another name stays.
TEST_F(SortRunTest, HalfWrittenStateFilesOfAKilledRunAreRemovedByTheNextRun) {
    const QString reports = QDir(destination).filePath("Arkistomo_raportit/");
    const QStringList ours = {"kesken_oleva_ajo.json.tmp", "siirto_20240623_142855_000000.json.tmp",
                              "ajohistoria.json.tmp"};
    for (const QString& name : ours + QStringList{"muistiinpanot.json.tmp"}) write_file(reports + name, "{\"puoliks");
    RunLog log = run(request({record("a.jpg", "AAAA")}));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    for (const QString& name : ours) EXPECT_FALSE(QFileInfo::exists(reports + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(reports + "muistiinpanot.json.tmp"));
}

// A copy run decides the next records while earlier copies are still being
// made (each copy here takes a while): every record must still find what
// the records before it put into its folder, exactly as if the copies had
// been made one after the other. The sources share one name, and some
// their content or size, under each same-name policy and with only-new.
TEST_F(SortRunTest, RecordsDecidedWhileEarlierCopiesAreMadeSeeThoseCopies) {
    struct Case {
        const char* policy;
        bool only_new;
        std::map<QString, QByteArray> files;  // the target folder afterwards
        int copied, duplicate_skipped, only_new_skipped;
    };
    const std::vector<Case> cases = {
        {"rename", false,
         {{"IMG_1.jpg", "AAAA"}, {"IMG_1 (1).jpg", "AAAA"}, {"IMG_1 (2).jpg", "BBBB"}, {"toinen.jpg", "AAAA"},
          {"IMG_1 (3).jpg", "CC"}},
         5, 0, 0},
        {"size", false, {{"IMG_1.jpg", "AAAA"}, {"toinen.jpg", "AAAA"}, {"IMG_1 (1).jpg", "CC"}}, 3, 2, 0},
        {"sha256", false,
         {{"IMG_1.jpg", "AAAA"}, {"IMG_1 (1).jpg", "BBBB"}, {"toinen.jpg", "AAAA"}, {"IMG_1 (2).jpg", "CC"}},
         4, 1, 0},
        {"sha256", true, {{"IMG_1.jpg", "AAAA"}, {"IMG_1 (1).jpg", "BBBB"}, {"IMG_1 (2).jpg", "CC"}}, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.policy) + (c.only_new ? " + only-new" : ""));
        QDir(destination).removeRecursively();
        QDir(source_dir).removeRecursively();
        const std::vector<MediaRecord> records = {record("a/IMG_1.jpg", "AAAA"), record("b/IMG_1.jpg", "AAAA"),
                                                  record("c/IMG_1.jpg", "BBBB"), record("d/toinen.jpg", "AAAA"),
                                                  record("e/IMG_1.jpg", "CC")};
        faulty.on_copy = [](const QString&) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
        SortRequest r = request(records);
        r.policies.duplicate_policy = c.policy;
        r.policies.only_new = c.only_new;
        const RunLog log = run(r);
        ASSERT_TRUE(log.result) << log.error.toStdString();
        EXPECT_TRUE(log.result->failures.empty());
        EXPECT_EQ(log.result->copied, c.copied);
        EXPECT_EQ(log.result->duplicate_skipped, c.duplicate_skipped);
        EXPECT_EQ(log.result->only_new_skipped, c.only_new_skipped);
        QStringList files, expected;  // "name: content"
        for (const QString& name : QDir(target("2024/06")).entryList(QDir::Files | QDir::Hidden))
            files << name + ": " + read(target("2024/06/" + name));
        for (const auto& [name, content] : c.files) expected << name + ": " + content;
        files.sort();
        expected.sort();
        EXPECT_EQ(files.join(" | ").toStdString(), expected.join(" | ").toStdString());
    }
}

// Only-new finds a file identical to the source among the copies still
// being made into the folder, under any name: a copy of the source's size
// and first bytes is waited for, whatever its later bytes (here the first
// 4 KiB are shared by files that differ after them).
TEST_F(SortRunTest, OnlyNewFindsAnIdenticalFileWhoseCopyIsStillBeingMade) {
    const QByteArray a_start(4096, 'A'), b_start(4096, 'B');
    const std::vector<MediaRecord> records = {record("x.jpg", a_start + "1"), record("y.jpg", a_start + "1"),
                                              record("z.jpg", a_start + "2"), record("w.jpg", b_start + "1"),
                                              record("u.jpg", b_start + "1")};
    faulty.on_copy = [](const QString&) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    SortRequest r = request(records);
    r.policies.only_new = true;
    const RunLog log = run(r);
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_TRUE(log.result->failures.empty());
    EXPECT_EQ(log.result->copied, 3);
    EXPECT_EQ(log.result->only_new_skipped, 2);
    EXPECT_EQ(QDir(target("2024/06")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"w.jpg", "x.jpg", "z.jpg"}));
    EXPECT_EQ(read(target("2024/06/z.jpg")), a_start + "2");
}

// A record bound for a folder the run makes now is decided while the
// earlier copies are still being made: the new folder holds nothing the
// first visit would clear. Here the first copy waits until the second
// record's folder is there, which a run waiting for its copies first
// would never let happen.
TEST_F(SortRunTest, AFolderTheRunMakesIsNotWaitedForWhileCopiesAreMade) {
    const std::vector<MediaRecord> records = {record("a.jpg", "AAAA", "2024/06"), record("b.jpg", "BBBB", "2024/07")};
    bool seen = false;
    faulty.on_copy = [&](const QString& name) {
        if (name != "a.jpg") return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(seen = QFileInfo(target("2024/07")).isDir()) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const RunLog log = run(request(records));
    ASSERT_TRUE(log.result) << log.error.toStdString();
    EXPECT_TRUE(seen);
    EXPECT_EQ(log.result->copied, 2);
    EXPECT_EQ(read(target("2024/06/a.jpg")), "AAAA");
    EXPECT_EQ(read(target("2024/07/b.jpg")), "BBBB");
}

// Where the system gives no thread, a copy run makes and checks each copy
// itself, one after the other, with the same outcome: no thread at all,
// or one for the copies and none for their SHA-256 checks.
TEST_F(SortRunTest, ARunGivenNoThreadCopiesAndChecksEachFileItself) {
    for (const int threads_given : {0, 1}) {
        SCOPED_TRACE(std::to_string(threads_given) + " thread(s) given");
        test::TempFolder run_folder;
        use_folders_in(run_folder);
        write_file(target("2024/06/a.jpg"), "muu");
        const std::vector<MediaRecord> records = {record("a.jpg", "AAAA"), record("b.jpg", "BBBB"),
                                                  record("x/b.jpg", "BBBB"), record("c.jpg", "CCCC")};
        int asked = 0;
        SortEnvironment env;
        env.files = &faulty;
        env.start_thread = [&](std::function<void()> run) {
            if (++asked > threads_given) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(run));
        };
        SortRequest r = request(records);
        r.policies.verify_policy = "sha256";
        r.policies.duplicate_policy = "sha256";
        RunLog log;
        sort_worker(r, cancel, std::ref(log), env);
        ASSERT_TRUE(log.result) << log.error.toStdString();
        EXPECT_GT(asked, threads_given) << "a thread was refused";
        EXPECT_TRUE(log.result->failures.empty());
        EXPECT_EQ(log.result->copied, 3);
        EXPECT_EQ(log.result->verified, 3);
        EXPECT_EQ(log.result->duplicate_skipped, 1);
        const std::vector<QStringList> rows = test::read_csv_file(*log.result->report_path);
        ASSERT_EQ(rows.size(), 1u + 4);
        for (const QStringList& row : rows)
            if (row[0] == "Kopioitu") EXPECT_EQ(row[10], "SHA-256 täsmää");
        EXPECT_EQ(read(target("2024/06/a.jpg")), "muu");
        EXPECT_EQ(read(target("2024/06/a (1).jpg")), "AAAA");
        EXPECT_EQ(read(target("2024/06/b.jpg")), "BBBB");
        EXPECT_EQ(read(target("2024/06/c.jpg")), "CCCC");
        EXPECT_EQ(QDir(target("2024/06")).entryList(QDir::Files | QDir::Hidden).size(), 4);
    }
}

// A cancel finishes the copy being made and begins no other, though the
// run has decided the next records already: they get no row and leave no
// file, and a resumed run copies each of them once. A copy made is still
// checked, also when its SHA-256 check runs beside the next copy.
TEST_F(SortRunTest, ACancelFinishesTheCopyBeingMadeAndBeginsNoOther) {
    for (const QString verify : {"size_mtime", "sha256"}) {
        SCOPED_TRACE(verify.toStdString());
        test::TempFolder run_folder;
        use_folders_in(run_folder);
        std::vector<MediaRecord> records;
        for (int i = 0; i < 8; ++i)
            records.push_back(record(QString("%1.jpg").arg(i), "sisalto " + QByteArray::number(i)));
        faulty.on_copy = [&](const QString& name) {
            if (name != "2.jpg") return;
            // Meanwhile the run decides the next records and queues their copies.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            cancel = true;
        };
        SortRequest r = request(records);
        r.policies.verify_policy = verify;
        const RunLog first = run(r);
        ASSERT_TRUE(first.result && first.result->cancelled) << first.error.toStdString();
        EXPECT_EQ(first.result->copied, 3);
        EXPECT_EQ(first.result->verified, 3);
        const std::vector<QStringList> rows = test::read_csv_file(*first.result->report_path);
        ASSERT_EQ(rows.size(), 1u + 3);
        EXPECT_EQ(rows[3][10], verify == "sha256" ? "SHA-256 täsmää" : "Tiedostokoko ja muokkausaika täsmäävät");
        EXPECT_EQ(QDir(target("2024/06")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"0.jpg", "1.jpg", "2.jpg"}));

        faulty.on_copy = nullptr;
        cancel = false;
        const auto state = load_resume_state(destination);
        ASSERT_TRUE(state);
        const std::optional<std::int64_t> next = stored_next_index(*state);
        ASSERT_EQ(next, 3);
        SortRequest resumed = request({records.begin() + 3, records.end()});
        resumed.policies.verify_policy = verify;
        resumed.resume_state = state;
        resumed.resume_offset = 3;
        const RunLog second = run(resumed);
        ASSERT_TRUE(second.result) << second.error.toStdString();
        EXPECT_EQ(second.result->copied, 5);
        const QStringList names = QDir(target("2024/06")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(names.size(), 8) << names.join(", ").toStdString();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(read(target(QString("2024/06/%1.jpg").arg(i))), "sisalto " + QByteArray::number(i));
    }
}

}  // namespace
}  // namespace arkistomo
