#include "transfer/undo_worker.h"

#include "catalogue/formatting.h"
#include "common/error_text.h"
#include "common/local_datetime.h"
#include "planning/file_hash.h"
#include "storage/atomic_json.h"
#include "storage/json_values.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/move_manifest.h"
#include "transfer/report_row.h"
#include "transfer/run_journal.h"
#include "transfer/run_reports.h"
#include "vocabulary/vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace arkistomo {
namespace {

// The stored size, or none when the entry does not say; a value that is
// not a whole number is a failure of this entry.
std::optional<std::int64_t> stored_size(const nlohmann::ordered_json& entry) {
    const auto it = entry.find("target_size");
    if (it == entry.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty()))
        return std::nullopt;
    if (const auto size = json_whole_number(*it, Fractions::cut)) return size;
    throw std::runtime_error("Virheellinen target_size: " + it->dump());
}

struct EntryOutcome {
    QString action;
    QString note;
    QString line_name;  ///< the file named in a skip or failure line
};

class Undo {
public:
    Undo(const QString& manifest_path, nlohmann::ordered_json& manifest, const std::atomic<bool>& cancel,
         const UndoEventSink& post, FileTransfer& files, JournalWriter& journal)
        : manifest_path_(manifest_path), manifest_(manifest), cancel_(cancel), post_(post), files_(files),
          journal_(journal) {}

    void run(const std::vector<std::size_t>& pending) {
        int index = 0;
        for (std::size_t position : pending) {
            if (cancel_.load()) break;
            ++index;
            handle(position);
            post_(UndoProgress{index, static_cast<int>(pending.size()), done_.restored,
                               static_cast<int>(done_.skipped.size()), static_cast<int>(done_.failures.size())});
        }
        done_.cancelled = cancel_.load();
    }

    UndoDone& done() { return done_; }
    std::vector<ReportRow>& rows() { return rows_; }

private:
    void handle(std::size_t position) {
        nlohmann::ordered_json& entry = manifest_["entries"][position];
        const QString source = json_member_text(entry, "source");
        const QString target = json_member_text(entry, "target");
        EntryOutcome outcome;
        try {
            outcome = decide(entry, source, target);
            if (outcome.action == ACTION_RESTORED) restore(position, source, target);
        } catch (const std::exception& error) {
            outcome = {ACTION_ERROR, error_text(error), QFileInfo(target).fileName()};
        }
        if (outcome.action == ACTION_SKIPPED) done_.skipped << outcome.line_name + QStringLiteral(": ") + outcome.note;
        if (outcome.action == ACTION_ERROR) done_.failures << outcome.line_name + QStringLiteral(": ") + outcome.note;
        rows_.push_back({{QStringLiteral("toiminto"), outcome.action},
                         {QStringLiteral("alkuperainen_polku"), source},
                         {QStringLiteral("kohdepolku"), target},
                         {QStringLiteral("paivamaaran_lahde"), QStringLiteral("Siirron kumous")},
                         {QStringLiteral("lisatieto"), outcome.note}});
    }

    static EntryOutcome decide(const nlohmann::ordered_json& entry, const QString& source, const QString& target) {
        const QString target_name = QFileInfo(target).fileName();
        const QFileInfo target_info(target);
        if (target.isEmpty() || !target_info.isFile())
            return {ACTION_SKIPPED, QStringLiteral("Kohdetiedostoa ei löytynyt; ei palautettu."), target_name};
        if (source.isEmpty() || QFileInfo::exists(source) || QFileInfo(source).isSymLink())
            return {ACTION_SKIPPED, QStringLiteral("Alkuperäisessä paikassa on jo tiedosto; ei ylikirjoitettu."),
                    QFileInfo(source).fileName()};
        // A link put in the moved file's place would be moved back as the
        // link, and the photo it points to left behind.
        if (target_info.isSymLink())
            return {ACTION_SKIPPED, QStringLiteral("Kohdetiedosto on muuttunut siirron jälkeen; ei palautettu."),
                    target_name};
        if (const auto size = stored_size(entry); size && *size != target_info.size())
            return {ACTION_SKIPPED, QStringLiteral("Kohdetiedoston koko on muuttunut siirron jälkeen; ei palautettu."),
                    target_name};
        const QString digest = json_member_text(entry, "target_sha256");
        if (!digest.isEmpty() && sha256_file(target) != digest)
            return {ACTION_SKIPPED, QStringLiteral("Kohdetiedosto on muuttunut siirron jälkeen; ei palautettu."),
                    target_name};
        return {ACTION_RESTORED, QString(), QString()};
    }

    void restore(std::size_t position, const QString& source, const QString& target) {
        nlohmann::ordered_json& entry = manifest_["entries"][position];
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(QFileInfo(source).absolutePath().toStdU16String()), error);
        if (error) throw std::system_error(error);
        // Across file systems the file is copied into the original folder
        // first; a kill then leaves a temporary copy that the journal names.
        const QString temporary = new_temporary_path(QFileInfo(source).absolutePath());
        journal_.undo_started(temporary, manifest_path_, position);
        files_.move_file(target, source, temporary);
        const std::string at = LocalDateTime::now().iso_seconds();
        // Written down at once: a killed undo leaves its manifest unmarked,
        // and the next undo or run marks from here what was put back.
        journal_.undone(manifest_path_, position, QString::fromStdString(at));
        entry["undone"] = true;
        entry["undone_at"] = at;
        ++done_.restored;
    }

    const QString manifest_path_;
    nlohmann::ordered_json& manifest_;
    const std::atomic<bool>& cancel_;
    const UndoEventSink& post_;
    FileTransfer& files_;
    JournalWriter& journal_;
    UndoDone done_;
    std::vector<ReportRow> rows_;
};

/// The pending entries of the manifest as it is on the disk now, among
/// those the caller asked for: another undo may have put some back since
/// the caller read the manifest.
std::vector<std::size_t> still_pending(const nlohmann::ordered_json& manifest, const std::vector<std::size_t>& asked) {
    const std::vector<std::size_t> now = pending_manifest_entries(manifest);
    std::vector<std::size_t> out;
    for (std::size_t position : asked)
        if (std::binary_search(now.begin(), now.end(), position)) out.push_back(position);
    return out;
}

/// True when the file at the entry's source is the moved file itself, as
/// the manifest's size and digest tell.
bool holds_moved_content(const nlohmann::ordered_json& entry, const QString& path) {
    const QFileInfo info(path);
    const QString digest = json_member_text(entry, "target_sha256");
    const auto size = json_whole_number(entry.value("target_size", nlohmann::ordered_json()), Fractions::cut);
    return info.isFile() && !info.isSymLink() && !digest.isEmpty() && size && *size == info.size() &&
           sha256_file(path) == digest;
}

/// True when the entry's original place holds the moved file, as far as
/// the manifest tells (an entry without a digest only by its being there).
bool is_back(const nlohmann::ordered_json& entry) {
    try {
        const QString source = json_member_text(entry, "source");
        if (json_member_text(entry, "target_sha256").isEmpty())
            return QFileInfo(source).isFile() && !QFileInfo(source).isSymLink();
        return holds_moved_content(entry, source);
    } catch (const std::exception&) {
        return false;
    }
}

/// An entry a killed undo had begun: when the original place holds the
/// moved file, the copy back is complete, and a copy still in the
/// destination (a kill before the move across file systems deleted it)
/// goes. True when the entry is put back.
bool finish_copy_back(const nlohmann::ordered_json& entry) {
    try {
        const QString source = json_member_text(entry, "source");
        const QString target = json_member_text(entry, "target");
        if (!holds_moved_content(entry, source)) return false;
        if (QFileInfo(target).isSymLink() || (QFileInfo::exists(target) && !holds_moved_content(entry, target)))
            return false;
        if (QFileInfo::exists(target)) real_file_transfer().remove_file(target);
        return true;
    } catch (const std::exception&) {
        return false;  // left pending: the next undo's own checks decide
    }
}

/// Marks the entries a killed undo put back in one manifest.
void mark_undone(const QString& manifest_path, const std::map<std::size_t, QString>& undone,
                 const std::set<std::size_t>& started) {
    nlohmann::ordered_json manifest;
    try {
        manifest = read_move_manifest(manifest_path);
    } catch (const std::exception&) {
        return;  // the undo of it says that it cannot be read
    }
    const std::vector<std::size_t> pending = pending_manifest_entries(manifest);
    std::map<std::size_t, QString> done;
    // A damaged journal must not hide a file that is not back from every later undo.
    for (const auto& [position, at] : undone)
        if (std::binary_search(pending.begin(), pending.end(), position) && is_back(manifest["entries"][position]))
            done[position] = at;
    for (std::size_t position : started)
        if (!done.count(position) && std::binary_search(pending.begin(), pending.end(), position) &&
            finish_copy_back(manifest["entries"][position]))
            done[position] = QString::fromStdString(LocalDateTime::now().iso_seconds());
    bool changed = false;
    for (const auto& [position, at] : done) {
        if (!std::binary_search(pending.begin(), pending.end(), position)) continue;
        manifest["entries"][position]["undone"] = true;
        manifest["entries"][position]["undone_at"] = at.toStdString();
        manifest["last_undo_at"] = at.toStdString();
        changed = true;
    }
    if (changed) atomic_json_write(manifest_path, manifest);
}

// The undone run's own folders that it leaves empty, deepest first (the
// manifest lists parents before children). Only folders the run created
// are listed, so one that was there before the run always stays; the
// system's rmdir removes only an empty folder, so one that holds anything
// (a file the undo left, the user's own) stays too. Nothing outside the
// destination or in its report folder is touched, whatever the file says.
void remove_emptied_folders(const QString& destination, const nlohmann::ordered_json& manifest) {
    const auto listed = manifest.find("created_folders");
    if (listed == manifest.end() || !listed->is_array()) return;
    const QString top = QDir::cleanPath(QDir::fromNativeSeparators(destination)) + QLatin1Char('/');
    const QString reports = top + REPORTS_FOLDER;
    for (auto it = listed->rbegin(); it != listed->rend(); ++it) {
        if (!it->is_string()) continue;
        const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(QString::fromStdString(it->get<std::string>())));
        if (!folder.startsWith(top) || folder == reports || folder.startsWith(reports + QLatin1Char('/'))) continue;
        QDir().rmdir(folder);
    }
}

}  // namespace

void finish_interrupted_undo(const QString& destination) {
    const JournalContents journal = read_journal(journal_path(destination, UNDO_JOURNAL_FILE_NAME));
    std::set<QString> manifests;
    for (const auto& [manifest, undone] : journal.undone) manifests.insert(manifest);
    for (const auto& [manifest, started] : journal.undo_started) manifests.insert(manifest);
    for (const QString& manifest : manifests) {
        const auto undone = journal.undone.find(manifest);
        const auto started = journal.undo_started.find(manifest);
        mark_undone(manifest, undone == journal.undone.end() ? std::map<std::size_t, QString>() : undone->second,
                    started == journal.undo_started.end() ? std::set<std::size_t>() : started->second);
    }
}

void undo_worker(const QString& destination, const QString& manifest_path, nlohmann::ordered_json manifest,
                 const std::vector<std::size_t>& pending, const std::atomic<bool>& cancel,
                 const UndoEventSink& post, FileTransfer& files) {
    try {
        std::optional<FileLock> lock = lock_destination(destination);
        if (!lock) {
            post(RunRefused{destination_busy_message(destination)});
            return;
        }
        clean_up_after_killed_runs(destination, read_journal(journal_path(destination, RUN_JOURNAL_FILE_NAME)));
        // Read again under the lock: the caller's copy may be stale, and
        // writing it back would undo another undo's marks.
        manifest = read_move_manifest(manifest_path);
        const std::vector<std::size_t> todo = still_pending(manifest, pending);
        const QString journal_file = journal_path(destination, UNDO_JOURNAL_FILE_NAME);
        std::optional<JournalWriter> journal(std::in_place, journal_file, AppendFile::Start::empty);
        Undo undo(manifest_path, manifest, cancel, post, files, *journal);
        undo.run(todo);
        remove_emptied_folders(destination, manifest);
        manifest["last_undo_at"] = LocalDateTime::now().iso_seconds();
        atomic_json_write(manifest_path, manifest);
        journal.reset();
        QFile::remove(journal_file);
        const ReportPaths report = report_paths(destination, QStringLiteral("kumous"));
        write_csv_report(report.csv, undo.rows());
        undo.done().report_path = report.csv;
        // Let go first: the window looks at the destination when it hears
        // that the undo ended.
        lock.reset();
        post(std::move(undo.done()));
    } catch (const std::exception& error) {
        post(WorkerError{QStringLiteral("Siirron kumous epäonnistui: ") + error_text_naming_file(error)});
    }
}

UndoMessage undo_result_message(const UndoDone& done) {
    UndoMessage message;
    message.text = QStringLiteral("Palautettu: %1\nOhitettu: %2\nVirheitä: %3\nRaportti: %4")
                       .arg(format_number(done.restored), format_number(done.skipped.size()),
                            format_number(done.failures.size()), done.report_path);
    const QStringList lines = done.skipped + done.failures;
    if (!lines.isEmpty()) {
        message.text += QStringLiteral("\n\nEnsimmäiset tiedot:\n") + lines.mid(0, 8).join(QLatin1Char('\n'));
        message.warning = true;
    }
    return message;
}

}  // namespace arkistomo
