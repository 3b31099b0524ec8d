/*
 * Tests that run_state_damage refuses a stored run state whose record targets leave the
 * destination, whose sources are not whole absolute paths, or whose mode or policy values are
 * unknown, and that it accepts sound states, including older ones without mode or policies. The
 * second test writes a damaged state to disk and loads it with load_resume_state. It checks that
 * resume_plan, damaged_state_message and sort_worker all report it and name the state file, and
 * that the run writes nothing and leaves the stored bytes unchanged.
 */
#include "transfer/stored_state_check.h"

#include "storage/atomic_json.h"
#include "support/fixtures.h"
#include "transfer/record_json.h"
#include "transfer/resume_plan.h"
#include "transfer/run_state.h"
#include "transfer/sort_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

// Builds a running move-mode state with one image record whose target is relative_target and whose
// source defaults to an absolute path; each case changes one field of it so that exactly one
// reason is expected.
json state_with(const QString& relative_target, const QString& source = "/kuvat/a.jpg") {
    MediaRecord record{source, MEDIA_IMAGE, LocalDateTime::from_parts(2024, 6, 1, 12, 0, 0), DATE_SOURCE_EXIF,
                       relative_target};
    return {{"status", "running"},
            {"mode", "move"},
            {"policies", {{"duplicate_policy", "sha256"}, {"only_new", true}, {"rename_policy", "original"},
                          {"verify_policy", "size_mtime"}}},
            {"records", json::array({record_to_data(record)})},
            {"next_index", 0}};
}

TEST(StoredStateCheck, RefusesPathsLeavingTheDestinationAndUnknownValues) {
    struct Case {
        const char* label;
        json state;
        const char* damage;  ///< a piece of the reason; empty: the state is sound
    };
    json unknown_mode = state_with("2024/06");
    unknown_mode["mode"] = "delete";
    json unknown_policy = state_with("2024/06");
    unknown_policy["policies"]["duplicate_policy"] = "overwrite";
    json unknown_rename = state_with("2024/06");
    // A number rather than text: the expected reason prints it unquoted, as 7, instead of in
    // quotes.
    unknown_rename["policies"]["rename_policy"] = 7;
    json unknown_verify = state_with("2024/06");
    unknown_verify["policies"]["verify_policy"] = "none";
    json older = state_with("2024/06");
    // Removing both keys gives a state without these fields; it must be read with the defaults,
    // not reported as damaged.
    older.erase("mode");
    older.erase("policies");
    json unreadable_record = state_with("2024/06");
    // This second record has a target that leaves the destination, yet the case expects a sound
    // state: a record that cannot be read is left out before its path is checked.
    unreadable_record["records"].push_back({{"relative_target", "../ulos"}, {"width", "abc"}});
    const Case cases[] = {
        {"sound", state_with("2024/06"), ""},
        {"sound, Windows separators", state_with("2024\\06 Kesäkuu"), ""},
        {"no mode or policies: the defaults", older, ""},
        {"a record that cannot be read is left out anyway", unreadable_record, ""},
        {"parent step", state_with("../outside"), "tiedoston 1 kohdekansio \"../outside\""},
        {"parent step inside", state_with("2024/../../outside"), "ei pysy kohdekansion sisällä"},
        {"parent step, Windows separator", state_with("2024\\..\\..\\x"), "ei pysy kohdekansion sisällä"},
        {"absolute", state_with("/etc"), "ei pysy kohdekansion sisällä"},
        {"absolute, Windows", state_with("\\Windows"), "ei pysy kohdekansion sisällä"},
        {"drive", state_with("C:/Users"), "ei pysy kohdekansion sisällä"},
        {"drive-relative", state_with("D:kuvat"), "ei pysy kohdekansion sisällä"},
        {"relative source", state_with("2024/06", "kuvat/a.jpg"), "lähdepolku \"kuvat/a.jpg\""},
        {"source with a parent step", state_with("2024/06", "/kuvat/../etc/a.jpg"), "ei ole kokonainen polku"},
        {"mode", unknown_mode, "tuntematon mode-arvo \"delete\""},
        {"same-name policy", unknown_policy, "tuntematon duplicate_policy-arvo \"overwrite\""},
        {"renaming policy not text", unknown_rename, "tuntematon rename_policy-arvo 7"},
        {"verification policy", unknown_verify, "tuntematon verify_policy-arvo \"none\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString damage = run_state_damage(c.state);
        // An empty damage string marks a sound case. For damaged ones the reason must contain the
        // expected fragment, and resume_plan must report the very same reason as run_state_damage.
        if (*c.damage == '\0') {
            EXPECT_EQ(damage, QString());
        } else {
            EXPECT_TRUE(damage.contains(QString::fromUtf8(c.damage))) << damage.toStdString();
            EXPECT_EQ(resume_plan(c.state).damage, damage);
        }
    }
}

// A resumed run of a damaged state must write nothing, outside the
// destination least of all, and must leave the state as it was.
TEST(StoredStateCheck, AResumedRunOfADamagedStateTouchesNothing) {
    test::TempFolder tmp;
    const QString destination = tmp.file("kohde");
    const QString source = tmp.file("lahde/a.jpg");
    test::write_file(source, "AAAA");
    const QString state_file = tmp.file("kohde/Arkistomo_raportit/kesken_oleva_ajo.json");
    // The target "../ulkopuolella" resolves to tmp/ulkopuolella, one level above kohde; the later
    // check that this path does not exist shows nothing was written outside.
    atomic_json_write(state_file, state_with("../ulkopuolella", source));
    QFile before(state_file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The raw bytes are kept so the end of the test can compare the file exactly, not merely parse
    // it again.
    const QByteArray stored = before.readAll();
    before.close();

    const auto state = load_resume_state(destination);
    ASSERT_TRUE(state);
    const ResumePlan plan = resume_plan(*state);
    EXPECT_FALSE(plan.damage.isEmpty());
    const QString message = damaged_state_message(destination, plan.damage);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(state_file))) << message.toStdString();

    std::atomic<bool> cancel{false};
    QString error;
    // Only WorkerError events are kept; the run must fail with a message that names the state
    // file.
    sort_worker(resume_request(plan, destination), cancel, [&](SortEvent e) {
        if (auto* failed = std::get_if<WorkerError>(&e)) error = failed->message;
    });
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(state_file))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.file("ulkopuolella")));
    EXPECT_TRUE(QFileInfo::exists(source));
    QFile after(state_file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), stored);
    // Exactly one file may remain in the reports folder, so no report, manifest or other file was
    // added by the refused run; listing hidden files as well means a hidden temporary file would
    // also fail this check.
    EXPECT_EQ(QDir(tmp.file("kohde/Arkistomo_raportit")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"kesken_oleva_ajo.json"});
}

}  // namespace
}  // namespace arkistomo
