#include "tools/duplicate_finder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>

#include "catalogue/formatting.h"
#include "common/error_text.h"
#include "common/ordered_parallel_map.h"
#include "tools/identical_content.h"
#include "transfer/report_row.h"
#include "transfer/run_reports.h"

namespace arkistomo {

int DuplicateResult::file_count() const {
    int n = 0;
    for (const DuplicateGroup& group : groups) n += static_cast<int>(group.paths.size());
    return n;
}

namespace {

// Two groups read at once keep both cores busy when the files come from
// the cache or a fast disk; more would only make a spinning disk seek.
constexpr unsigned HASH_THREADS = 2;
constexpr std::size_t HASH_LOOKAHEAD = 4;
// The most files of one size read side by side; a larger size group is
// taken in runs of this many. Each open file holds one block in memory.
constexpr qsizetype FILES_READ_TOGETHER = 8;

// Only files that share their scan-time size with another file can have a
// twin; the others are never read. Size groups keep first-seen order and
// their members record order.
std::vector<QStringList> size_groups_to_read(const std::vector<MediaRecord>& records) {
    std::vector<QStringList> by_size;
    QHash<std::int64_t, std::size_t> index_of;
    for (const MediaRecord& record : records) {
        auto it = index_of.find(record.size_bytes);
        if (it == index_of.end()) {
            it = index_of.insert(record.size_bytes, by_size.size());
            by_size.emplace_back();
        }
        by_size[*it] << QDir::toNativeSeparators(record.source);
    }
    std::erase_if(by_size, [](const QStringList& paths) { return paths.size() < 2; });
    return by_size;
}

// Consecutive files of one size group, read side by side.
struct ReadingUnit {
    std::size_t group = 0;
    qsizetype first = 0;  ///< the first file's place in its size group
    QStringList paths;
};

// The candidates in their order, cut into runs of files read side by side.
std::vector<ReadingUnit> reading_units(const std::vector<QStringList>& groups) {
    std::vector<ReadingUnit> units;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (qsizetype at = 0; at < groups[g].size(); at += FILES_READ_TOGETHER)
            units.push_back({g, at, groups[g].mid(at, FILES_READ_TOGETHER)});
    return units;
}

QString suffix_of(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
}

ReportRow group_row(int number, const DuplicateGroup& group, const QString& path) {
    return {
        {QStringLiteral("toiminto"), QStringLiteral("Kaksoiskappaleryhmä %1").arg(number)},
        {QStringLiteral("alkuperainen_polku"), path},
        {QStringLiteral("tiedostotyyppi"), suffix_of(path)},
        {QStringLiteral("paivamaaran_lahde"), QStringLiteral("SHA-256")},
        {QStringLiteral("ongelmat"), QStringLiteral("Täysin identtinen tiedosto")},
        {QStringLiteral("lisatieto"), QStringLiteral("Koko %1, SHA-256 %2")
                                          .arg(format_bytes(group.size_bytes), group.digest)},
    };
}

// An unreadable file is listed after the groups so that the report accounts
// for every file the search could not judge.
ReportRow failure_row(const QString& path, const QString& reason) {
    return {
        {QStringLiteral("toiminto"), ACTION_ERROR},
        {QStringLiteral("alkuperainen_polku"), path},
        {QStringLiteral("tiedostotyyppi"), suffix_of(path)},
        {QStringLiteral("paivamaaran_lahde"), QStringLiteral("SHA-256")},
        {QStringLiteral("lisatieto"), reason},
    };
}

struct Failure {
    QString path;
    QString reason;
};

// The starts of one size group's files. Every reading unit of the group
// that comes for them helps read them, one file at a time, and waits until
// all are read: a large group's starts are then read on both threads
// instead of one while the other waits. A file whose size and start no
// other file of the group shares can have no twin and is read no further.
class GroupStarts {
public:
    explicit GroupStarts(QStringList paths)
        : paths_(std::move(paths)), starts_(static_cast<std::size_t>(paths_.size())), shared_(starts_.size()) {}

    void read_once(const std::atomic<bool>& cancel) {
        // A cancelled search takes none of the group's outcomes, so the
        // files not reached are left as they are.
        for (std::size_t i; (i = next_.fetch_add(1)) < starts_.size();) {
            // Counted as done even when it throws (memory only), so that
            // no helper waits for it for ever; the search then fails.
            std::exception_ptr failure;
            try {
                if (!cancel.load()) starts_[i] = read_content_start(paths_[static_cast<qsizetype>(i)]);
            } catch (...) {
                failure = std::current_exception();
            }
            if (done_.fetch_add(1) + 1 == starts_.size()) tell_which_may_have_twins();
            if (failure) std::rethrow_exception(failure);
        }
        std::unique_lock lock(mutex_);
        told_.wait(lock, [&] { return ready_; });
        if (!told_in_full_) throw std::bad_alloc();
    }

    const ContentStart& start(qsizetype i) const { return starts_[static_cast<std::size_t>(i)]; }
    bool may_have_twin(qsizetype i) const { return shared_[static_cast<std::size_t>(i)]; }

private:
    using Key = QPair<std::int64_t, std::uint64_t>;

    // By the thread that read the last start, once every start is read.
    void tell_which_may_have_twins() noexcept {
        bool in_full = true;
        try {
            QHash<Key, int> files_with;
            for (const ContentStart& start : starts_)
                if (start.error.isEmpty()) ++files_with[key_of(start)];
            for (std::size_t i = 0; i < starts_.size(); ++i)
                shared_[i] = starts_[i].error.isEmpty() && files_with.value(key_of(starts_[i])) >= 2;
        } catch (...) {
            in_full = false;
        }
        {
            std::lock_guard lock(mutex_);
            ready_ = true;
            told_in_full_ = in_full;
        }
        told_.notify_all();
    }

    static Key key_of(const ContentStart& start) { return {start.size, start.key}; }

    const QStringList paths_;
    std::vector<ContentStart> starts_;
    std::vector<bool> shared_;
    std::atomic<std::size_t> next_{0};  ///< the next file to read
    std::atomic<std::size_t> done_{0};  ///< files read (or passed over once cancelled)
    std::mutex mutex_;
    std::condition_variable told_;
    bool ready_ = false;
    bool told_in_full_ = false;
};

// The candidates' outcomes, unit after unit and in candidate order, as the
// two reading threads finish them: a digest, an error, or neither when the
// file's start set it apart from every other file of its size.
class CandidateDigests {
public:
    CandidateDigests(const std::vector<QStringList>& groups, const std::vector<ReadingUnit>& units,
                     const std::atomic<bool>& cancel)
        : units_(units),
          cancel_(cancel),
          starts_(starts_of(groups)),
          read_(
              units.size(), [this](std::size_t u) { return read_unit(units_[u]); }, HASH_THREADS,
              HASH_LOOKAHEAD, &cancel) {}

    /// The next candidate's path and outcome; nothing once cancelled.
    std::optional<std::pair<QString, ContentDigest>> next() {
        while (taken_ == unit_.size()) {  // every unit has at least one file
            std::optional<std::vector<ContentDigest>> unit = read_.next();
            if (!unit) return std::nullopt;
            unit_ = std::move(*unit);
            taken_ = 0;
            ++units_taken_;
        }
        const auto i = taken_++;
        return std::make_pair(units_[units_taken_ - 1].paths[static_cast<qsizetype>(i)],
                              std::move(unit_[i]));
    }

private:
    static std::vector<std::unique_ptr<GroupStarts>> starts_of(const std::vector<QStringList>& groups) {
        std::vector<std::unique_ptr<GroupStarts>> starts;
        for (const QStringList& group : groups) starts.push_back(std::make_unique<GroupStarts>(group));
        return starts;
    }

    // Only the unit's files that share their start with another file of
    // their size are read whole.
    std::vector<ContentDigest> read_unit(const ReadingUnit& unit) {
        GroupStarts& starts = *starts_[unit.group];
        starts.read_once(cancel_);
        std::vector<ContentDigest> outcomes(static_cast<std::size_t>(unit.paths.size()));
        QStringList to_digest;
        std::vector<std::size_t> digested;
        for (qsizetype i = 0; i < unit.paths.size(); ++i) {
            const ContentStart& start = starts.start(unit.first + i);
            const auto at = static_cast<std::size_t>(i);
            if (!start.error.isEmpty()) {
                outcomes[at].error = start.error;
            } else if (starts.may_have_twin(unit.first + i)) {
                to_digest << unit.paths[i];
                digested.push_back(at);
            } else {
                outcomes[at].size = start.size;
            }
        }
        std::vector<ContentDigest> digests = digest_together(to_digest);
        for (std::size_t k = 0; k < digested.size(); ++k) outcomes[digested[k]] = std::move(digests[k]);
        return outcomes;
    }

    const std::vector<ReadingUnit>& units_;
    const std::atomic<bool>& cancel_;
    // Made before the reading threads start, which use them at once.
    std::vector<std::unique_ptr<GroupStarts>> starts_;
    OrderedParallelMap<std::vector<ContentDigest>> read_;
    std::vector<ContentDigest> unit_;
    std::size_t taken_ = 0;
    std::size_t units_taken_ = 0;
};

void search(const std::vector<MediaRecord>& records, const QString& destination,
            const std::atomic<bool>& cancel, const DuplicateEventSink& post) {
    auto result = std::make_shared<DuplicateResult>();
    const std::vector<QStringList> groups = size_groups_to_read(records);
    const std::vector<ReadingUnit> units = reading_units(groups);
    int total = 0;
    for (const QStringList& group : groups) total += static_cast<int>(group.size());

    std::vector<DuplicateGroup> keyed;
    QHash<QString, std::size_t> index_of_key;
    std::vector<Failure> failures;
    {
        CandidateDigests digests(groups, units, cancel);
        for (int i = 0; i < total; ++i) {
            std::optional<std::pair<QString, ContentDigest>> file;
            if (!cancel.load()) file = digests.next();
            if (!file) {
                result->cancelled = true;
                break;
            }
            const auto& [path, read] = *file;
            if (!read.error.isEmpty()) {
                result->failures << QFileInfo(path).fileName() + QStringLiteral(": ") + read.error;
                result->failures_with_paths << path + QStringLiteral(": ") + read.error;
                failures.push_back({path, read.error});
            } else if (!read.digest.isEmpty()) {  // not set apart by its start
                const QString key = QString::number(read.size) + QStringLiteral(":") + read.digest;
                auto it = index_of_key.find(key);
                if (it == index_of_key.end()) {
                    it = index_of_key.insert(key, keyed.size());
                    keyed.push_back({read.digest, read.size, {}});
                }
                keyed[*it].paths << path;
            }
            ++result->scanned;
            const int number = i + 1;
            if (number % 5 == 0 || number == total)
                post(DuplicateProgress{number, total, result->scanned});
        }
    }
    for (DuplicateGroup& group : keyed)
        if (group.paths.size() >= 2) result->groups.push_back(std::move(group));

    if (!destination.trimmed().isEmpty()) {
        std::vector<ReportRow> rows;
        for (std::size_t g = 0; g < result->groups.size(); ++g)
            for (const QString& path : result->groups[g].paths)
                rows.push_back(group_row(static_cast<int>(g) + 1, result->groups[g], path));
        for (const Failure& failure : failures) rows.push_back(failure_row(failure.path, failure.reason));
        const ReportPaths paths = report_paths(destination.trimmed(), QStringLiteral("kaksoiskappaleet"));
        write_csv_report(paths.csv, rows);
        result->report_path = paths.csv;
    }
    post(DuplicateDone{std::move(result)});
}

}  // namespace

void duplicate_worker(const std::vector<MediaRecord>& records, const QString& destination,
                      const std::atomic<bool>& cancel, const DuplicateEventSink& post) {
    try {
        search(records, destination, cancel, post);
    } catch (const std::exception& error) {
        post(WorkerError{QStringLiteral("Kaksoiskappaleiden tarkistus epäonnistui: ") +
                         error_text_naming_file(error)});
    } catch (...) {
        post(WorkerError{QStringLiteral("Kaksoiskappaleiden tarkistus epäonnistui: tuntematon virhe")});
    }
}

}  // namespace arkistomo
