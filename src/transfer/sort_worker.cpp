#include "transfer/sort_worker.h"

#include "catalogue/formatting.h"
#include "common/error_text.h"
#include "catalogue/vocabulary.h"
#include "planning/file_hash.h"
#include "planning/name_collisions.h"
#include "planning/target_layout.h"
#include "platform/destination_checks.h"
#include "transfer/atomic_json.h"
#include "transfer/error_masking.h"
#include "transfer/move_manifest.h"
#include "transfer/record_json.h"
#include "transfer/report_row.h"
#include "transfer/run_state.h"
#include "transfer/verification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <set>
#include <system_error>

namespace arkistomo {
namespace {

using Clock = std::chrono::steady_clock;

QString file_name(const QString& path) { return QFileInfo(path).fileName(); }

void make_folder(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) throw std::system_error(error);
}

class SortRun {
public:
    SortRun(const SortRequest& request, const std::atomic<bool>& cancel, const SortEventSink& post,
            const SortEnvironment& environment)
        : request_(request), cancel_(cancel), post_(post), env_(environment),
          move_mode_(request.mode == QLatin1String("move") && !request.test_run),
          destination_(absolute_folder(request.destination)) {}

    void run() {
        try {
            run_steps();
            post_(SortDone{result_});
        } catch (const std::exception& error) {
            fail(error_text(error));
        } catch (...) {
            fail(QStringLiteral("tuntematon virhe"));
        }
    }

private:
    void run_steps() {
        start_result();
        make_folder(destination_);
        report_ = report_paths(destination_, request_.test_run ? QStringLiteral("testi") : QStringLiteral("jarjestely"));
        result_->report_path = report_.csv;
        if (!request_.test_run) start_state();
        report_skip_list();
        handle_records();
        write_reports();
        if (move_mode_ && result_->moved > 0) result_->manifest_path = write_move_manifest(destination_, manifest_);
        finish_state();
    }

    void start_result() {
        result_->missing_date_skipped = static_cast<int>(request_.skip_list.size());
        result_->test_run = request_.test_run;
        if (request_.test_run) result_->test_destination = QDir::toNativeSeparators(destination_);
        result_->run_destination = QDir::toNativeSeparators(destination_);
        result_->run_source = request_.run_source;
        total_ = static_cast<int>(request_.records.size() + request_.skip_list.size());
    }

    void start_state() {
        const QString now = QString::fromStdString(LocalDateTime::now().iso_seconds());
        if (request_.resume_state) {
            state_ = *request_.resume_state;
            state_["status"] = RUN_STATUS_RUNNING.toStdString();
            state_["resumed_at"] = now.toStdString();
        } else {
            state_ = new_state(now);
        }
        has_state_ = true;
        write_state();
    }

    nlohmann::ordered_json new_state(const QString& now) const {
        nlohmann::ordered_json state;
        state["version"] = APP_VERSION.toStdString();
        state["status"] = RUN_STATUS_RUNNING.toStdString();
        state["created_at"] = now.toStdString();
        state["source"] = request_.run_source.trimmed().toStdString();
        state["destination"] = QDir::toNativeSeparators(destination_).toStdString();
        state["mode"] = request_.mode.toStdString();
        nlohmann::ordered_json policies;
        policies["duplicate_policy"] = request_.policies.duplicate_policy.toStdString();
        policies["only_new"] = request_.policies.only_new;
        policies["rename_policy"] = request_.policies.rename_policy.toStdString();
        policies["verify_policy"] = request_.policies.verify_policy.toStdString();
        state["policies"] = std::move(policies);
        state["records"] = nlohmann::ordered_json::array();
        for (const MediaRecord& record : request_.records) state["records"].push_back(record_to_data(record));
        state["next_index"] = 0;
        return state;
    }

    void write_state() {
        // "updated_at" tells when the last handled record was written down.
        if (handled_since_write_) state_["updated_at"] = LocalDateTime::now().iso_seconds();
        handled_since_write_ = false;
        const auto started = Clock::now();
        atomic_json_write(run_state_path(destination_), state_);
        const auto took = Clock::now() - started;
        // A huge state costs more to write than the files it tracks; keep the
        // bookkeeping under about a tenth of the run's time.
        next_state_write_ = Clock::now() + std::max<Clock::duration>(env_.state_write_interval, took * 10);
    }

    void report_skip_list() {
        for (const MediaRecord& record : request_.skip_list) {
            rows_.push_back(report_row(ACTION_SKIPPED, record, {}, skip_note(record)));
            ++handled_;
        }
        if (!request_.skip_list.empty()) post_progress();
    }

    QString skip_note(const MediaRecord& record) const {
        if (request_.test_run) return QStringLiteral("Testiin ei valittu");
        if (record.excluded_from_run) return QStringLiteral("Käyttäjän valinta: ohita tässä ajossa");
        return QStringLiteral("Käyttäjän valinta: ohita, kun kuvausajankohta puuttuu");
    }

    void handle_records() {
        for (std::size_t i = 0; i < request_.records.size(); ++i) {
            if (cancel_.load()) {
                result_->cancelled = true;
                break;
            }
            const MediaRecord& record = request_.records[i];
            try {
                handle(record);
            } catch (const std::exception& error) {
                record_failure(record, error_text(error));
            }
            ++handled_;
            if (has_state_) {
                state_["next_index"] = request_.resume_offset + static_cast<std::int64_t>(i) + 1;
                handled_since_write_ = true;
                // Rewriting after every record would make a long run quadratic.
                // Missing the last few records is safe: a resumed run finds
                // their finished copies by size and SHA-256 and skips the
                // originals an interrupted move already deleted.
                if (Clock::now() >= next_state_write_) write_state();
            }
            post_progress();
        }
    }

    void record_failure(const MediaRecord& record, const QString& error) {
        result_->failures << file_name(record.source) + QStringLiteral(": ") + error;
        rows_.push_back(report_row(ACTION_ERROR, record, {}, error));
    }

    void handle(const MediaRecord& record) {
        const QString folder = QDir(destination_).filePath(QDir::fromNativeSeparators(record.relative_target));
        make_folder(folder);
        if (!request_.test_run && cleaned_folders_.insert(folder).second) remove_abandoned_partial_copies(folder);
        const QString planned = planned_filename(record, request_.policies.rename_policy);
        const QString expected = QDir(folder).filePath(planned);
        if (request_.resume_state && handled_by_earlier_run(record, expected, planned)) return;
        if (request_.policies.only_new && skipped_as_only_new(record, folder)) return;
        const SameNameResolution resolution =
            resolve_same_name_destination(record.source, folder, request_.policies.duplicate_policy, planned);
        if (!resolution.target_path) {
            skip_same_name(record, resolution, planned);
            return;
        }
        transfer(record, folder, *resolution.target_path);
    }

    bool handled_by_earlier_run(const MediaRecord& record, const QString& expected, const QString& planned) {
        const bool target_exists = QFileInfo(expected).isFile();
        if (!QFileInfo::exists(record.source)) {
            if (target_exists)
                rows_.push_back(report_row(ACTION_SKIPPED, record, native(expected),
                                           QStringLiteral("Jatkaminen: lähdetiedosto puuttuu ja kohdekopio löytyy"),
                                           file_name(expected)));
            else
                rows_.push_back(report_row(ACTION_SKIPPED, record, {},
                                           QStringLiteral("Jatkaminen: lähdetiedostoa ei enää löydy"), planned));
            return true;
        }
        if (!target_exists || QFileInfo(expected).size() != QFileInfo(record.source).size()) return false;
        try {
            if (sha256_file(expected) != sha256_file(record.source)) return false;
        } catch (const std::exception&) {
            return false;  // cannot compare: let the normal steps decide
        }
        ++result_->only_new_skipped;
        rows_.push_back(report_row(ACTION_SKIPPED, record, native(expected),
                                   QStringLiteral("Jatkaminen: identtinen kohdekopio löytyi"), file_name(expected),
                                   QStringLiteral("SHA-256 täsmää")));
        return true;
    }

    bool skipped_as_only_new(const MediaRecord& record, const QString& folder) {
        const auto identical = find_identical_in_target_folder(record.source, folder, cache_);
        if (!identical) return false;
        ++result_->only_new_skipped;
        rows_.push_back(report_row(ACTION_SKIPPED, record, native(*identical),
                                   QStringLiteral("Vain uudet: täysin identtinen tiedosto löytyi kohdekansiosta"),
                                   file_name(*identical)));
        return true;
    }

    void skip_same_name(const MediaRecord& record, const SameNameResolution& resolution, const QString& planned) {
        ++result_->duplicate_skipped;
        const QString existing = resolution.existing_path.value_or(QString());
        rows_.push_back(report_row(ACTION_SKIPPED, record, native(existing), resolution.skip_reason,
                                   existing.isEmpty() ? planned : file_name(existing)));
    }

    void transfer(const MediaRecord& record, const QString& folder, const QString& target) {
        // A move deletes the original, so its copy must be on the disk first.
        env_.files->copy_file(record.source, target, move_mode_);
        const VerificationResult check = verify_transferred_file(record.source, target, request_.policies.verify_policy);
        if (!check.passed) {
            ++result_->verification_failed;
            result_->failures << file_name(record.source) + QStringLiteral(": varmennus epäonnistui (") + check.text + ')';
            rows_.push_back(report_row(ACTION_ERROR, record, native(target),
                                       QStringLiteral("Kopio jätettiin kohteeseen tarkistettavaksi: ") + check.text,
                                       file_name(target), check.text));
            return;
        }
        ++result_->verified;
        if (request_.policies.only_new) cache_.erase({folder, record.size_bytes});
        if (!move_mode_) {
            ++result_->copied;
            rows_.push_back(report_row(ACTION_COPIED, record, native(target), {}, file_name(target), check.text));
            return;
        }
        finish_move(record, target, check.text);
    }

    void finish_move(const MediaRecord& record, const QString& target, const QString& verification) {
        ManifestEntry entry{native(record.source), native(target), 0, {}};
        try {
            entry.target_sha256 = sha256_file(target);
            const QFileInfo info(target);
            if (!info.exists()) throw std::runtime_error(QStringLiteral("kopio puuttuu: %1").arg(native(target)).toStdString());
            entry.target_size = info.size();
            env_.files->remove_file(record.source);
        } catch (const std::exception& error) {
            const QString text = error_text(error);
            result_->failures << file_name(record.source) + QStringLiteral(": alkuperäisen poisto epäonnistui (") + text + ')';
            rows_.push_back(report_row(ACTION_ERROR, record, native(target),
                                       QStringLiteral("Varmennettu kopio onnistui, mutta alkuperäistä ei poistettu: ") + text,
                                       file_name(target), verification));
            return;
        }
        ++result_->moved;
        manifest_.push_back(std::move(entry));
        rows_.push_back(report_row(ACTION_MOVED, record, native(target), {}, file_name(target), verification));
    }

    void write_reports() {
        write_csv_report(report_.csv, rows_);
        const ReportSummary cards = {
            {QStringLiteral("Kopioitu"), format_number(result_->copied)},
            {QStringLiteral("Siirretty"), format_number(result_->moved)},
            {QStringLiteral("Varmennettu"), format_number(result_->verified)},
            {QStringLiteral("Ohitettu"), format_number(result_->skipped())},
            {QStringLiteral("Virheet"), format_number(result_->failures.size())}};
        write_html_report(report_.html,
                          request_.test_run ? QStringLiteral("Arkistomon testiraportti")
                                            : QStringLiteral("Arkistomon järjestelyraportti"),
                          rows_, cards);
        result_->html_report_path = report_.html;
    }

    void finish_state() {
        if (!has_state_) return;
        if (result_->cancelled) {
            state_["status"] = RUN_STATUS_CANCELLED.toStdString();
            state_["cancelled_at"] = LocalDateTime::now().iso_seconds();
            write_state();
        } else {
            QFile::remove(run_state_path(destination_));
        }
    }

    void fail(const QString& error) {
        if (has_state_) {
            try {
                state_["status"] = RUN_STATUS_ERROR.toStdString();
                state_["last_error"] = sanitize_error(error).toStdString();
                state_["updated_at"] = LocalDateTime::now().iso_seconds();
                atomic_json_write(run_state_path(destination_), state_);
            } catch (...) {
                // The run has failed already; the older state still resumes.
            }
        }
        post_(WorkerError{QStringLiteral("Järjestely epäonnistui: ") + error});
    }

    void post_progress() { post_(SortProgress{handled_, total_, *result_, static_cast<int>(result_->failures.size())}); }

    static QString native(const QString& path) { return QDir::toNativeSeparators(path); }

    const SortRequest& request_;
    const std::atomic<bool>& cancel_;
    const SortEventSink& post_;
    const SortEnvironment& env_;
    const bool move_mode_;
    const QString destination_;  ///< absolute: reports and the manifest outlive the working folder
    std::shared_ptr<SortResult> result_ = std::make_shared<SortResult>();
    ReportPaths report_;
    std::vector<ReportRow> rows_;
    std::vector<ManifestEntry> manifest_;
    IdenticalFileCache cache_;
    std::set<QString> cleaned_folders_;
    nlohmann::ordered_json state_;
    bool has_state_ = false;
    bool handled_since_write_ = false;
    Clock::time_point next_state_write_{};
    int total_ = 0;
    int handled_ = 0;
};

}  // namespace

void sort_worker(const SortRequest& request, const std::atomic<bool>& cancel, const SortEventSink& post,
                 const SortEnvironment& environment) {
    SortRun(request, cancel, post, environment).run();
}

}  // namespace arkistomo
