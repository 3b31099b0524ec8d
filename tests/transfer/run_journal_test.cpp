/*
 * Tests the run journal. JournalWriter appends JSON lines naming temporary files, per-record
 * entries and report marks, and read_journal reads them back into JournalContents keyed by record
 * index. Invalid lines and a torn final line are skipped. The file also tests new_temporary_path
 * with its name check, and remove_leftover_temporaries, which deletes only journal-named files
 * that look like temporaries.
 */
#include "transfer/run_journal.h"

#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace arkistomo {
namespace {

using test::TempFolder;
using test::write_file;

// All text fields are filled in so a round trip can lose none of them; only the index and outcome
// vary.
JournalEntry entry(std::int64_t index, JournalOutcome outcome) {
    JournalEntry e;
    e.index = index;
    e.outcome = outcome;
    e.action = QStringLiteral("Kopioitu");
    e.target = QStringLiteral("/kohde/2024/06/a (1).jpg");
    e.target_name = QStringLiteral("a (1).jpg");
    e.verification = QStringLiteral("Koko ja muokkausaika täsmäävät");
    e.at = QStringLiteral("2026-12-16T18:00:00");
    return e;
}

TEST(RunJournal, ReadsBackWhatWasWrittenAndIgnoresATornLastLine) {
    TempFolder tmp;
    const QString path = tmp.file("j.jsonl");
    {
        JournalWriter writer(path, AppendFile::Start::empty);
        // The temporary is named with the ".ark-" prefix, 16 lower-case hex digits and ".tmp",
        // which is the shape is_temporary_copy_name accepts.
        writer.temporary(tmp.file("2024/.ark-0123456789abcdef.tmp"));
        JournalEntry moved = entry(0, JournalOutcome::moved);
        moved.source = QString::fromUtf8("/lähde/ääkköset \"lainattu\".jpg");
        moved.target_size = 1234;
        moved.target_sha256 = QString(64, 'a');
        writer.entry(moved, true);
        // The report mark falls between entry 0 and entry 1, so only entry 1 is still owed to a
        // report.
        writer.reported(true);
        writer.entry(entry(1, JournalOutcome::copied), false);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // An unterminated fragment imitates a crash during a write; reading must skip it and keep the
    // two complete entries.
    file.write("{\"i\": 2, \"outcome\": \"cop");  // killed in the middle of a line
    file.close();

    const JournalContents read = read_journal(path);
    ASSERT_EQ(read.temporaries.size(), 1u);
    ASSERT_EQ(read.entries.size(), 2u);
    const JournalEntry& moved = read.entries.at(0);
    EXPECT_EQ(moved.outcome, JournalOutcome::moved);
    EXPECT_EQ(moved.source, QString::fromUtf8("/lähde/ääkköset \"lainattu\".jpg"));
    EXPECT_EQ(moved.target_size, 1234);
    EXPECT_EQ(moved.target_sha256, QString(64, 'a'));
    EXPECT_EQ(read.entries.at(1).target_name, QStringLiteral("a (1).jpg"));
    // next_index is one past the highest index read: entries 0 and 1 give 2.
    EXPECT_EQ(read.next_index(), 2);
    // Only what came after the last report mark is owed to a report.
    const auto owed = read.unreported();
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].index, 1);
}

TEST(RunJournal, ALaterLineForTheSameRecordWins) {
    TempFolder tmp;
    const QString path = tmp.file("j.jsonl");
    {
        JournalWriter writer(path, AppendFile::Start::empty);
        // Both lines use index 4; entries are keyed by index, so one entry remains and it holds
        // the later outcome and failure.
        writer.entry(entry(4, JournalOutcome::moved), true);
        JournalEntry kept = entry(4, JournalOutcome::delete_failed);
        kept.failure = QString::fromUtf8("a.jpg: alkuperäisen poisto epäonnistui (Permission denied)");
        writer.entry(kept, false);
    }
    const JournalContents read = read_journal(path);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries.at(4).outcome, JournalOutcome::delete_failed);
    EXPECT_EQ(read.entries.at(4).failure, QString::fromUtf8("a.jpg: alkuperäisen poisto epäonnistui (Permission denied)"));
}

TEST(RunJournal, MissingOrGarbageJournalIsEmpty) {
    TempFolder tmp;
    EXPECT_TRUE(read_journal(tmp.file("none.jsonl")).entries.empty());
    // The lines are, in turn, not JSON, an array, a negative index, and an unknown outcome, so
    // none of them yields an entry.
    write_file(tmp.file("bad.jsonl"), "not json\n[1,2]\n{\"i\": -1, \"outcome\": \"copied\"}\n{\"i\": 1, \"outcome\": \"?\"}\n");
    const JournalContents bad = read_journal(tmp.file("bad.jsonl"));
    EXPECT_TRUE(bad.entries.empty());
    // With no entries, next_index gives no value rather than zero.
    EXPECT_FALSE(bad.next_index());
}

TEST(TemporaryNames, AreShortFixedAndRecognised) {
    const QString folder = QStringLiteral("/kohde/2024/06");
    const QString a = new_temporary_path(folder);
    const QString b = new_temporary_path(folder);
    EXPECT_NE(a, b);
    // 25 is ".ark-" (5) plus 16 hex digits plus ".tmp" (4).
    EXPECT_EQ(QFileInfo(a).fileName().size(), 25);
    EXPECT_TRUE(is_temporary_copy_name(QFileInfo(a).fileName()));
    // The check rejects too few digits, upper-case hex, and an extra extension after ".tmp".
    for (const char* other : {"a.jpg", ".ark-0123.tmp", ".ark-0123456789ABCDEF.tmp", ".ark-0123456789abcdef.tmp.jpg"})
        EXPECT_FALSE(is_temporary_copy_name(QString::fromUtf8(other))) << other;
}

// Leftovers are found through the journals, in any folder, also in folders
// no later run visits and in the original folders of a killed undo; a
// name we did not make is never deleted, whatever the journal says.
TEST(LeftoverTemporaries, EveryOneTheJournalsNameIsRemovedAndNothingElse) {
    TempFolder tmp;
    const QString destination = tmp.file("kohde");
    const QString in_run_folder = QDir(destination).filePath("2019/01/.ark-00000000000000aa.tmp");
    const QString in_original_folder = tmp.file("lahde/vanha/.ark-00000000000000bb.tmp");
    const QString photo = tmp.file("lahde/vanha/IMG_0001.jpg");
    for (const QString& path : {in_run_folder, in_original_folder, photo}) write_file(path, "x");
    {
        JournalWriter run(journal_path(destination, RUN_JOURNAL_FILE_NAME), AppendFile::Start::empty);
        run.temporary(in_run_folder);
        run.temporary(photo);  // a damaged journal must not cost a photo
        JournalWriter undo(journal_path(destination, UNDO_JOURNAL_FILE_NAME), AppendFile::Start::empty);
        undo.temporary(in_original_folder);
    }
    // Only the run journal's contents are passed in, yet the undo journal's temporary is removed
    // and the undo journal file itself is deleted.
    remove_leftover_temporaries(destination, read_journal(journal_path(destination, RUN_JOURNAL_FILE_NAME)));
    EXPECT_FALSE(QFileInfo::exists(in_run_folder));
    EXPECT_FALSE(QFileInfo::exists(in_original_folder));
    // The photo is named in the journal but survives, because its name does not have the temporary
    // shape.
    EXPECT_TRUE(QFileInfo::exists(photo));
    EXPECT_FALSE(QFileInfo::exists(journal_path(destination, UNDO_JOURNAL_FILE_NAME)));
}

}  // namespace
}  // namespace arkistomo
