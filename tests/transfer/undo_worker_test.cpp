#include "planning/file_hash.h"
#include "storage/atomic_json.h"
#include "support/fixtures.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/move_manifest.h"
#include "transfer/undo_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace arkistomo {
namespace {

using test::write_file;

// The real file system, with a chosen step before each move back (a kill).
struct ScriptedTransfer : FileTransfer {
    std::function<void(const QString& from, const QString& to, const QString& temporary)> before_move;
    void copy_file(const QString& s, const QString& t, const QString& tmp, bool d) override {
        real_file_transfer().copy_file(s, t, tmp, d);
    }
    void remove_file(const QString& p) override { real_file_transfer().remove_file(p); }
    sys::FileIdentity identity(const QString& p) override { return real_file_transfer().identity(p); }
    bool rename_within_volume(const QString& f, const QString& t) override {
        return real_file_transfer().rename_within_volume(f, t);
    }
    void move_file(const QString& f, const QString& t, const QString& tmp) override {
        if (before_move) before_move(f, t, tmp);
        real_file_transfer().move_file(f, t, tmp);
    }
};

class UndoTest : public ::testing::Test {
protected:
    test::TempFolder tmp;
    QString destination = tmp.file("kohde");
    std::atomic<bool> cancel{false};

    // A moved file: its content in the destination, its source place empty.
    ManifestEntry moved(const QString& name, const QByteArray& content) {
        const QString target = tmp.file("kohde/2024/06/" + name);
        write_file(target, content);
        return {tmp.file("lahde/" + name), target, content.size(), sha256_file(target)};
    }

    UndoDone undo(const QString& manifest_path, int cancel_after = -1) {
        auto manifest = read_move_manifest(manifest_path);
        UndoDone done;
        undo_worker(destination, manifest_path, manifest, pending_manifest_entries(manifest), cancel,
                    [&](UndoEvent e) {
                        if (auto* p = std::get_if<UndoProgress>(&e); p && p->current == cancel_after) cancel = true;
                        if (auto* d = std::get_if<UndoDone>(&e)) done = *d;
                        if (auto* err = std::get_if<WorkerError>(&e)) ADD_FAILURE() << err->message.toStdString();
                    });
        return done;
    }

    /// Undoes the manifest in a child process that runs `files` and dies
    /// where they make it.
    void undo_in_child(const QString& manifest_path, ScriptedTransfer& files) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto manifest = read_move_manifest(manifest_path);
            undo_worker(destination, manifest_path, manifest, pending_manifest_entries(manifest), cancel,
                        [](UndoEvent) {}, files);
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
    }
};

TEST_F(UndoTest, AppliesTheFiveRulesInOrder) {
    ManifestEntry ok = moved("ok.jpg", "OK");
    ManifestEntry missing = moved("missing.jpg", "M");
    QFile::remove(missing.target);
    ManifestEntry taken = moved("taken.jpg", "T");
    write_file(taken.source, "NEW AT SOURCE");
    ManifestEntry resized = moved("resized.jpg", "R");
    write_file(resized.target, "RR");
    ManifestEntry edited = moved("edited.jpg", "E1");
    write_file(edited.target, "E2");
    const QString path = write_move_manifest(destination, {ok, missing, taken, resized, edited});

    UndoDone done = undo(path);
    EXPECT_EQ(done.restored, 1);
    EXPECT_EQ(done.skipped, (QStringList{
        QString::fromUtf8("missing.jpg: Kohdetiedostoa ei löytynyt; ei palautettu."),
        QString::fromUtf8("taken.jpg: Alkuperäisessä paikassa on jo tiedosto; ei ylikirjoitettu."),
        QString::fromUtf8("resized.jpg: Kohdetiedoston koko on muuttunut siirron jälkeen; ei palautettu."),
        QString::fromUtf8("edited.jpg: Kohdetiedosto on muuttunut siirron jälkeen; ei palautettu.")}));
    EXPECT_TRUE(QFileInfo::exists(ok.source));
    EXPECT_FALSE(QFileInfo::exists(ok.target));
    QFile taken_source(taken.source);
    taken_source.open(QIODevice::ReadOnly);
    EXPECT_EQ(taken_source.readAll(), "NEW AT SOURCE") << "undo must never overwrite";
    auto manifest = read_move_manifest(path);
    EXPECT_TRUE(manifest.contains("last_undo_at"));
    EXPECT_EQ(manifest["entries"][0]["undone"], true);
    EXPECT_TRUE(manifest["entries"][0].contains("undone_at"));
    EXPECT_EQ(manifest["entries"][1]["undone"], false);
    EXPECT_TRUE(QFileInfo(done.report_path).fileName().startsWith("kumous_"));
    EXPECT_TRUE(undo_result_message(done).warning);
}

TEST_F(UndoTest, ManifestWithoutSizeAndDigestRestoresAndRecreatesFolders) {
    ManifestEntry entry = moved("a.jpg", "A");
    entry.source = tmp.file("poistettu/kansio") + "/a.jpg";
    QDir(tmp.file("poistettu")).removeRecursively();
    const QString path = write_move_manifest(destination, {entry});
    auto manifest = read_move_manifest(path);
    manifest["entries"][0].erase("target_size");
    manifest["entries"][0].erase("target_sha256");
    write_file(tmp.file("kohde/2024/06/a.jpg"), "CHANGED");
    atomic_json_write(path, manifest);
    EXPECT_EQ(undo(path).restored, 1);
    EXPECT_TRUE(QFileInfo::exists(entry.source));
}

TEST_F(UndoTest, CancelKeepsWhatWasRestoredAndTheRestPending) {
    std::vector<ManifestEntry> entries;
    for (int i = 0; i < 10; ++i) entries.push_back(moved(QString("f%1.jpg").arg(i), QByteArray::number(i)));
    const QString path = write_move_manifest(destination, entries);
    UndoDone done = undo(path, 3);
    EXPECT_TRUE(done.cancelled);
    EXPECT_EQ(done.restored, 3);
    EXPECT_EQ(pending_manifest_entries(read_move_manifest(path)).size(), 7u);
    EXPECT_EQ(find_latest_move_manifest(destination), path);
}

TEST_F(UndoTest, LatestManifestSkipsFullyUndoneOnesAndDoesNotCreateTheReportFolder) {
    EXPECT_FALSE(find_latest_move_manifest(destination));
    EXPECT_FALSE(QFileInfo::exists(QDir(destination).filePath("Arkistomo_raportit")));
    const QString older = write_move_manifest(destination, {moved("a.jpg", "A")});
    const QString newer = write_move_manifest(destination, {moved("b.jpg", "B")});
    undo(newer);
    EXPECT_EQ(find_latest_move_manifest(destination), older);
}

// A damaged manifest may list moved files: the undo is offered and says
// which manifest cannot be read, instead of saying there is no move.
TEST_F(UndoTest, AManifestThatCannotBeReadIsToldNotHidden) {
    for (const QByteArray& damaged : {QByteArray("{\"version\": \"2.0.1\", \"entries\": [{\"source\": \"/a"),
                                      QByteArray("\x7f\x7f garbage"), QByteArray()}) {
        SCOPED_TRACE(damaged.toStdString());
        test::TempFolder local;
        destination = local.file("kohde");
        const QString path = QDir::toNativeSeparators(local.file("kohde/Arkistomo_raportit/siirto_20240623_142855_000000.json"));
        write_file(path, damaged);
        ASSERT_EQ(find_latest_move_manifest(destination), path);
        try {
            read_move_manifest(path);
            ADD_FAILURE() << "a damaged manifest was read";
        } catch (const std::exception& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(path + ": ")) << error.what();
        }
    }
}

// A link put in the place of a moved file is not the photo: undo leaves it
// and the photo it points to where they are.
TEST_F(UndoTest, ALinkInPlaceOfTheMovedFileIsNotMovedBack) {
    ManifestEntry entry = moved("linkki.jpg", "PHOTO");
    const QString elsewhere = tmp.file("muualla/linkki.jpg");
    ASSERT_TRUE(QFile::rename(entry.target, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, entry.target));
    const QString path = write_move_manifest(destination, {entry});
    const UndoDone done = undo(path);
    EXPECT_EQ(done.restored, 0);
    EXPECT_EQ(done.skipped,
              QStringList{QString::fromUtf8("linkki.jpg: Kohdetiedosto on muuttunut siirron jälkeen; ei palautettu.")});
    EXPECT_FALSE(QFileInfo::exists(entry.source) || QFileInfo(entry.source).isSymLink());
    EXPECT_TRUE(QFileInfo(entry.target).isSymLink());
    EXPECT_TRUE(QFileInfo(elsewhere).isFile());
}

// Across file systems the file is copied back through a temporary copy in
// the original folder; nothing of it may stay there, nor the undo's journal.
TEST_F(UndoTest, AcrossFileSystemsLeavesNoTemporaryCopyBehind) {
    QTemporaryDir other_disk(QStringLiteral("/dev/shm/arkistomo-XXXXXX"));
    if (!other_disk.isValid()) GTEST_SKIP() << "no second file system";
    ManifestEntry entry = moved("kaukana.jpg", "FAR");
    entry.source = QDir(other_disk.path()).filePath("lahde/kaukana.jpg");
    const QString path = write_move_manifest(destination, {entry});
    const UndoDone done = undo(path);
    EXPECT_EQ(done.restored, 1);
    QFile restored(entry.source);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), "FAR");
    EXPECT_FALSE(QFileInfo::exists(entry.target));
    EXPECT_EQ(QDir(other_disk.path() + "/lahde").entryList(QDir::Files | QDir::Hidden), QStringList{"kaukana.jpg"});
    EXPECT_FALSE(QFileInfo::exists(QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_kumous.jsonl")));
}

// Two undos of one manifest at once: the second one's copy of the manifest,
// read before it got the lock, is stale; writing it back would mark the
// restored files as pending again.
TEST_F(UndoTest, AnUndoWithAStaleManifestNeitherWarnsNorUnmarks) {
    std::vector<ManifestEntry> entries;
    for (int i = 0; i < 4; ++i) entries.push_back(moved(QString("f%1.jpg").arg(i), QByteArray::number(i)));
    const QString path = write_move_manifest(destination, entries);
    const auto stale = read_move_manifest(path);
    EXPECT_EQ(undo(path).restored, 4);
    UndoDone second;
    undo_worker(destination, path, stale, pending_manifest_entries(stale), cancel, [&](UndoEvent e) {
        if (auto* d = std::get_if<UndoDone>(&e)) second = *d;
    });
    EXPECT_EQ(second.restored, 0);
    EXPECT_TRUE(second.skipped.isEmpty()) << second.skipped.join("\n").toStdString();
    EXPECT_TRUE(pending_manifest_entries(read_move_manifest(path)).empty());
}

// An undo killed after putting some files back: the next undo marks them
// from the killed one's journal instead of warning that they are missing.
TEST_F(UndoTest, AKilledUndosRestoredFilesAreMarkedByTheNextOne) {
    std::vector<ManifestEntry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(moved(QString("f%1.jpg").arg(i), QByteArray::number(i)));
    const QString path = write_move_manifest(destination, entries);
    ScriptedTransfer dying;
    int moves = 0;
    dying.before_move = [&](const QString&, const QString&, const QString&) {
        if (moves++ == 2) ::_exit(9);
    };
    undo_in_child(path, dying);
    ASSERT_TRUE(QFileInfo::exists(entries[1].source));
    ASSERT_FALSE(QFileInfo::exists(entries[2].source));
    // A damaged line claiming a file that is not back must not hide it.
    QFile journal(QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_kumous.jsonl"));
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write(QString("{\"undone\": 4, \"in\": \"%1\", \"at\": \"2026-01-01T00:00:00\"}\n")
                      .arg(QDir::toNativeSeparators(path)).toUtf8());
    journal.close();
    const UndoDone done = undo(path);
    EXPECT_EQ(done.restored, 3);
    EXPECT_TRUE(QFileInfo::exists(entries[4].source));
    EXPECT_TRUE(done.skipped.isEmpty()) << done.skipped.join("\n").toStdString();
    EXPECT_TRUE(pending_manifest_entries(read_move_manifest(path)).empty());
    EXPECT_FALSE(find_latest_move_manifest(destination));
}

// An undo killed after it had put every file back, before it marked its
// manifest and deleted its journal: a resume that finds nothing to resume
// settles it, so that neither the journal nor a pending undo is left.
TEST_F(UndoTest, AKilledUndosJournalIsSettledByAResumeThatFindsNothing) {
    std::vector<ManifestEntry> entries;
    for (int i = 0; i < 3; ++i) entries.push_back(moved(QString("f%1.jpg").arg(i), QByteArray::number(i)));
    const QString path = write_move_manifest(destination, entries);
    ScriptedTransfer dying;
    int moves = 0;
    dying.before_move = [&](const QString& from, const QString& to, const QString& temporary) {
        if (moves++ < 2) return;
        real_file_transfer().move_file(from, to, temporary);  // the last file back, then the kill
        ::_exit(9);
    };
    undo_in_child(path, dying);
    const QString journal = QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_kumous.jsonl");
    ASSERT_TRUE(QFileInfo::exists(journal));
    ASSERT_TRUE(find_latest_move_manifest(destination));
    clean_up_destination(destination);
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_FALSE(find_latest_move_manifest(destination)) << "every entry is marked as put back";
    for (const ManifestEntry& entry : entries) EXPECT_TRUE(QFileInfo::exists(entry.source)) << entry.source.toStdString();
}

// An undo across file systems killed after its copy back was renamed into
// place and before the moved file was deleted: the photo is in both places,
// and the next undo finishes that entry from the journal.
TEST_F(UndoTest, AKilledCopyBackIsFinishedByTheNextUndo) {
    std::vector<ManifestEntry> entries;
    for (int i = 0; i < 3; ++i) entries.push_back(moved(QString("f%1.jpg").arg(i), QByteArray::number(i)));
    const QString path = write_move_manifest(destination, entries);
    ScriptedTransfer dying;
    dying.before_move = [](const QString& from, const QString& to, const QString& temporary) {
        if (QFileInfo(from).fileName() != "f1.jpg") return;
        real_file_transfer().copy_file(from, to, temporary, true);  // as across file systems, then the kill
        ::_exit(9);
    };
    undo_in_child(path, dying);
    ASSERT_TRUE(QFileInfo::exists(entries[1].source) && QFileInfo::exists(entries[1].target));
    const UndoDone done = undo(path);
    EXPECT_TRUE(done.skipped.isEmpty()) << done.skipped.join("\n").toStdString();
    for (const ManifestEntry& entry : entries) {
        EXPECT_TRUE(QFileInfo::exists(entry.source)) << entry.source.toStdString();
        EXPECT_FALSE(QFileInfo::exists(entry.target)) << "in both places: " << entry.target.toStdString();
    }
    EXPECT_TRUE(pending_manifest_entries(read_move_manifest(path)).empty());
}

}  // namespace
}  // namespace arkistomo
