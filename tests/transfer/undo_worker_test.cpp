#include "planning/file_hash.h"
#include "support/fixtures.h"
#include "transfer/atomic_json.h"
#include "transfer/move_manifest.h"
#include "transfer/undo_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace arkistomo {
namespace {

using test::write_file;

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
    write_file(QDir(destination).filePath("Arkistomo_raportit/siirto_rikki.json"), "{not json");
    EXPECT_EQ(find_latest_move_manifest(destination), older);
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

}  // namespace
}  // namespace arkistomo
