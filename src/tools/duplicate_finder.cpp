#include "tools/duplicate_finder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <filesystem>

#include "catalogue/formatting.h"
#include "common/error_text.h"
#include "common/ordered_parallel_map.h"
#include "planning/file_hash.h"
#include "platform/filesystem_path.h"
#include "transfer/report_row.h"
#include "transfer/run_reports.h"

namespace arkistomo {

int DuplicateResult::file_count() const {
    int n = 0;
    for (const DuplicateGroup& group : groups) n += static_cast<int>(group.paths.size());
    return n;
}

namespace {

// Two files examined at once keep both cores busy when the files come from
// the cache or a fast disk; more would only make a spinning disk seek.
constexpr unsigned HASH_THREADS = 2;
constexpr std::size_t HASH_LOOKAHEAD = 4;

struct Hashed {
    std::int64_t size = 0;
    QString digest;
    QString error;                ///< empty when the file was read
    bool same_as_leader = false;  ///< byte-identical to its size group's first file
};

Hashed hash_file(const QString& path) {
    try {
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(to_fs_path(path)));
        return {size, sha256_file(path), QString(), false};
    } catch (const std::exception& error) {
        return {0, QString(), error_text(error), false};
    }
}

// A file to hash and the first file of its size group. Most twins are
// byte-identical to that first file, and comparing bytes costs a fraction
// of computing SHA-256: identical bytes have the identical digest, so such
// a file takes the first file's digest instead of being hashed again.
struct Candidate {
    QString path;
    std::size_t leader = 0;
};

Hashed examine(const std::vector<Candidate>& candidates, std::size_t i) {
    const Candidate& candidate = candidates[i];
    if (candidate.leader != i) {
        try {
            if (files_equal(candidate.path, candidates[candidate.leader].path)) {
                Hashed same;
                same.size = static_cast<std::int64_t>(std::filesystem::file_size(to_fs_path(candidate.path)));
                same.same_as_leader = true;
                return same;
            }
        } catch (const std::exception&) {
            // Either file could not be read: this one is judged on its own.
        }
    }
    return hash_file(candidate.path);
}

// Only files that share their scan-time size with another file can have a
// twin; the others are never read. Size groups keep first-seen order and
// their members record order.
std::vector<Candidate> hash_candidates(const std::vector<MediaRecord>& records) {
    std::vector<std::pair<std::int64_t, QStringList>> by_size;
    QHash<std::int64_t, std::size_t> index_of;
    for (const MediaRecord& record : records) {
        auto it = index_of.find(record.size_bytes);
        if (it == index_of.end()) {
            it = index_of.insert(record.size_bytes, by_size.size());
            by_size.push_back({record.size_bytes, {}});
        }
        by_size[*it].second << QDir::toNativeSeparators(record.source);
    }
    std::vector<Candidate> candidates;
    for (const auto& [size, paths] : by_size) {
        if (paths.size() < 2) continue;
        const std::size_t leader = candidates.size();
        for (const QString& path : paths) candidates.push_back({path, leader});
    }
    return candidates;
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

void search(const std::vector<MediaRecord>& records, const QString& destination,
            const std::atomic<bool>& cancel, const DuplicateEventSink& post) {
    auto result = std::make_shared<DuplicateResult>();
    const std::vector<Candidate> candidates = hash_candidates(records);
    const int total = static_cast<int>(candidates.size());

    std::vector<DuplicateGroup> keyed;
    QHash<QString, std::size_t> index_of_key;
    std::vector<Failure> failures;
    std::vector<Hashed> judged(candidates.size());
    {
        OrderedParallelMap<Hashed> examined(
            candidates.size(), [&](std::size_t i) { return examine(candidates, i); }, HASH_THREADS,
            HASH_LOOKAHEAD, &cancel);
        for (int i = 0; i < total; ++i) {
            std::optional<Hashed> file;
            if (!cancel.load()) file = examined.next();
            if (!file) {
                result->cancelled = true;
                break;
            }
            const QString& path = candidates[i].path;
            if (file->same_as_leader) {
                // The first file was taken before this one, in order.
                const Hashed& leader = judged[candidates[i].leader];
                if (leader.error.isEmpty() && leader.size == file->size)
                    file->digest = leader.digest;
                else
                    *file = hash_file(path);  // the first file failed after the comparison
            }
            judged[i] = *file;
            if (file->error.isEmpty()) {
                const QString key = QString::number(file->size) + QStringLiteral(":") + file->digest;
                auto it = index_of_key.find(key);
                if (it == index_of_key.end()) {
                    it = index_of_key.insert(key, keyed.size());
                    keyed.push_back({file->digest, file->size, {}});
                }
                keyed[*it].paths << path;
            } else {
                result->failures << QFileInfo(path).fileName() + QStringLiteral(": ") + file->error;
                failures.push_back({path, file->error});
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
