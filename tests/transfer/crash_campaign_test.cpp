// Runs killed at chosen and at random moments, then resumed and (for
// moves) undone: nothing may be lost, duplicated or left half-written.
//
// Each run goes in a child process that dies by SIGKILL or _exit, as a
// closed window or a power cut would end it; the resume and the undo then
// run here. The seed of the random kills is printed, and the variable
// ARKISTOMO_CRASH_SEED repeats a failing campaign.

#include "planning/file_hash.h"
#include "support/fixtures.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/move_manifest.h"
#include "transfer/resume_plan.h"
#include "transfer/run_history.h"
#include "transfer/run_journal.h"
#include "transfer/run_state.h"
#include "transfer/sort_worker.h"
#include "transfer/undo_worker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace arkistomo {
namespace {

using test::write_file;

/// Where a child run dies on its own, at the n-th file.
enum class KillPoint {
    random_signal,
    mid_copy,
    after_copy,
    before_delete,
    after_delete,
    before_rename,
    after_rename,
    rename_line_lost
};

const char* name_of(KillPoint p) {
    switch (p) {
        case KillPoint::random_signal: return "SIGKILL at a random moment";
        case KillPoint::mid_copy: return "half-written temporary copy";
        case KillPoint::after_copy: return "copy in place, not yet written down";
        case KillPoint::before_delete: return "move written down, original not yet deleted";
        case KillPoint::after_delete: return "original deleted";
        case KillPoint::before_rename: return "rename written down, not yet made";
        case KillPoint::after_rename: return "renamed, not yet written down as a move";
        case KillPoint::rename_line_lost: return "renamed, the rename's own journal line lost with the power";
    }
    return "";
}

/// The real file system, with a death at the chosen point of the n-th file.
struct DyingTransfer : FileTransfer {
    KillPoint point = KillPoint::random_signal;
    int at = 0;
    int copies = 0;
    int removes = 0;
    void copy_file(const QString& s, const QString& t, const QString& tmp, bool durable) override {
        if (point == KillPoint::mid_copy && copies == at) {
            write_file(tmp, "half");
            ::_exit(9);
        }
        real_file_transfer().copy_file(s, t, tmp, durable);
        if (point == KillPoint::after_copy && copies == at) ::_exit(9);
        ++copies;
    }
    void remove_file(const QString& p) override {
        if (point == KillPoint::before_delete && removes == at) ::_exit(9);
        real_file_transfer().remove_file(p);
        if (point == KillPoint::after_delete && removes == at) ::_exit(9);
        ++removes;
    }
    void move_file(const QString& f, const QString& t, const QString& tmp) override {
        real_file_transfer().move_file(f, t, tmp);
    }
    bool other_volume = false;  ///< folders report another volume: moves copy
    int renames = 0;
    sys::FileIdentity identity(const QString& p) override {
        sys::FileIdentity id = real_file_transfer().identity(p);
        if (other_volume && QFileInfo(p).isDir()) ++id.volume;
        return id;
    }
    bool rename_within_volume(const QString& f, const QString& t) override {
        if (point == KillPoint::before_rename && renames == at) ::_exit(9);
        const bool renamed = real_file_transfer().rename_within_volume(f, t);
        if ((point == KillPoint::after_rename || point == KillPoint::rename_line_lost) && renames == at) ::_exit(9);
        ++renames;
        return renamed;
    }
};

QByteArray content_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int journal_lines(const QString& path) { return static_cast<int>(content_of(path).count('\n')); }

QStringList files_below(const QString& folder, QDir::Filters extra = {}) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | extra, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains("/Arkistomo_raportit/")) out << path;
    }
    return out;
}

struct Campaign {
    test::TempFolder tmp;
    QString source = tmp.file("lahde");
    QString destination = tmp.file("kohde");
    QString mode;
    QString duplicate_policy = "rename";
    bool across_volumes = false;  ///< the target folders report another volume: moves copy
    std::vector<MediaRecord> records;
    std::map<QString, QByteArray> originals;  // source path → content
    std::map<QString, QByteArray> others;     // files the destination held before

    Campaign(const QString& run_mode, bool same_names_in_destination, int count) : mode(run_mode) {
        for (int i = 0; i < count; ++i) {
            const QString name = QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0'));
            const QString path = QDir(source).filePath(QString("kansio%1/%2").arg(i % 3).arg(name));
            const QByteArray content = QByteArray::number(i) + QByteArray(2000 + 37 * i, char('a' + i % 26));
            write_file(path, content);
            originals[path] = content;
            MediaRecord r{path, MEDIA_IMAGE, LocalDateTime::from_parts(2024, 6, 1 + i % 2, 12, 0, 0),
                          DATE_SOURCE_EXIF, QString("2024/06/%1").arg(1 + i % 2)};
            r.size_bytes = content.size();
            records.push_back(r);
            if (same_names_in_destination) {
                const QString taken = QDir(destination).filePath(r.relative_target + "/" + name);
                write_file(taken, "muu sisältö " + QByteArray::number(i));
                others[taken] = content_of(taken);
            }
        }
    }

    SortRequest request() const {
        SortRequest r;
        r.destination = destination;
        r.mode = mode;
        r.policies.duplicate_policy = duplicate_policy;
        r.records = records;
        r.run_source = source;
        return r;
    }

    /// Runs in a child that dies as asked; false when the child could not run.
    void run_and_kill(KillPoint point, int at, std::mt19937& random) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DyingTransfer dying;
            dying.point = point;
            dying.at = at;
            dying.other_volume = across_volumes;
            std::atomic<bool> cancel{false};
            SortEnvironment env;
            env.files = &dying;
            sort_worker(request(), cancel, [](SortEvent) {}, env);
            ::_exit(0);
        }
        if (point == KillPoint::random_signal) {
            const QString journal = QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_ajo.jsonl");
            const int lines = std::uniform_int_distribution<int>(0, 2 * static_cast<int>(records.size()))(random);
            for (int waited = 0; waited < 20000 && journal_lines(journal) < lines; ++waited) {
                if (::waitpid(child, nullptr, WNOHANG) == child) return;
                ::usleep(200);
            }
            ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
            ::kill(child, SIGKILL);
        }
        ::waitpid(child, nullptr, 0);
        if (point == KillPoint::rename_line_lost) drop_last_rename_line();
    }

    /// A power cut keeps the rename (the folder reached the disk) but loses
    /// the journal's unflushed tail, the rename's own line included.
    void drop_last_rename_line() const {
        const QString journal = QDir(destination).filePath("Arkistomo_raportit/kesken_oleva_ajo.jsonl");
        QByteArray lines = content_of(journal);
        const qsizetype last = lines.lastIndexOf('\n', lines.size() - 2) + 1;
        ASSERT_TRUE(lines.mid(last).startsWith("{\"rename\"")) << lines.mid(last).toStdString();
        lines.truncate(last);
        write_file(journal, lines);
    }

    /// Resumes the killed run. Without any state or report the run was
    /// killed before it wrote its state, so before its first record: the
    /// user starts it again.
    void resume() {
        DyingTransfer living;  // never dies; the volumes as the killed run saw them
        living.at = -1;
        living.other_volume = across_volumes;
        SortEnvironment env;
        env.files = &living;
        const auto state = load_resume_state(destination);
        if (!state) {
            clean_up_destination(destination);  // as the resume command does
            const QDir reports(QDir(destination).filePath("Arkistomo_raportit"));
            if (reports.exists("kesken_oleva_ajo.json") || !reports.entryList({"jarjestely_*.csv"}).isEmpty()) return;
            std::atomic<bool> cancel{false};
            sort_worker(request(), cancel, [](SortEvent) {}, env);
            return;
        }
        const SortRequest r = resume_request(resume_plan(*state), destination);
        std::atomic<bool> cancel{false};
        bool done = false;
        sort_worker(r, cancel, [&](SortEvent e) { done = done || std::holds_alternative<SortDone>(e); }, env);
        EXPECT_TRUE(done);
    }

    void undo_everything() {
        for (int round = 0; round < 5; ++round) {
            const auto path = find_latest_move_manifest(destination);
            if (!path) return;
            const auto manifest = read_move_manifest(*path);
            std::atomic<bool> cancel{false};
            undo_worker(destination, *path, manifest, pending_manifest_entries(manifest), cancel, [](UndoEvent) {});
        }
    }

    /// Digest → how many files below the destination hold it (reports aside).
    std::map<QByteArray, int> destination_contents() const {
        std::map<QByteArray, int> found;
        for (const QString& path : files_below(destination)) ++found[content_of(path)];
        return found;
    }

    void check_copy() const {
        auto found = destination_contents();
        for (const auto& [path, content] : originals) {
            EXPECT_EQ(content_of(path), content) << "the original stays: " << path.toStdString();
            EXPECT_EQ(found[content], 1) << "copied exactly once: " << path.toStdString();
        }
        check_common();
    }

    void check_move_undone() const {
        auto found = destination_contents();
        int left_in_destination = 0;
        for (const auto& [path, content] : originals) {
            EXPECT_EQ(content_of(path), content) << "back in its place: " << path.toStdString();
            EXPECT_LE(found[content], 1) << "never duplicated: " << path.toStdString();
            left_in_destination += found[content];
        }
        // Also the copy that was renamed into place but not yet written
        // down when the run died: the resume finished its move.
        EXPECT_EQ(left_in_destination, 0);
        check_common();
    }

    /// Adds, after the other records, a file of the same bytes under another
    /// name in another folder for each of the first `count` records, going
    /// to the same target folder.
    void add_same_content_under_other_names(int count) {
        for (int i = 0; i < count; ++i) {
            MediaRecord twin = records[i];
            twin.source = QDir(source).filePath(QString("muut/%1 (1).jpg").arg(QFileInfo(records[i].source).baseName()));
            write_file(twin.source, originals.at(records[i].source));
            originals[twin.source] = originals.at(records[i].source);
            records.push_back(twin);
        }
    }

    void check_common() const {
        for (const auto& [path, content] : others) EXPECT_EQ(content_of(path), content) << path.toStdString();
        for (const QString& path : files_below(tmp.path())) {
            const QString name = QFileInfo(path).fileName();
            EXPECT_FALSE(is_temporary_copy_name(name) || name.contains("arkistomo-kesken")) << path.toStdString();
            EXPECT_FALSE(name.contains(" (2)")) << "numbered duplicate: " << path.toStdString();
        }
        const QString reports = QDir(destination).filePath("Arkistomo_raportit/");
        EXPECT_FALSE(QFileInfo::exists(reports + "kesken_oleva_ajo.json"));
        EXPECT_FALSE(QFileInfo::exists(reports + "kesken_oleva_ajo.jsonl"));
        EXPECT_FALSE(QFileInfo::exists(reports + "kesken_oleva_kumous.jsonl"));
        for (const QString& name : QDir(reports).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.endsWith(".tmp") || name.startsWith(".arkistomo_kirjoitustesti_"))
                << "left in the report folder: " << name.toStdString();
    }
};

/// Every file below a folder by its path relative to the folder, with the
/// SHA-256 of its content; reports aside.
std::map<std::string, std::string> tree(const QString& folder) {
    std::map<std::string, std::string> out;
    for (const QString& path : files_below(folder))
        out[QDir(folder).relativeFilePath(path).toStdString()] = sha256_file(path).toStdString();
    return out;
}

// A campaign's seed, printed so that a failing campaign can be repeated.
unsigned campaign_seed() {
    const char* fixed = std::getenv("ARKISTOMO_CRASH_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("crash campaign seed: %u (ARKISTOMO_CRASH_SEED=%u repeats it)\n", seed, seed);
    return seed;
}

TEST(CrashCampaign, KilledRunsResumeAndUndoWithoutLossDuplicatesOrLeftovers) {
    const unsigned seed = campaign_seed();
    std::mt19937 random(seed);
    constexpr int kRecords = 24;
    struct Way {
        const char* label;
        QString mode;
        bool across_volumes;
        std::vector<KillPoint> points;
    };
    const Way ways[] = {
        {"copy", "copy", false,
         {KillPoint::mid_copy, KillPoint::after_copy, KillPoint::random_signal, KillPoint::random_signal}},
        // Within one volume a move is a rename.
        {"move by rename", "move", false,
         {KillPoint::before_rename, KillPoint::after_rename, KillPoint::rename_line_lost, KillPoint::random_signal,
          KillPoint::random_signal}},
        {"move across volumes", "move", true,
         {KillPoint::mid_copy, KillPoint::after_copy, KillPoint::random_signal, KillPoint::random_signal,
          KillPoint::before_delete, KillPoint::after_delete}},
    };
    for (const Way& way : ways) {
        for (const bool same_names : {false, true}) {
            for (KillPoint point : way.points) {
                const int at = std::uniform_int_distribution<int>(0, kRecords - 1)(random);
                SCOPED_TRACE(QString("%1, %2, %3 at file %4, seed %5")
                                 .arg(way.label, same_names ? "same names in destination" : "empty destination",
                                      name_of(point))
                                 .arg(at)
                                 .arg(seed)
                                 .toStdString());
                Campaign c(way.mode, same_names, kRecords);
                c.across_volumes = way.across_volumes;
                c.run_and_kill(point, at, random);
                c.resume();
                if (way.mode == "move") {
                    c.undo_everything();
                    c.check_move_undone();
                } else {
                    c.check_copy();
                }
            }
        }
    }
}

// A move killed and resumed ends file by file as the same move run without
// the kill, also where another source with the same bytes under another
// name goes to the same folder: only the journal's own record of a copy
// makes a record done, never an identical file that happens to be there.
TEST(CrashCampaign, AResumedMoveEndsLikeAnUninterruptedOne) {
    const unsigned seed = campaign_seed();
    std::mt19937 random(seed);
    constexpr int kRecords = 12, kTwins = 6;
    Campaign whole("move", false, kRecords);
    whole.add_same_content_under_other_names(kTwins);
    {
        std::atomic<bool> cancel{false};
        sort_worker(whole.request(), cancel, [](SortEvent) {});
    }
    const std::pair<bool, std::vector<KillPoint>> ways[] = {
        {true, {KillPoint::after_copy, KillPoint::before_delete, KillPoint::after_delete, KillPoint::random_signal}},
        {false, {KillPoint::before_rename, KillPoint::after_rename, KillPoint::rename_line_lost, KillPoint::random_signal}},
    };
    for (const auto& [across_volumes, points] : ways) {
        for (KillPoint point : points) {
            const int at = std::uniform_int_distribution<int>(0, kRecords - 1)(random);
            SCOPED_TRACE(QString("%1, %2 at file %3, seed %4")
                             .arg(across_volumes ? "move across volumes" : "move by rename", name_of(point))
                             .arg(at)
                             .arg(seed)
                             .toStdString());
            Campaign c("move", false, kRecords);
            c.across_volumes = across_volumes;
            c.add_same_content_under_other_names(kTwins);
            c.run_and_kill(point, at, random);
            c.resume();
            EXPECT_EQ(tree(c.source), tree(whole.source));
            EXPECT_EQ(tree(c.destination), tree(whole.destination));
            c.check_common();
        }
    }
}

// A journal lost or damaged by a power cut: no original is lost, and the
// temporary copy of the record in flight goes although no journal names it.
TEST(CrashCampaign, ADamagedJournalLosesNothingAndLeavesNoTemporaryCopy) {
    const unsigned seed = campaign_seed();
    std::mt19937 random(seed);
    constexpr int kRecords = 12;
    const std::pair<const char*, std::function<QByteArray(const QByteArray&)>> damages[] = {
        {"emptied", [](const QByteArray&) { return QByteArray(); }},
        {"cut in half", [](const QByteArray& j) { return j.left(j.size() / 2); }},
        {"garbage", [](const QByteArray& j) { return QByteArray(j.size(), '\x7f'); }},
    };
    struct Way {
        const char* label;
        QString mode;
        bool across_volumes;
        KillPoint point;
    };
    const Way ways[] = {
        {"copy", "copy", false, KillPoint::mid_copy},
        {"move across volumes", "move", true, KillPoint::mid_copy},
        {"move by rename", "move", false, KillPoint::after_rename},
    };
    for (const Way& way : ways) {
        for (const auto& [what, damage] : damages) {
            const int at = std::uniform_int_distribution<int>(1, kRecords - 1)(random);
            SCOPED_TRACE(QString("%1, journal %2, killed (%3) at file %4, seed %5")
                             .arg(way.label, what, name_of(way.point)).arg(at).arg(seed).toStdString());
            Campaign c(way.mode, false, kRecords);
            c.duplicate_policy = "sha256";
            c.across_volumes = way.across_volumes;
            c.run_and_kill(way.point, at, random);
            const QString journal = QDir(c.destination).filePath("Arkistomo_raportit/kesken_oleva_ajo.jsonl");
            write_file(journal, damage(content_of(journal)));
            c.resume();
            auto found = c.destination_contents();
            for (const auto& [path, content] : c.originals)
                EXPECT_TRUE(content_of(path) == content || found[content] == 1) << "lost: " << path.toStdString();
            c.check_common();
        }
    }
}

// A new sort started with the preview made before a killed move, instead
// of a resume: the recovery of the killed run's moves runs first, and the
// new run neither fails on the originals it moved nor leaves a file in two
// places or outside every manifest.
TEST(CrashCampaign, ANewRunAfterAKilledMoveLeavesEveryFileInOnePlace) {
    const unsigned seed = campaign_seed();
    std::mt19937 random(seed);
    constexpr int kRecords = 12;
    const std::pair<KillPoint, bool> points[] = {
        {KillPoint::after_copy, true},     {KillPoint::before_delete, true},  // across volumes
        {KillPoint::before_rename, false}, {KillPoint::after_rename, false},  // by rename
        {KillPoint::rename_line_lost, false},
    };
    for (const bool same_names : {false, true}) {
        for (const auto& [point, across_volumes] : points) {
            const int at = std::uniform_int_distribution<int>(1, kRecords - 2)(random);
            SCOPED_TRACE(QString("%1, %2 at file %3, seed %4")
                             .arg(same_names ? "same names in destination" : "empty destination", name_of(point))
                             .arg(at)
                             .arg(seed)
                             .toStdString());
            Campaign c("move", same_names, kRecords);
            c.across_volumes = across_volumes;
            c.run_and_kill(point, at, random);
            std::atomic<bool> cancel{false};
            std::shared_ptr<SortResult> result;
            sort_worker(c.request(), cancel, [&](SortEvent e) {
                if (auto* done = std::get_if<SortDone>(&e)) result = done->result;
            });
            ASSERT_TRUE(result);
            EXPECT_TRUE(result->failures.isEmpty()) << result->failures.join("\n").toStdString();
            std::set<std::string> in_manifests;
            const QDir reports(QDir(c.destination).filePath("Arkistomo_raportit"));
            for (const QString& name : reports.entryList({"siirto_*.json"})) {
                const auto manifest = read_move_manifest(reports.filePath(name));
                for (const auto& entry : manifest["entries"]) in_manifests.insert(entry["target"].get<std::string>());
            }
            auto found = c.destination_contents();
            for (const auto& [path, content] : c.originals) {
                const bool at_source = content_of(path) == content;
                EXPECT_EQ(int(at_source) + found[content], 1) << "in one place only: " << path.toStdString();
            }
            for (const QString& path : files_below(c.destination))
                if (!c.others.count(path))
                    EXPECT_TRUE(in_manifests.count(QDir::toNativeSeparators(path).toStdString()))
                        << "in no manifest: " << path.toStdString();
            c.check_common();
        }
    }
}

// A run killed right before each of its last steps: saying that it is over
// (its reports written), writing its history entry, deleting its state,
// deleting its journal. The next holder of the
// lock (a resume that finds nothing to resume, a new run, an undo) removes
// every file the run left in the report folder, and the run is in the
// history exactly once. A cancelled run, which stays resumable, also gets
// its entry.
TEST(CrashCampaign, AKillAtTheEndOfARunLeavesNoFileOfOursAndTheRunInTheHistoryOnce) {
    constexpr int kRecords = 6;
    struct Next {
        const char* label;
        std::function<void(Campaign&)> act;
        int own_entries;  ///< history entries the next action adds for itself
    };
    const Next nexts[] = {
        {"resume", [](Campaign& c) { c.resume(); }, 0},
        {"new run",
         [](Campaign& c) {
             SortRequest again = c.request();
             again.history_settings = nlohmann::ordered_json::object();
             std::atomic<bool> cancel{false};
             sort_worker(again, cancel, [](SortEvent) {});
         },
         1},
        {"undo", [](Campaign& c) { c.undo_everything(); }, 0},
    };
    struct Kill {
        RunEndStep step;
        bool cancelled;
        const char* label;
    };
    const Kill kills[] = {
        {RunEndStep::say_over, false, "after its reports, before it says it is over"},
        {RunEndStep::write_history, false, "before its history entry"},
        {RunEndStep::remove_state, false, "before its state is deleted"},
        {RunEndStep::remove_journal, false, "between deleting its state and its journal"},
        {RunEndStep::write_history, true, "cancelled, before its history entry"},
    };
    for (const Kill& kill : kills) {
        for (const Next& next : nexts) {
            if (kill.cancelled && next.label == std::string("undo")) continue;  // nothing was moved
            SCOPED_TRACE(std::string("killed ") + kill.label + ", then " + next.label);
            Campaign c("move", true, kRecords);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SortRequest first = c.request();
                first.history_settings = nlohmann::ordered_json::object();
                std::atomic<bool> cancel{kill.cancelled};
                SortEnvironment env;
                env.before_end_step = [&](RunEndStep step) {
                    if (step == kill.step) ::_exit(9);
                };
                sort_worker(first, cancel, [](SortEvent) {}, env);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the run died where it was meant to";
            const QString reports = QDir(c.destination).filePath("Arkistomo_raportit/");
            const JournalContents journal = read_journal(reports + "kesken_oleva_ajo.jsonl");
            ASSERT_EQ(journal.history.size(), 1u);
            const auto killed_id = journal.history[0]["id"];

            next.act(c);

            const auto history = load_history(c.destination);
            const auto killed_entries = std::count_if(history.begin(), history.end(),
                                                      [&](const auto& entry) { return entry["id"] == killed_id; });
            EXPECT_EQ(killed_entries, 1) << "the killed run in the history once";
            EXPECT_EQ(history.size(), std::size_t(1 + next.own_entries));
            if (!history.empty()) EXPECT_EQ(history.back()["id"], killed_id) << "newest first";
            c.check_common();
            clean_up_destination(c.destination);
            EXPECT_EQ(load_history(c.destination).size(), history.size()) << "never twice";
        }
    }
}

}  // namespace
}  // namespace arkistomo
