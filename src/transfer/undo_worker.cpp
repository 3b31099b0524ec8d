#include "transfer/undo_worker.h"

#include "catalogue/formatting.h"
#include "catalogue/vocabulary.h"
#include "common/error_text.h"
#include "common/local_datetime.h"
#include "planning/file_hash.h"
#include "transfer/atomic_json.h"
#include "transfer/json_values.h"
#include "transfer/report_row.h"
#include "transfer/run_journal.h"
#include "transfer/run_reports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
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
    Undo(nlohmann::ordered_json& manifest, const std::atomic<bool>& cancel, const UndoEventSink& post,
         FileTransfer& files, JournalWriter& journal)
        : manifest_(manifest), cancel_(cancel), post_(post), files_(files), journal_(journal) {}

    void run(const std::vector<std::size_t>& pending) {
        int index = 0;
        for (std::size_t position : pending) {
            if (cancel_.load()) break;
            ++index;
            handle(manifest_["entries"][position]);
            post_(UndoProgress{index, static_cast<int>(pending.size()), done_.restored,
                               static_cast<int>(done_.skipped.size()), static_cast<int>(done_.failures.size())});
        }
        done_.cancelled = cancel_.load();
    }

    UndoDone& done() { return done_; }
    std::vector<ReportRow>& rows() { return rows_; }

private:
    void handle(nlohmann::ordered_json& entry) {
        const QString source = json_member_text(entry, "source");
        const QString target = json_member_text(entry, "target");
        EntryOutcome outcome;
        try {
            outcome = decide(entry, source, target);
            if (outcome.action == ACTION_RESTORED) restore(entry, source, target);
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
        if (const auto size = stored_size(entry); size && *size != target_info.size())
            return {ACTION_SKIPPED, QStringLiteral("Kohdetiedoston koko on muuttunut siirron jälkeen; ei palautettu."),
                    target_name};
        const QString digest = json_member_text(entry, "target_sha256");
        if (!digest.isEmpty() && sha256_file(target) != digest)
            return {ACTION_SKIPPED, QStringLiteral("Kohdetiedosto on muuttunut siirron jälkeen; ei palautettu."),
                    target_name};
        return {ACTION_RESTORED, QString(), QString()};
    }

    void restore(nlohmann::ordered_json& entry, const QString& source, const QString& target) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(QFileInfo(source).absolutePath().toStdU16String()), error);
        if (error) throw std::system_error(error);
        // Across file systems the file is copied into the original folder
        // first; a kill then leaves a temporary copy that the journal names.
        const QString temporary = new_temporary_path(QFileInfo(source).absolutePath());
        journal_.temporary(temporary);
        files_.move_file(target, source, temporary);
        entry["undone"] = true;
        entry["undone_at"] = LocalDateTime::now().iso_seconds();
        ++done_.restored;
    }

    nlohmann::ordered_json& manifest_;
    const std::atomic<bool>& cancel_;
    const UndoEventSink& post_;
    FileTransfer& files_;
    JournalWriter& journal_;
    UndoDone done_;
    std::vector<ReportRow> rows_;
};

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

void undo_worker(const QString& destination, const QString& manifest_path, nlohmann::ordered_json manifest,
                 const std::vector<std::size_t>& pending, const std::atomic<bool>& cancel,
                 const UndoEventSink& post, FileTransfer& files) {
    try {
        const std::optional<FileLock> lock = lock_destination(destination);
        if (!lock) {
            post(RunRefused{destination_busy_message(destination)});
            return;
        }
        remove_leftover_temporaries(destination, read_journal(journal_path(destination, RUN_JOURNAL_FILE_NAME)));
        const QString journal_file = journal_path(destination, UNDO_JOURNAL_FILE_NAME);
        std::optional<JournalWriter> journal(std::in_place, journal_file, AppendFile::Start::empty);
        Undo undo(manifest, cancel, post, files, *journal);
        undo.run(pending);
        remove_emptied_folders(destination, manifest);
        manifest["last_undo_at"] = LocalDateTime::now().iso_seconds();
        atomic_json_write(manifest_path, manifest);
        journal.reset();
        QFile::remove(journal_file);
        const ReportPaths report = report_paths(destination, QStringLiteral("kumous"));
        write_csv_report(report.csv, undo.rows());
        undo.done().report_path = report.csv;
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
