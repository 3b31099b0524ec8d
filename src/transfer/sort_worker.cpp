#include "transfer/sort_worker.h"

#include "catalogue/formatting.h"
#include "catalogue/media_discovery.h"
#include "common/casefold.h"
#include "common/error_text.h"
#include "planning/file_hash.h"
#include "planning/name_collisions.h"
#include "planning/target_layout.h"
#include "platform/destination_checks.h"
#include "platform/durable_file.h"
#include "platform/file_times.h"
#include "platform/filesystem_path.h"
#include "platform/os_error.h"
#include "transfer/copy_pipeline.h"
#include "transfer/error_masking.h"
#include "transfer/interrupted_moves.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/move_manifest.h"
#include "transfer/record_json.h"
#include "transfer/report_row.h"
#include "transfer/report_spool.h"
#include "transfer/run_history.h"
#include "transfer/run_journal.h"
#include "transfer/run_outcomes.h"
#include "transfer/run_state.h"
#include "transfer/stored_state_check.h"
#include "transfer/undo_worker.h"
#include "transfer/verification.h"
#include "vocabulary/vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

QString file_name(const QString& path) { return QFileInfo(path).fileName(); }
QString native(const QString& path) { return QDir::toNativeSeparators(path); }
std::string now_iso() { return LocalDateTime::now().iso_seconds(); }

/// The time written on journal lines. Reading the local time zone costs two
/// system calls; a line per second of precision needs it once a second.
QString journal_time() {
    static thread_local std::time_t last = -1;
    static thread_local QString text;
    const std::time_t now = std::time(nullptr);
    if (now != last) {
        last = now;
        text = QString::fromStdString(now_iso());
    }
    return text;
}

/// Whether the folder itself was made now (it then holds nothing yet).
bool make_folder(const QString& folder, std::error_code& error) {
    return std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
}

bool make_folder(const QString& folder) {
    std::error_code error;
    const bool made = make_folder(folder, error);
    check_os(error, folder);
    return made;
}

QString absolute_source(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString() : absolute_folder(trimmed);
}

/// A handled record: its journal entry, and whether the entry is on the
/// journal already (a move writes it before it deletes the original).
struct Outcome {
    JournalEntry entry;
    bool journaled = false;
    bool delete_source = false;  ///< a verified move whose original goes with the next group
    QString copy_digest{};       ///< the copy's SHA-256, when the run read the copy itself
    bool renamed = false;        ///< moved by a rename, which reaches the disk with its group
    /// The original's size and modification time before its copy was
    /// verified; it is deleted only while it still has them.
    std::optional<FileStat> verified_original{};
};

/// A copy the pipeline is making for a record.
struct StartedCopy {
    std::uint64_t ticket;
    SourceFile source;
    QString folder;
    QString target;
};

/// How a record was decided: its outcome, or the copy being made for it.
struct Decision {
    Outcome outcome;
    std::optional<StartedCopy> copy;
    Decision(Outcome decided) : outcome(std::move(decided)) {}
    Decision(JournalEntry entry) : outcome{std::move(entry)} {}
    Decision(StartedCopy started) : copy(std::move(started)) {}
};

/// A decided record that waits for the records before it, or for its copy.
struct Decided {
    const MediaRecord* record;
    std::int64_t index;
    Decision decision;
};

/// A handled record whose row waits for its group: rows keep record order.
struct Pending {
    const MediaRecord* record;
    JournalEntry entry;
    bool delete_source;
    std::optional<FileStat> verified_original;
};

/// Why a verified original may not be deleted now, or empty when it may.
/// A program writing into the file meanwhile (a photo manager, a sync
/// client) would otherwise lose its edit with the original.
QString changed_since_verification(const QString& original, const std::optional<FileStat>& verified) {
    QString error;
    const std::optional<FileStat> now = stat_file(original, &error);
    if (!now) return error;
    if (!verified || now->size_bytes != verified->size_bytes || now->modified_us != verified->modified_us)
        return QStringLiteral("alkuperäinen on muuttunut varmennuksen jälkeen");
    return {};
}

// A move run deletes originals in groups: the copies, their names and the
// journal lines of a whole group reach the disk with one flush, instead of
// three flushes per file. The group closes after this many files, bytes or
// seconds, and before a cancel is honoured.
constexpr std::size_t GROUP_FILES = 100;
constexpr std::int64_t GROUP_BYTES = 256LL << 20;
constexpr std::chrono::milliseconds GROUP_TIME{1000};

// A copy run decides the next records while earlier copies are being made;
// this many copies at most are begun or waiting. A cancel finishes the one
// copy running and withdraws the others.
constexpr std::size_t COPIES_AHEAD = 4;

class SortRun {
public:
    SortRun(const SortRequest& request, const std::atomic<bool>& cancel, const SortEventSink& post,
            const SortEnvironment& environment)
        : request_(request), cancel_(cancel), post_(post), env_(environment),
          move_mode_(request.mode == QLatin1String("move") && !request.test_run),
          destination_(absolute_folder(request.destination)),
          cache_(environment.read_target_digest ? IdenticalFileCache(environment.read_target_digest)
                                                : IdenticalFileCache()) {}

    void run() {
        try {
            // The callers refuse a damaged state with its own message; a
            // run started anyway must still touch nothing.
            if (request_.resume_state && !request_.resume_state_undamaged) {
                if (const QString damage = run_state_damage(*request_.resume_state); !damage.isEmpty()) {
                    post_(WorkerError{QStringLiteral("Järjestely epäonnistui: ") +
                                      damaged_state_message(destination_, damage)});
                    return;
                }
            }
            make_folder(destination_);
            lock_ = lock_destination(destination_);
            if (!lock_) {
                post_(RunRefused{destination_busy_message(destination_)});
                return;
            }
            run_steps();
            // Let go first: whoever hears that the run ended may look at
            // the destination at once, and must not find it still in use.
            lock_.reset();
            post_(SortDone{result_});
        } catch (const std::exception& error) {
            fail(error_text_naming_file(error));
        } catch (...) {
            fail(QStringLiteral("tuntematon virhe"));
        }
    }

private:
    void run_steps() {
        start_result();
        JournalContents interrupted = read_journal(journal_path(destination_, RUN_JOURNAL_FILE_NAME));
        clean_up_after_killed_runs(destination_, interrupted);
        remove_leftover_write_probes(destination_);
        report_ = report_paths(destination_, request_.test_run ? QStringLiteral("testi") : QStringLiteral("jarjestely"));
        result_->report_path = report_.csv;
        start_journal(std::move(interrupted));
        if (!request_.test_run) start_state();
        report_skip_list();
        if (request_.resume_state) carry_over_earlier_run();
        handle_records();
        write_reports();
        if (move_mode_ && result_->moved > 0) write_manifest();
        end_run();
    }

    /// The history entry goes on the journal with the word that the rows
    /// are reported, and for a completed run the word that it is over
    /// follows, before the entry goes into the history and the state and
    /// journal are deleted: whatever step a kill stops, the next holder of
    /// the lock adds the entry once and knows the files left for a finished
    /// (or fully reported) run's.
    void end_run() {
        std::optional<json> entry;
        if (request_.history_settings) entry = history_entry(*result_, request_.mode, *request_.history_settings);
        journal_->reported(result_->cancelled, entry);
        before_end_step(RunEndStep::say_over);
        if (!result_->cancelled) journal_->finished();
        before_end_step(RunEndStep::write_history);
        const bool recorded = !entry || add_history_entries(destination_, {*entry});
        finish_state(recorded);
    }

    void before_end_step(RunEndStep step) const {
        if (env_.before_end_step) env_.before_end_step(step);
    }

    void start_result() {
        result_->missing_date_skipped = static_cast<int>(request_.skip_list.size());
        result_->test_run = request_.test_run;
        if (request_.test_run) result_->test_destination = native(destination_);
        result_->run_destination = native(destination_);
        result_->run_source = absolute_source(request_.run_source);
        total_ = static_cast<int>(request_.records.size() + request_.skip_list.size());
        next_index_ = request_.resume_offset;
    }

    void start_journal(JournalContents interrupted) {
        const QString path = journal_path(destination_, RUN_JOURNAL_FILE_NAME);
        if (request_.resume_state) {
            earlier_ = std::move(interrupted);
            earlier_.keep_indices_below(stored_record_count());
        } else if (!request_.test_run) {
            // A new run replaces an interrupted one; the moves that run made
            // and never reported must stay undoable.
            recovered_ = recover_unreported_moves(destination_, interrupted, load_resume_state(destination_),
                                                  *env_.files);
        }
        journal_.emplace(path, request_.resume_state ? AppendFile::Start::keep : AppendFile::Start::empty);
    }

    std::int64_t stored_record_count() const {
        const auto records = request_.resume_state->find("records");
        return records != request_.resume_state->end() && records->is_array()
                   ? static_cast<std::int64_t>(records->size())
                   : 0;
    }

    void start_state() {
        if (request_.resume_state) {
            state_.emplace(*request_.resume_state);
            state_->header()["status"] = RUN_STATUS_RUNNING.toStdString();
            state_->header()["resumed_at"] = now_iso();
        } else {
            state_.emplace(new_state_header(), request_.records);
        }
        state_->write(run_state_path(destination_));
    }

    json new_state_header() const {
        json state;
        state["version"] = APP_VERSION.toStdString();
        state["status"] = RUN_STATUS_RUNNING.toStdString();
        state["created_at"] = now_iso();
        state["source"] = absolute_source(request_.run_source).toStdString();
        state["destination"] = native(destination_).toStdString();
        state["mode"] = request_.mode.toStdString();
        json policies;
        policies["duplicate_policy"] = request_.policies.duplicate_policy.toStdString();
        policies["only_new"] = request_.policies.only_new;
        policies["rename_policy"] = request_.policies.rename_policy.toStdString();
        policies["verify_policy"] = request_.policies.verify_policy.toStdString();
        state["policies"] = std::move(policies);
        state["records"] = nullptr;  // rendered from the records as the file is written
        state["next_index"] = 0;
        return state;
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
        // Not the user's choice: a name that cannot be opened faithfully.
        if (record.has_issue(ISSUE_UNUSABLE_NAME)) return ISSUE_UNUSABLE_NAME;
        if (record.excluded_from_run) return QStringLiteral("Käyttäjän valinta: ohita tässä ajossa");
        return QStringLiteral("Käyttäjän valinta: ohita, kun kuvausajankohta puuttuu");
    }

    /// The records an interrupted run handled but never reported: their rows,
    /// counters and moves belong to this run's reports and manifest.
    void carry_over_earlier_run() {
        const std::vector<JournalEntry> entries = earlier_.unreported();
        if (entries.empty()) return;
        const json& records = request_.resume_state->at("records");
        for (JournalEntry entry : entries) {
            std::optional<MediaRecord> record;
            if (entry.index < static_cast<std::int64_t>(records.size())) record = record_from_data(unpacked_record(records[entry.index]));
            if (entry.outcome == JournalOutcome::moved && finish_interrupted_move(entry, *env_.files))
                journal_->entry(entry, false);
            apply_outcome(entry, record.value_or(MediaRecord{}), outputs());
            ++handled_;
            ++total_;
        }
        post_progress();
    }

    void handle_records() {
        // A move keeps its own order of steps: each original goes only
        // after its group is on the disk.
        if (!move_mode_) copies_.emplace(*env_.files, cancel_, env_.start_thread);
        for (std::size_t i = 0; i < request_.records.size(); ++i) {
            if (cancel_.load()) {
                result_->cancelled = true;
                break;
            }
            if (group_full()) finish_group();
            if (move_mode_ && i >= announced_end_) announce_renames(i);
            const std::int64_t index = index_of(i);
            const MediaRecord& record = request_.records[i];
            if (earlier_.entries.count(index)) {  // done before: never redo, never retry
                --total_;
                continue;
            }
            current_index_ = index;
            if (copies_) make_new_folder_ahead(record);
            SourceFile source(record.source);
            // Decided as if every earlier record were finished: so it is,
            // for everything this record's checks look at.
            if (copies_in_flight_matter(record, source)) finish_decided(0);
            Decision decision = handle_guarded(record, index, source);
            decided_.push_back({&record, index, std::move(decision)});
            finish_decided(COPIES_AHEAD);
        }
        if (result_->cancelled && copies_) copies_->stop();
        finish_decided(0);
        finish_group();
    }

    /// Finishes the decided records in record order, as far as their copies
    /// have ended, and further until at most `copies_left` copies remain.
    /// A copy withdrawn by a cancel ends the run's records there: it and
    /// the records decided after it were not come to.
    void finish_decided(std::size_t copies_left) {
        while (!decided_.empty()) {
            Decided& next = decided_.front();
            if (next.decision.copy && copies_in_flight() <= copies_left &&
                !copies_->finished(next.decision.copy->ticket))
                return;
            std::optional<Outcome> outcome = finished_outcome(next);
            if (!outcome) {
                result_->cancelled = true;
                decided_.clear();
                return;
            }
            if (!outcome->journaled) journal_->entry(outcome->entry, false);
            next_index_ = next.index + 1;
            add_to_group(*next.record, std::move(*outcome));
            decided_.pop_front();
            if (!move_mode_) finish_group();
        }
    }

    /// Makes the record's folder when it is not there yet, before the run
    /// asks whether the record must wait for the copies being made: a
    /// folder made now holds nothing to clear, and no copy can be going
    /// into it (a folder that differs only in case is one that exists).
    /// Any failure is left to the record's own visit, which reports it.
    void make_new_folder_ahead(const MediaRecord& record) {
        const QString folder = target_folder(record);
        if (cleaned_folders_.count(folder)) return;
        std::error_code error;
        if (make_folder(folder, error)) cleaned_folders_.insert(folder);
    }

    std::size_t copies_in_flight() const {
        std::size_t count = 0;
        for (const Decided& decided : decided_) count += decided.decision.copy ? 1 : 0;
        return count;
    }

    /// The record's outcome, once its copy (if any) has ended; none when
    /// the copy was withdrawn.
    std::optional<Outcome> finished_outcome(Decided& decided) {
        if (!decided.decision.copy) return std::move(decided.decision.outcome);
        StartedCopy& copy = *decided.decision.copy;
        const CopyJobResult done = copies_->wait(copy.ticket);
        if (done.withdrawn) return std::nullopt;
        Outcome outcome;
        try {
            if (done.copy_error) std::rethrow_exception(done.copy_error);
            outcome = settle_checked(*decided.record, copy.target, done.check);
            add_to_cache(*decided.record, copy.source, copy.folder, copy.target, outcome);
        } catch (const std::exception& error) {
            outcome = failed(*decided.record, error);
        }
        outcome.entry.index = decided.index;
        if (outcome.entry.at.isEmpty()) outcome.entry.at = journal_time();
        return outcome;
    }

    /// Whether a copy still being made could change how the record is
    /// decided: the copy may be about to take its name or one of those that
    /// would replace it ("{stem} (n)"), only-new may find it identical to
    /// the source, a resumed run's checks look at the whole folder, and the
    /// first visit of a folder clears it of temporary copies (a folder
    /// whose name differs only in case may be the same folder).
    bool copies_in_flight_matter(const MediaRecord& record, SourceFile& source) {
        if (copies_in_flight() == 0) return false;
        const QString folder = target_folder(record);
        if (!cleaned_folders_.count(folder)) return true;
        const QString stem = casefold(name_without_extension(planned_filename(record, request_.policies.rename_policy)));
        for (Decided& decided : decided_) {
            if (!decided.decision.copy || !casefold_equal(decided.decision.copy->folder, folder)) continue;
            if (request_.resume_state) return true;
            if (casefold(file_name(decided.decision.copy->target)).startsWith(stem)) return true;
            if (request_.policies.only_new && may_be_found_identical(decided, source, folder)) return true;
        }
        return false;
    }

    /// Whether only-new, searching the folder for the source, could take
    /// the copy being made for it once it is there. Only a file of the
    /// source's size and first bytes can be: a copy of other ones is passed
    /// over without being waited for, so that a folder of many files of one
    /// size (a camera's RAW files) keeps its copies going while the next
    /// records are decided. Anything not known is taken as a match, and so
    /// is every copy into a folder not searched yet, whose listing must not
    /// meet a copy half made.
    bool may_be_found_identical(Decided& decided, SourceFile& source, const QString& folder) {
        StartedCopy& copy = *decided.decision.copy;
        if (!cache_.searched(folder)) return true;
        // The size the copy is added to the folder's files with, once made.
        const std::int64_t copy_size = copy.source.known_size().value_or(decided.record->size_bytes);
        const std::optional<std::int64_t> size = source.size();
        if (!size || *size != copy_size) return !size;
        const std::optional<std::uint64_t> head = source.head_key();
        const std::optional<std::uint64_t> copy_head = copy.source.head_key();
        return !head || !copy_head || *head == *copy_head;
    }

    std::int64_t index_of(std::size_t position) const {
        return request_.record_indices.empty() ? request_.resume_offset + static_cast<std::int64_t>(position)
                                               : request_.record_indices[position];
    }

    /// Writes down, on the disk, the identities of the originals of the
    /// next records: a move that renames one of them then needs no flush
    /// of its own before the rename, and a power cut that loses the
    /// rename's own line still leaves the file recognisable at its target.
    void announce_renames(std::size_t from) {
        announced_.clear();
        announced_end_ = std::min(request_.records.size(), from + GROUP_FILES);
        std::vector<RenameIntent> originals;
        for (std::size_t i = from; i < announced_end_; ++i) {
            const std::int64_t index = index_of(i);
            if (earlier_.entries.count(index)) continue;
            RenameIntent original{index, native(request_.records[i].source), {}, {}, {}};
            try {
                original.identity = env_.files->identity(request_.records[i].source);
            } catch (const std::exception&) {
                continue;  // the record fails in its turn
            }
            announced_.emplace(index, original.identity);
            originals.push_back(std::move(original));
        }
        journal_->announcing(originals);
    }

    void add_to_group(const MediaRecord& record, Outcome outcome) {
        if (group_.empty()) group_started_ = std::chrono::steady_clock::now();
        if (outcome.delete_source || outcome.renamed) group_copies_.push_back(outcome.entry.target);
        if (outcome.delete_source) group_bytes_ += outcome.entry.target_size;
        group_.push_back({&record, std::move(outcome.entry), outcome.delete_source, outcome.verified_original});
    }

    bool group_full() const {
        return !group_.empty() && (group_.size() >= GROUP_FILES || group_bytes_ >= GROUP_BYTES ||
                                   std::chrono::steady_clock::now() - group_started_ >= GROUP_TIME);
    }

    /// Makes the group's copies durable, deletes their originals and adds
    /// the group's rows in record order.
    void finish_group() {
        std::optional<QString> flush_error;
        if (!group_copies_.empty()) {
            group_copies_.push_back(journal_->path());
            try {
                flush_files_and_names_to_disk(group_copies_);
            } catch (const std::exception& error) {
                flush_error = error_text(error);
            }
        }
        for (Pending& pending : group_) {
            if (pending.delete_source) delete_original(pending, flush_error);
            apply_outcome(pending.entry, *pending.record, outputs());
            ++handled_;
            post_progress();
        }
        group_.clear();
        group_copies_.clear();
        group_bytes_ = 0;
    }

    void delete_original(Pending& pending, const std::optional<QString>& flush_error) {
        try {
            if (flush_error) throw std::runtime_error(flush_error->toStdString());
            if (env_.before_delete) env_.before_delete(pending.record->source);
            const QString changed = changed_since_verification(pending.record->source, pending.verified_original);
            if (!changed.isEmpty()) throw std::runtime_error(changed.toStdString());
            env_.files->remove_file(pending.record->source);
        } catch (const std::exception& error) {
            // The written "moved" line is superseded by this one.
            mark_original_kept(pending.entry, pending.record->source, flush_error.value_or(error_text(error)));
            journal_->entry(pending.entry, false);
        }
    }

    Decision handle_guarded(const MediaRecord& record, std::int64_t index, SourceFile& source) {
        Decision decision = Outcome{};
        try {
            decision = handle(record, source);
        } catch (const std::exception& error) {
            decision = failed(record, error);
        }
        if (decision.copy) return decision;
        decision.outcome.entry.index = index;
        if (decision.outcome.entry.at.isEmpty()) decision.outcome.entry.at = journal_time();
        return decision;
    }

    static Outcome failed(const MediaRecord& record, const std::exception& error) {
        const QString text = error_text(error);
        Outcome outcome;
        outcome.entry.outcome = JournalOutcome::failed;
        outcome.entry.action = ACTION_ERROR;
        outcome.entry.note = text;
        outcome.entry.failure = file_name(record.source) + QStringLiteral(": ") + text;
        return outcome;
    }

    Decision handle(const MediaRecord& record, SourceFile& source) {
        if (auto done = moved_by_interrupted_run(record)) return {*done};
        const QString folder = target_folder(record);
        if (!cleaned_folders_.count(folder)) prepare_folder(folder);
        const QString planned = planned_filename(record, request_.policies.rename_policy);
        const QString expected = QDir(folder).filePath(planned);
        if (request_.resume_state) {
            if (auto moved = finish_killed_rename(record, folder)) return *moved;
            if (auto copy = finished_copy_of_killed_run(record, folder)) return settle(record, *copy);
            if (auto done = handled_by_earlier_run(record, expected, planned)) return {*done};
        }
        if (request_.policies.only_new)
            if (auto identical = cache_.find_identical(source, folder, env_.list_folder))
                return {skipped(JournalOutcome::only_new_skipped, *identical,
                                QStringLiteral("Vain uudet: täysin identtinen tiedosto löytyi kohdekansiosta"))};
        const SameNameResolution resolution =
            resolve_same_name_destination(source, folder, request_.policies.duplicate_policy, planned, cache_);
        if (!resolution.target_path) return {skip_same_name(resolution, planned)};
        return transfer(record, source, folder, *resolution.target_path);
    }

    QString target_folder(const MediaRecord& record) const {
        return QDir(destination_).filePath(QDir::fromNativeSeparators(record.relative_target));
    }

    /// The first time the run goes to a folder: made (once per run, not
    /// checked again per file) and cleared of what killed runs left in it.
    /// A folder made just now holds nothing to clear, and no other run can
    /// put anything there while this one holds the destination's lock; a
    /// run into new folders lists none of them.
    void prepare_folder(const QString& folder) {
        if (move_mode_) remember_created_folders(folder);
        if (!make_folder(folder)) {
            remove_abandoned_partial_copies(folder);
            // A damaged or lost journal names none of them.
            remove_own_temporaries(folder);
        }
        cleaned_folders_.insert(folder);
    }

    static JournalEntry skipped(JournalOutcome outcome, const QString& target, const QString& note,
                                const QString& verification = {}) {
        JournalEntry e;
        e.outcome = outcome;
        e.action = ACTION_SKIPPED;
        e.target = native(target);
        e.target_name = file_name(target);
        e.note = note;
        e.verification = verification;
        return e;
    }

    /// A resumed run's own check for an original that is gone. The journal
    /// answers for every record the interrupted run finished and names the
    /// copy of the one it was in the middle of; an identical file in the
    /// folder proves nothing (another source with the same bytes may have
    /// put it there), so the same-name and only-new policies judge it as
    /// in an uninterrupted run.
    std::optional<JournalEntry> handled_by_earlier_run(const MediaRecord& record, const QString& expected,
                                                       const QString& planned) {
        if (!QFileInfo::exists(record.source)) {
            if (QFileInfo(expected).isFile())
                return skipped(JournalOutcome::resume_skipped, expected,
                               QStringLiteral("Jatkaminen: lähdetiedosto puuttuu ja kohdekopio löytyy"));
            JournalEntry e = skipped(JournalOutcome::resume_skipped, {},
                                     QStringLiteral("Jatkaminen: lähdetiedostoa ei enää löydy"));
            e.target_name = planned;
            return e;
        }
        return std::nullopt;
    }

    /// The copy the interrupted run had renamed into place but not yet
    /// written down: its name was free when chosen, so an identical file
    /// there is that copy, and the record goes on from its verification.
    /// Only in the record's own folder: the journal may be damaged.
    std::optional<QString> finished_copy_of_killed_run(const MediaRecord& record, const QString& folder) const {
        const auto it = earlier_.copy_targets.find(current_index_);
        if (it == earlier_.copy_targets.end()) return std::nullopt;
        const QFileInfo copy(it->second), source(record.source);
        if (!same_path(copy.absolutePath(), folder)) return std::nullopt;
        if (!copy.isFile() || copy.isSymLink() || !source.isFile() || copy.size() != source.size())
            return std::nullopt;
        try {
            if (sha256_file(it->second) != sha256_file(record.source)) return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return it->second;
    }

    /// A record of this run's plan whose original the interrupted run's
    /// recovery has just moved: the plan was made before the recovery.
    std::optional<JournalEntry> moved_by_interrupted_run(const MediaRecord& record) const {
        const auto it = recovered_.find(native(record.source));
        if (it == recovered_.end() || QFileInfo::exists(record.source)) return std::nullopt;
        return skipped(JournalOutcome::resume_skipped, it->second,
                       QStringLiteral("Keskeytyneen siirron viimeistely siirsi tiedoston jo ennen tätä ajoa"));
    }

    static JournalEntry skip_same_name(const SameNameResolution& resolution, const QString& planned) {
        const QString existing = resolution.existing_path.value_or(QString());
        JournalEntry e = skipped(JournalOutcome::duplicate_skipped, existing, resolution.skip_reason);
        if (existing.isEmpty()) e.target_name = planned;
        return e;
    }

    Decision transfer(const MediaRecord& record, const SourceFile& source, const QString& folder,
                      const QString& target) {
        std::optional<Outcome> renamed;
        if (move_mode_) renamed = move_by_rename(record, folder, target);
        if (!renamed) {
            const QString temporary = new_temporary_path(folder);
            journal_->temporary(temporary, current_index_, target);
            if (const std::optional<std::uint64_t> ticket = start_copy(record, target, temporary))
                return StartedCopy{*ticket, source, folder, target};
            // A move's copy (which reaches the disk with its group, before
            // any original goes), or any copy of a run that has no thread.
            env_.files->copy_file(record.source, target, temporary, false);
        }
        Outcome outcome = renamed ? std::move(*renamed) : settle(record, target);
        add_to_cache(record, source, folder, target, outcome);
        return outcome;
    }

    /// The copy begun on the copying thread; none when the run makes it
    /// itself: a move, or a run that can have no thread.
    std::optional<std::uint64_t> start_copy(const MediaRecord& record, const QString& target,
                                            const QString& temporary) {
        if (!copies_) return std::nullopt;
        try {
            return copies_->start({record.source, target, temporary, request_.policies.verify_policy});
        } catch (const std::system_error&) {
            // Only the first copy starts the thread, so none is under way:
            // this run copies each file itself.
            copies_.reset();
            return std::nullopt;
        }
    }

    /// Later records going to this folder see the new file without the
    /// folder being listed and read again.
    void add_to_cache(const MediaRecord& record, const SourceFile& source, const QString& folder,
                      const QString& target, const Outcome& outcome) {
        cache_.add_file(folder, target, source.known_size().value_or(record.size_bytes), copy_digest(outcome, source));
    }

    /// The digest of a verified copy when the run knows it without reading
    /// the copy: the verification's own, or else the source's when a search
    /// read it for this record and the source has not changed since (the
    /// verification then found the copy equal to that very source). Empty
    /// otherwise: the copy is read when a search first needs it.
    static QString copy_digest(const Outcome& outcome, const SourceFile& source) {
        if (!outcome.copy_digest.isEmpty()) return outcome.copy_digest;
        if (outcome.entry.outcome != JournalOutcome::copied) return {};
        return source.unchanged_digest().value_or(QString());
    }

    /// A move within one volume renames the file into place: no data is
    /// written and no space needed. The rename is written down before it
    /// happens, with the file's identity and digest, so that a kill right
    /// after it still ends as a move in a manifest. None when the file is
    /// to be copied instead: the source and the folder lie on different
    /// volumes, or the source is a link (a rename would move the link, not
    /// the photo), or the rename was refused.
    std::optional<Outcome> move_by_rename(const MediaRecord& record, const QString& folder, const QString& target) {
        if (QFileInfo(record.source).isSymLink()) return std::nullopt;
        RenameIntent intent{current_index_, native(record.source), native(target),
                            env_.files->identity(record.source), {}};
        if (intent.identity.volume != volume_of(folder)) return std::nullopt;
        // Read after the identity was taken: a change meanwhile shows in it.
        intent.sha256 = sha256_file(record.source);
        const auto announced = announced_.find(current_index_);
        journal_->renaming(intent, announced == announced_.end() || announced->second != intent.identity);
        try {
            if (!env_.files->rename_within_volume(record.source, target)) return std::nullopt;
        } catch (const std::system_error&) {
            // A read-only card or a folder without write permission: the copy
            // makes what it can and reports the original it could not delete.
            return std::nullopt;
        }
        return settle_rename(record, intent);
    }

    std::uint64_t volume_of(const QString& folder) {
        auto it = folder_volumes_.find(folder);
        if (it == folder_volumes_.end()) it = folder_volumes_.emplace(folder, env_.files->identity(folder).volume).first;
        return it->second;
    }

    /// Verifies a renamed file by its identity and finishes the move.
    Outcome settle_rename(const MediaRecord& record, const RenameIntent& intent) {
        VerificationResult check;
        try {
            check = verify_renamed_file(intent.identity, env_.files->identity(intent.target),
                                        request_.policies.verify_policy);
        } catch (const std::exception& error) {
            check = {false, VERIFY_STAT_FAILED.arg(error_text(error))};
        }
        if (!check.passed) return rename_not_verified(record, intent, check.text);
        JournalEntry e;
        e.index = current_index_;
        e.outcome = JournalOutcome::moved;
        e.action = ACTION_MOVED;
        e.target = intent.target;
        e.target_name = file_name(intent.target);
        e.verification = check.text;
        e.source = intent.source;
        e.target_size = intent.identity.stat.size_bytes;
        e.target_sha256 = intent.sha256;
        e.at = journal_time();
        journal_->entry(e, false);
        return {e, true, false, intent.sha256, true};
    }

    /// Someone changed the file while it was being moved: it goes back under
    /// its own name when it can, and the record fails its verification.
    Outcome rename_not_verified(const MediaRecord& record, const RenameIntent& intent, const QString& text) {
        bool back = false;
        try {
            back = env_.files->rename_within_volume(intent.target, record.source);
        } catch (const std::exception&) {
            // Left where it is, and the note says so.
        }
        JournalEntry e;
        e.outcome = JournalOutcome::verification_failed;
        e.action = ACTION_ERROR;
        e.target = back ? QString() : intent.target;
        e.target_name = file_name(intent.target);
        e.verification = text;
        e.note = (back ? QStringLiteral("Alkuperäinen palautettiin paikalleen: ")
                       : QStringLiteral("Kopio jätettiin kohteeseen tarkistettavaksi: ")) + text;
        e.failure = file_name(record.source) + QStringLiteral(": varmennus epäonnistui (") + text + ')';
        return {e};
    }

    /// The rename a killed run made but had not yet written down as a move:
    /// the file is at its target and its original name is free. Only for
    /// this record's own original and in its own folder: the journal may be
    /// damaged.
    std::optional<Outcome> finish_killed_rename(const MediaRecord& record, const QString& folder) {
        const auto it = earlier_.renames.find(current_index_);
        if (it == earlier_.renames.end()) return finish_lost_rename(record, folder);
        const RenameIntent& intent = it->second;
        if (!same_path(record.source, intent.source) ||
            !same_path(QFileInfo(QDir::fromNativeSeparators(intent.target)).absolutePath(), folder))
            return std::nullopt;
        if (!rename_took_place(intent, *env_.files)) return std::nullopt;
        return settle_rename(record, intent);
    }

    /// A rename whose own line a power cut lost: the original was
    /// announced, and the file with its identity is in the record's folder.
    std::optional<Outcome> finish_lost_rename(const MediaRecord& record, const QString& folder) {
        const auto it = earlier_.announced.find(current_index_);
        if (it == earlier_.announced.end() || !same_path(record.source, it->second.source)) return std::nullopt;
        const std::optional<RenameIntent> intent = lost_rename(it->second, folder, *env_.files);
        if (!intent) return std::nullopt;
        return settle_rename(record, *intent);
    }

    /// Verifies a copy in place and finishes the record as a copy or a move.
    Outcome settle(const MediaRecord& record, const QString& target) {
        // Read before the check: an edit after this moment shows at the delete.
        const std::optional<FileStat> original = move_mode_ ? stat_file(record.source) : std::nullopt;
        Outcome outcome =
            settle_checked(record, target, verify_transferred_file(record.source, target, request_.policies.verify_policy));
        if (outcome.delete_source) outcome.verified_original = original;
        return outcome;
    }

    /// Finishes the record from the verification of its copy.
    Outcome settle_checked(const MediaRecord& record, const QString& target, const VerificationResult& check) {
        JournalEntry e;
        e.target = native(target);
        e.target_name = file_name(target);
        e.verification = check.text;
        if (!check.passed) {
            e.outcome = JournalOutcome::verification_failed;
            e.action = ACTION_ERROR;
            e.note = QStringLiteral("Kopio jätettiin kohteeseen tarkistettavaksi: ") + check.text;
            e.failure = file_name(record.source) + QStringLiteral(": varmennus epäonnistui (") + check.text + ')';
            return {e};
        }
        if (!move_mode_) {
            e.outcome = JournalOutcome::copied;
            e.action = ACTION_COPIED;
            return {e, false, false, check.copy_digest};
        }
        return finish_move(record, std::move(e), check.copy_digest);
    }

    /// A verified move: written down with its digest and size, its original
    /// deleted with its group. `copy_digest`: the copy's, when the
    /// verification read it.
    Outcome finish_move(const MediaRecord& record, JournalEntry e, const QString& copy_digest) {
        e.index = current_index_;
        e.outcome = JournalOutcome::moved;
        e.action = ACTION_MOVED;
        e.source = native(record.source);
        try {
            e.target_sha256 = copy_digest.isEmpty() ? sha256_file(e.target) : copy_digest;
            const QFileInfo info(e.target);
            if (!info.exists()) throw std::runtime_error(QStringLiteral("kopio puuttuu: %1").arg(e.target).toStdString());
            e.target_size = info.size();
        } catch (const std::exception& error) {
            mark_original_kept(e, record.source, error_text(error));
            return {e};
        }
        e.at = journal_time();
        journal_->entry(e, false);
        return {e, true, true, e.target_sha256};
    }

    void write_reports() {
        write_csv_report_from(report_.csv, rows_.source());
        const ReportSummary cards = {
            {QStringLiteral("Kopioitu"), format_number(result_->copied)},
            {QStringLiteral("Siirretty"), format_number(result_->moved)},
            {QStringLiteral("Varmennettu"), format_number(result_->verified)},
            {QStringLiteral("Ohitettu"), format_number(result_->skipped())},
            {QStringLiteral("Virheet"), format_number(result_->failures.size())}};
        write_html_report_from(report_.html,
                               request_.test_run ? QStringLiteral("Arkistomon testiraportti")
                                                 : QStringLiteral("Arkistomon järjestelyraportti"),
                               rows_.source(), cards);
        result_->html_report_path = report_.html;
    }

    /// A resumed run must not write these moves into a second manifest: the
    /// journal names the manifest before it exists, and once it exists the
    /// moves count as reported.
    void write_manifest() {
        const QString path = new_move_manifest_path(destination_);
        journal_->manifest(path);
        write_move_manifest_to(path, manifest_, created_folders_);
        result_->manifest_path = path;
    }

    /// `recorded`: the history holds the run's entry, or none was asked for.
    /// Otherwise a completed run keeps its journal, which holds the entry,
    /// for the next holder of the lock to put into the history.
    void finish_state(bool recorded) {
        const QString journal = journal_->path();
        if (state_ && result_->cancelled) {
            write_state_with(RUN_STATUS_CANCELLED, "cancelled_at", now_iso());
            return;
        }
        // The state goes before the journal, which says that the run is
        // over: a kill between the two leaves a journal the next holder of
        // the lock recognises and removes.
        before_end_step(RunEndStep::remove_state);
        if (state_) QFile::remove(run_state_path(destination_));
        before_end_step(RunEndStep::remove_journal);
        journal_.reset();
        if (recorded) QFile::remove(journal);
    }

    /// Rewrites the state with its progress, a status and one more key.
    void write_state_with(const QString& status, const char* key, const std::string& value) {
        json& header = state_->header();
        header["status"] = status.toStdString();
        header["next_index"] = std::max(next_index_, stored_next_index(header).value_or(0));
        set_updated_at(header, now_iso());
        header[key] = value;
        state_->write(run_state_path(destination_));
    }

    void fail(const QString& error) {
        // Nothing more may reach the destination once its lock is let go.
        copies_.reset();
        if (state_) {
            try {
                write_state_with(RUN_STATUS_ERROR, "last_error", sanitize_error(error).toStdString());
            } catch (...) {
                // The run has failed already; the journal still tells what was done.
            }
        }
        lock_.reset();
        post_(WorkerError{QStringLiteral("Järjestely epäonnistui: ") + error});
    }

    RunOutputs outputs() { return {*result_, rows_, manifest_}; }

    // Only the folders this run brings into being may go again when it is
    // undone; one that was there before stays, empty or not.
    void remember_created_folders(const QString& folder) {
        for (const QString& missing : missing_folders(destination_, folder))
            if (!created_folders_.contains(missing)) created_folders_ << missing;
    }

    void post_progress() { post_(SortProgress{handled_, total_, *result_, static_cast<int>(result_->failures.size())}); }

    const SortRequest& request_;
    const std::atomic<bool>& cancel_;
    const SortEventSink& post_;
    const SortEnvironment& env_;
    const bool move_mode_;
    const QString destination_;  ///< absolute: reports and the manifest outlive the working folder
    std::optional<FileLock> lock_;
    std::shared_ptr<SortResult> result_ = std::make_shared<SortResult>();
    ReportPaths report_;
    ReportSpool rows_;  ///< on a temporary file: a large run's rows stay out of memory
    std::vector<ManifestEntry> manifest_;
    QStringList created_folders_;  ///< parents before children
    IdenticalFileCache cache_;
    std::optional<CopyPipeline> copies_;  ///< a copy run's copies, made beside its decisions
    std::deque<Decided> decided_;         ///< decided records not yet finished, in record order
    std::set<QString> cleaned_folders_;
    std::map<QString, std::uint64_t> folder_volumes_;
    std::map<std::int64_t, sys::FileIdentity> announced_;  ///< index → identity on the disk before any rename
    std::size_t announced_end_ = 0;                        ///< records before this position are announced
    std::optional<RunStateDocument> state_;
    std::optional<JournalWriter> journal_;
    JournalContents earlier_;  ///< what an interrupted run wrote down (resumed runs)
    std::map<QString, QString> recovered_;  ///< original → copy, moves an interrupted run's recovery finished
    std::int64_t next_index_ = 0;
    std::int64_t current_index_ = 0;
    std::vector<Pending> group_;
    std::vector<QString> group_copies_;
    std::int64_t group_bytes_ = 0;
    std::chrono::steady_clock::time_point group_started_;
    int total_ = 0;
    int handled_ = 0;
};

}  // namespace

void sort_worker(const SortRequest& request, const std::atomic<bool>& cancel, const SortEventSink& post,
                 const SortEnvironment& environment) {
    SortRun(request, cancel, post, environment).run();
}

}  // namespace arkistomo
