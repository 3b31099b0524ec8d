/*
 * Tests the saved state of an unfinished run. run_state_path puts "kesken_oleva_ajo.json" in the
 * report folder and creates that folder. load_resume_state and resumable_remaining judge the
 * status, records and next_index to decide whether a run can go on, and both bring next_index
 * forward from the run's journal. RunStateDocument writes the state atomically with each record
 * packed, and its bytes must equal json_text of the whole tree. stored_next_index reads the
 * counter from a number or from text holding a whole number.
 */
#include "transfer/run_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "storage/atomic_json.h"
#include "support/fixtures.h"
#include "transfer/record_json.h"
#include "transfer/run_journal.h"

namespace arkistomo {
namespace {

using test::TempFolder;
using json = nlohmann::ordered_json;

TEST(RunStatePath, LivesInTheReportFolderWhichItCreates) {
    TempFolder dir;
    // Unlike load_resume_state, which must create nothing, this call makes the report folder.
    QString path = run_state_path(dir.file("dest"));
    EXPECT_EQ(path,
              QDir::toNativeSeparators(dir.file("dest/Arkistomo_raportit/kesken_oleva_ajo.json")));
    EXPECT_TRUE(QFileInfo(dir.file("dest/Arkistomo_raportit")).isDir());
}

// One row of the table: a label for failure messages, the raw file bytes and the expected verdict.
struct StateCase {
    const char* label;
    QByteArray content;
    bool resumable;
};

TEST(LoadResumeState, JudgesStatusRecordsAndNextIndex) {
    // Resumable only when status is exactly "running", "cancelled" or "error" as text, records is
    // an array and next_index lies below its size. A missing, null or empty next_index reads as 0,
    // and text holding a whole number counts. Negative, fractional, boolean, huge or non-numeric
    // values reject the state. Broken, non-UTF-8, empty or deeply nested files must give no state
    // rather than throw.
    const StateCase cases[] = {
        {"running at 0", R"({"status": "running", "records": [{}, {}], "next_index": 0})", true},
        {"cancelled at 40 of 100 style",
         R"({"status": "cancelled", "records": [{}, {}], "next_index": 1})", true},
        {"error", R"({"status": "error", "records": [{}], "next_index": 0})", true},
        {"finished: next equals count",
         R"({"status": "running", "records": [{}, {}], "next_index": 2})", false},
        {"next beyond count", R"({"status": "running", "records": [{}], "next_index": 7})", false},
        {"other status", R"({"status": "done", "records": [{}], "next_index": 0})", false},
        {"status in other case", R"({"status": "Running", "records": [{}], "next_index": 0})",
         false},
        {"status not text", R"({"status": 1, "records": [{}], "next_index": 0})", false},
        {"status missing", R"({"records": [{}], "next_index": 0})", false},
        {"records an object", R"({"status": "running", "records": {"a": 1}, "next_index": 0})",
         false},
        {"records missing", R"({"status": "running", "next_index": 0})", false},
        {"no records left to do", R"({"status": "running", "records": []})", false},
        {"records that are numbers are still a list",
         R"({"status": "running", "records": [1, 2, 3], "next_index": 2})", true},
        {"next_index missing", R"({"status": "running", "records": [{}]})", true},
        {"next_index null", R"({"status": "running", "records": [{}], "next_index": null})", true},
        {"next_index empty text", R"({"status": "running", "records": [{}], "next_index": ""})",
         true},
        {"next_index as text", R"({"status": "running", "records": [{}, {}], "next_index": "1"})",
         true},
        {"next_index abc", R"({"status": "running", "records": [{}, {}], "next_index": "abc"})",
         false},
        {"next_index -5", R"({"status": "running", "records": [{}, {}], "next_index": -5})", false},
        {"next_index text -5", R"({"status": "running", "records": [{}, {}], "next_index": "-5"})",
         false},
        {"next_index a fraction",
         R"({"status": "running", "records": [{}, {}], "next_index": 1.5})", false},
        {"next_index a flag", R"({"status": "running", "records": [{}, {}], "next_index": true})",
         false},
        {"next_index huge",
         R"({"status": "running", "records": [{}], "next_index": 99999999999999999999})", false},
        {"top level array", R"([{"status": "running", "records": [{}]}])", false},
        {"truncated", R"({"status": "running", "records": [{}, {)", false},
        {"not UTF-8", "{\"status\": \"running\", \"records\": [{\"source\": \"\xE4\"}]}", false},
        {"empty file", "", false},
        {"deep nesting", QByteArray(100000, '['), false},
    };
    for (const StateCase& c : cases) {
        // A fresh folder for each case, so no earlier file leaks into the next case.
        TempFolder dir;
        test::write_file(dir.file("Arkistomo_raportit/kesken_oleva_ajo.json"), c.content);
        EXPECT_EQ(load_resume_state(dir.path()).has_value(), c.resumable) << c.label;
        // The lighter count must reach the same verdict as the full load on every case.
        EXPECT_EQ(resumable_remaining(dir.path()).has_value(), c.resumable) << c.label << " (skimmed)";
    }
}

TEST(LoadResumeState, ReturnsTheStoredState) {
    TempFolder dir;
    // Keys the loader does not judge, version and cancelled_at, are included to show that they
    // come back unchanged.
    json state = {{"version", "2.0.1"},
                  {"status", "cancelled"},
                  {"records", json::array({1, 2})},
                  {"next_index", 1},
                  {"cancelled_at", "2024-06-01T10:00:00"}};
    atomic_json_write(run_state_path(dir.path()), state);
    std::optional<json> loaded = load_resume_state(dir.path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, state);
    // ordered_json keeps insertion order, so the first key must still be "version".
    EXPECT_EQ(loaded->begin().key(), "version");  // order kept
}

TEST(LoadResumeState, NeverReadsALeftoverTemporaryAndMakesNoFolders) {
    TempFolder dir;
    // Only the temporary exists; the loader must not fall back to it.
    test::write_file(dir.file("Arkistomo_raportit/kesken_oleva_ajo.json.tmp"),
                     R"({"status": "running", "records": [{}], "next_index": 0})");
    EXPECT_FALSE(load_resume_state(dir.path()));
    // A path that does not exist, such as a destination still being typed, gives nothing and
    // creates nothing.
    EXPECT_FALSE(load_resume_state(dir.path() + "/typed/so/far"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("typed")));
}

// A run no longer rewrites the state after every record; the journal holds
// its progress, and a reader must never see less than what was done.
TEST(LoadResumeState, BringsNextIndexAndUpdatedAtUpFromTheJournal) {
    TempFolder dir;
    // The file says next_index 0; the two journal entries below, for indexes 0 and 1, must raise
    // it to 2.
    json state = {{"status", "running"}, {"records", json::array({1, 2, 3, 4})}, {"next_index", 0},
                  {"resumed_at", "2026-01-01T00:00:00"}};
    atomic_json_write(run_state_path(dir.path()), state);
    {
        // Start::empty begins a new journal. The inner block closes the writer so that its lines
        // are on disk before the load.
        JournalWriter journal(journal_path(dir.path(), RUN_JOURNAL_FILE_NAME), AppendFile::Start::empty);
        for (int i = 0; i < 2; ++i) {
            JournalEntry e;
            e.index = i;
            e.outcome = JournalOutcome::copied;
            e.at = QStringLiteral("2026-12-16T18:0%1:00").arg(i);
            journal.entry(e, false);
        }
    }
    std::optional<json> loaded = load_resume_state(dir.path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)["next_index"], 2);
    // Four records minus next_index 2 leaves 2.
    EXPECT_EQ(resumable_remaining(dir.path()), 2);
    // updated_at comes from the latest journal entry's time, the one made with i = 1.
    EXPECT_EQ((*loaded)["updated_at"], "2026-12-16T18:01:00");
    // Where a run would have put it: right after "next_index".
    std::vector<std::string> keys;
    for (auto it = loaded->begin(); it != loaded->end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"status", "records", "next_index", "updated_at", "resumed_at"}));
}

// Killed after its last record but before its reports: every record is
// handled, yet the moves must still reach a manifest, so the state stays
// resumable until a run writes them.
TEST(LoadResumeState, AllHandledButUnreportedStaysResumable) {
    TempFolder dir;
    // One record, with next_index 0 on disk.
    atomic_json_write(run_state_path(dir.path()), json{{"status", "running"}, {"records", json::array({1})}, {"next_index", 0}});
    const QString path = journal_path(dir.path(), RUN_JOURNAL_FILE_NAME);
    {
        JournalWriter journal(path, AppendFile::Start::empty);
        JournalEntry e;
        e.outcome = JournalOutcome::moved;
        // Only the outcome is set, yet the load counts this entry as the one record handled.
        journal.entry(e, false);
    }
    std::optional<json> loaded = load_resume_state(dir.path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)["next_index"], 1);
    // A count of 0 is still a value: the state stays resumable until its reports are recorded.
    EXPECT_EQ(resumable_remaining(dir.path()), 0);
    // Start::keep appends to the existing journal. reported(true) records that the reports were
    // written, and after it the state is nothing to resume.
    JournalWriter(path, AppendFile::Start::keep).reported(true);
    EXPECT_FALSE(load_resume_state(dir.path()));
    EXPECT_FALSE(resumable_remaining(dir.path()));
}

/// The bytes write() leaves at a fresh path, and that it leaves no ".tmp".
std::string written(const RunStateDocument& document) {
    // The subfolder "tila" is not made here, so write() must create it. When no file results, "(no
    // file)" makes the comparison fail visibly.
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("tila/kesken_oleva_ajo.json"));
    document.write(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions returning
    // void.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".tmp")));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(no file)");
}

TEST(RunStateDocument, WritesExactlyWhatTheWholeStateWouldGive) {
    MediaRecord a;
    a.source = QString::fromUtf8("/lähde/a \"1\".jpg");
    a.relative_target = QStringLiteral("2024/06");
    a.issues = QStringList{QStringLiteral("yksi"), QStringLiteral("kaksi")};
    // Every character the printer escapes, and text it does not.
    a.device_raw = QString::fromUtf8("Canon\t\"EOS\"\\5D\n\r\b\f\x01\x1f\x7f ß 😀");
    a.device_name = QStringLiteral("Canon EOS 5D");
    a.capture_date = LocalDateTime::from_parts(2024, 6, 23, 14, 28, 55);
    // 5,000,000,000 is beyond 32 bits, so the size must be written as a 64-bit number.
    a.size_bytes = 5'000'000'000;
    a.width = 4000;
    a.excluded_from_run = true;
    MediaRecord b;
    // Height 0 and a one-element issue list cover zero and single-item values.
    b.height = 0;
    b.issues = QStringList{QStringLiteral("vain yksi")};
    // The null "records" is a slot that the document fills from the vector of records.
    json header = {{"version", "2.0.1"}, {"status", "running"}, {"records", nullptr}, {"next_index", 0}};
    json whole = header;
    whole["records"] = json::array({record_to_data(a), record_to_data(b)});
    EXPECT_EQ(written(RunStateDocument(header, {a, b})), json_text(whole));
    json empty = header;
    empty["records"] = json::array();
    // An empty vector must give an empty array, not null.
    EXPECT_EQ(written(RunStateDocument(header, {})), json_text(empty));
    // A stored state keeps its records as stored, unreadable ones too.
    whole["records"].push_back("not a record");
    whole["cancelled_at"] = "2026-12-16T18:00:00";
    // Built from a whole stored state, the document writes records as they are, without checking
    // them as records.
    EXPECT_EQ(written(RunStateDocument(whole)), json_text(whole));
    whole["records"] = "not a list";
    EXPECT_EQ(written(RunStateDocument(whole)), json_text(whole));
    whole["records"] = {{"an object", {1, 2}}};  // nested lines keep their indentation
    EXPECT_EQ(written(RunStateDocument(whole)), json_text(whole));
}

// A state read from its file holds each record packed (a large run's
// state would take hundreds of megabytes as a tree): every record reads
// back as it was written, and the state rewritten from it is the same file.
TEST(LoadResumeState, KeepsRecordsPackedAndGivesThemBackUnchanged) {
    TempFolder dir;
    MediaRecord a;
    a.source = QString::fromUtf8("/lähde/a \"1\".jpg");
    a.relative_target = QStringLiteral("2024/06");
    a.size_bytes = 5'000'000'000;
    a.width = 4000;
    a.issues = QStringList{QStringLiteral("yksi"), QStringLiteral("kaksi")};
    a.excluded_from_run = true;
    MediaRecord b;
    b.source = QStringLiteral("/lähde/b.mp4");
    const json header = {{"version", "2.0.1"}, {"status", "running"}, {"records", nullptr}, {"next_index", 0}};
    const std::vector<MediaRecord> both = {a, b};
    const RunStateDocument document(header, both);
    document.write(run_state_path(dir.path()));
    std::optional<json> loaded = load_resume_state(dir.path());
    ASSERT_TRUE(loaded);
    const json& records = loaded->at("records");
    ASSERT_EQ(records.size(), 2u);
    // Each loaded record is binary, not a JSON tree. unpacked_record turns it back into the object
    // that record_to_data made.
    EXPECT_TRUE(records[0].is_binary());
    EXPECT_EQ(unpacked_record(records[0]), record_to_data(a));
    EXPECT_EQ(unpacked_record(records[0]).begin().key(), "source");  // order kept
    // The second record round-trips through record_from_data to the same source path.
    EXPECT_EQ(record_from_data(unpacked_record(records[1]))->source, b.source);
    // Rewriting from the loaded state must give the same bytes as the first write.
    EXPECT_EQ(written(RunStateDocument(*loaded)), written(document));
}

TEST(RunStateDocument, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("kesken_oleva_ajo.json"));
    // "old" stands for the previous good state, which a failed write must leave untouched.
    test::write_file(path, "old");
    json header = {{"status", "running"}, {"records", nullptr}, {"next_index", 0}};
    // A text that is not UTF-8 cannot be written as JSON: the write fails
    // half-way, after the header.
    header["next_index"] = "\xff";
    EXPECT_ANY_THROW(RunStateDocument(header, {MediaRecord{}}).write(path));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // The temporary is removed on failure as well as on success.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".tmp")));
}

TEST(StoredNextIndex, ReadsNumbersAndTextsOfWholeNumbers) {
    // Missing, null and empty read as 0. Spaces around the digits and a whole float such as 3.0
    // are accepted. Text with a non-digit, or an array, gives no value.
    const std::pair<json, std::optional<std::int64_t>> cases[] = {
        {json::object(), 0},
        {json{{"next_index", nullptr}}, 0},
        {json{{"next_index", ""}}, 0},
        {json{{"next_index", 40}}, 40},
        {json{{"next_index", " 12 "}}, 12},
        {json{{"next_index", 3.0}}, 3},
        {json{{"next_index", "x1"}}, std::nullopt},
        {json{{"next_index", json::array()}}, std::nullopt},
    };
    // state.dump() names the failing case in the message.
    for (const auto& [state, expected] : cases)
        EXPECT_EQ(stored_next_index(state), expected) << state.dump();
}

}  // namespace
}  // namespace arkistomo
