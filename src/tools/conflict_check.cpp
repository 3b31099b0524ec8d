/*
 * Walks the planned records once. For each it works out the target path, counts it against its
 * target folder when that folder exists, and compares any file already standing at the target.
 * After the loop, every target that two or more records share becomes one finding per record.
 * Findings go both into a ConflictResult and into report rows. The rows are written as CSV and
 * HTML before ConflictDone is posted. conflict_worker turns any exception from this path into a
 * WorkerError, so nothing escapes the background thread.
 */
#include "tools/conflict_check.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <filesystem>

#include "catalogue/formatting.h"
#include "common/error_text.h"
#include "planning/file_hash.h"
#include "planning/target_layout.h"
#include "platform/filesystem_path.h"
#include "transfer/report_row.h"
#include "transfer/run_reports.h"

namespace arkistomo {

// Kinds are matched as exact text. A source collision is counted once per record it involves.
int ConflictResult::count(const QString& kind) const {
    int n = 0;
    for (const TargetConflict& item : items) n += item.kind == kind ? 1 : 0;
    return n;
}

namespace {

const QString DETAIL_IDENTICAL = QStringLiteral("Sama nimi ja sama SHA-256-tarkistussumma");
const QString DETAIL_DIFFERENT = QStringLiteral("Kohteessa on sama nimi, mutta sisältö poikkeaa");
const QString ACTION_SOURCE_COLLISION = QStringLiteral("Lähteen nimiristiriita");
const QString ISSUE_TARGET_CONFLICT = QStringLiteral("Kohderistiriita");

struct Comparison {
    QString kind;
    QString detail;
};

// Sizes first: a target of another size is different without reading
// either file. Any read failure is a finding of its own, never a stop.
Comparison compare_with_target(const QString& source, const QString& target) {
    try {
        const auto source_size = std::filesystem::file_size(to_fs_path(source));
        const auto target_size = std::filesystem::file_size(to_fs_path(target));
        // Only equal sizes lead to hashing both files: a 10-byte source against a 12-byte target
        // is different at once.
        if (source_size != target_size) return {CONFLICT_DIFFERENT, DETAIL_DIFFERENT};
        if (sha256_file(source) == sha256_file(target))
            return {CONFLICT_IDENTICAL, DETAIL_IDENTICAL};
        return {CONFLICT_DIFFERENT, DETAIL_DIFFERENT};
    } catch (const std::exception& error) {
        return {CONFLICT_COMPARE_FAILED, error_text(error)};
    }
}

ReportRow conflict_row(const QString& action, const MediaRecord& record,
                       const TargetConflict& item) {
    // The action column holds the finding's kind for an existing target and
    // ACTION_SOURCE_COLLISION for a collision. Either way the issue column reads as a target
    // conflict.
    ReportRow row = report_row(action, record, item.target, item.detail);
    row[QStringLiteral("ongelmat")] = ISSUE_TARGET_CONFLICT;
    return row;
}

bool is_directory(const QString& path) {
    std::error_code error;
    // The error_code overload never throws, so an unreadable path counts as not a directory.
    return std::filesystem::is_directory(to_fs_path(path), error);
}

bool is_regular_file(const QString& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(to_fs_path(path), error);
}

// The records planned to one target, in the order of the target's first use.
struct TargetUse {
    QString target;
    std::vector<std::size_t> records;
};

// use_of_key maps a file system key to its place in uses. folder_exists caches one directory test
// per folder text. existing_index maps a folder to its place in existing_folders.
void check(const QString& destination, const std::vector<MediaRecord>& records,
           const QString& rename_policy, const std::atomic<bool>& cancel,
           const ConflictEventSink& post) {
    auto result = std::make_shared<ConflictResult>();
    std::vector<ReportRow> rows;
    std::vector<TargetUse> uses;
    QHash<QString, std::size_t> use_of_key;
    QHash<QString, bool> folder_exists;
    QHash<QString, std::size_t> existing_index;
    const int total = static_cast<int>(records.size());

    for (std::size_t i = 0; i < records.size(); ++i) {
        // Tested before each record. Breaking out still writes the reports and posts ConflictDone
        // over the records already examined.
        if (cancel.load()) {
            result->cancelled = true;
            break;
        }
        const MediaRecord& record = records[i];
        const QString folder = QDir::toNativeSeparators(
            QDir(destination).filePath(QDir::fromNativeSeparators(record.relative_target)));
        // The relative target is turned to forward slashes for QDir and the result back to native
        // separators.
        const QString target = join_native(folder, planned_filename(record, rename_policy));

        // Two planned targets are one file when the file system takes their
        // names as the same: NTFS ignores letter case, the usual POSIX file
        // systems do not.
        const QString key = file_system_key(target);
        auto use = use_of_key.find(key);
        if (use == use_of_key.end()) {
            // The first record with a key fixes the target's spelling: on NTFS "A.jpg" and "a.jpg"
            // share a key and are reported as "A.jpg".
            use = use_of_key.insert(key, uses.size());
            uses.push_back({target, {}});
        }
        uses[*use].records.push_back(i);

        auto known = folder_exists.find(folder);
        if (known == folder_exists.end())
            known = folder_exists.insert(folder, is_directory(folder));
        if (*known) {
            auto entry = existing_index.find(folder);
            if (entry == existing_index.end()) {
                entry = existing_index.insert(folder, result->existing_folders.size());
                result->existing_folders.emplace_back(folder, 0);
            }
            ++result->existing_folders[*entry].second;
        }

        // Only a regular file at the target is compared; a directory there is no finding.
        if (is_regular_file(target)) {
            const Comparison comparison = compare_with_target(record.source, target);
            TargetConflict item{comparison.kind, QDir::toNativeSeparators(record.source), target,
                                comparison.detail};
            rows.push_back(conflict_row(item.kind, record, item));
            result->items.push_back(std::move(item));
        }

        ++result->scanned;
        const int number = static_cast<int>(i) + 1;
        // Numbering is 1-based, so 12 records post at 5, 10 and 12. The conflict count here covers
        // only existing targets, since collisions are added after the loop.
        if (number % 5 == 0 || number == total)
            post(ConflictProgress{number, total, static_cast<int>(result->items.size())});
    }

    for (const TargetUse& use : uses) {
        if (use.records.size() < 2) continue;
        const QString detail =
            QStringLiteral("%1 lähdetiedostoa olisi menossa samalla nimellä tähän kohteeseen")
                .arg(use.records.size());
        QStringList sources;
        for (std::size_t index : use.records) {
            const MediaRecord& record = records[index];
            TargetConflict item{CONFLICT_SOURCE_COLLISION, QDir::toNativeSeparators(record.source),
                                use.target, detail};
            sources << item.source;
            rows.push_back(conflict_row(ACTION_SOURCE_COLLISION, record, item));
            result->items.push_back(std::move(item));
        }
        result->source_collisions.emplace_back(use.target, sources);
    }

    // A failure writing either report throws on to conflict_worker, which posts WorkerError and no
    // ConflictDone.
    const ReportPaths paths = report_paths(destination, QStringLiteral("kohderistiriidat"));
    write_csv_report(paths.csv, rows);
    write_html_report(
        paths.html, QStringLiteral("Kohderistiriitojen raportti"), rows,
        {{QStringLiteral("Tarkistettu"), format_number(result->scanned)},
         {QStringLiteral("Ristiriitoja"),
          format_number(static_cast<std::int64_t>(result->items.size()))},
         {QStringLiteral("Olemassa olevia kohdekansioita"),
          format_number(static_cast<std::int64_t>(result->existing_folders.size()))}});
    result->report_path = paths.csv;
    result->html_report_path = paths.html;
    post(ConflictDone{std::move(result)});
}

}  // namespace

void conflict_worker(const QString& destination, const std::vector<MediaRecord>& records,
                     const QString& rename_policy, const std::atomic<bool>& cancel,
                     const ConflictEventSink& post) {
    try {
        check(destination, records, rename_policy, cancel, post);
    } catch (const std::exception& error) {
        post(WorkerError{QStringLiteral("Kohderistiriitojen tarkistus epäonnistui: ") +
                         error_text_naming_file(error)});
    } catch (...) {
        post(WorkerError{
            QStringLiteral("Kohderistiriitojen tarkistus epäonnistui: tuntematon virhe")});
    }
}

}  // namespace arkistomo
