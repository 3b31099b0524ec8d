// The analysis tools of the utilities row: the target conflict check, the
// exact duplicate search and the similar image search. Each starter takes
// its inputs here on the user-interface thread and hands copies to a
// worker; the handlers below turn the worker's events into the status line,
// the progress bar and the result windows.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "catalogue/formatting.h"
#include "platform/destination_checks.h"
#include "tools/tool_texts.h"
#include "ui/background_work.h"
#include "ui/conflict_window.h"
#include "ui/duplicate_window.h"
#include "ui/main_window.h"
#include "ui/similar_window.h"
#include "vocabulary/policies.h"

namespace arkistomo {

namespace {

double percent_or(int position, int total, double when_empty) {
    // With a total of zero, conflict and duplicate progress show 100 (nothing to do) while the
    // similar search shows 0.
    return total > 0 ? 100.0 * position / total : when_empty;
}

}  // namespace

void PhotoSorterApp::check_target_conflicts() {
    if (busy_) return;
    const std::optional<FolderPair> folders = validate_folders();
    // Busy is checked again after validate_folders before any work starts.
    if (!folders || busy_ || records_.empty()) return;
    // The same signature test preview_valid makes; records were already checked above.
    if (!preview_signature_ || *preview_signature_ != current_signature()) {
        invalidate_preview(QStringLiteral(
            "Asetuksia muutettiin – tee uusi esikatselu ennen kohderistiriitojen tarkistusta."));
        return;
    }
    // The records a run would handle, as copies the worker owns.
    std::vector<MediaRecord> records;
    // Records marked excluded_from_run are left out, since a run would not place them.
    for (const RecordPtr& record : records_)
        if (!record->excluded_from_run) records.push_back(*record);
    // The destination and naming policy are read here on the window's thread, before set_busy
    // locks the controls; the worker only sees these copies.
    const QString destination = absolute_folder(folders->destination);
    const QString naming = rename_policy();

    cancel_event_->store(false);
    set_busy(true, QStringLiteral("conflicts"));
    set_status(QStringLiteral("Tarkistetaan kohdekansiossa olevia samannimisiä tiedostoja…"));
    set_summary(QStringLiteral("Tarkistus ei kopioi, siirrä tai poista tiedostoja."));
    // The worker shares the cancel flag through its pointer, which is how the cancel button
    // reaches it.
    start_background_work([destination, records = std::move(records), naming, cancel = cancel_event_,
                           post = forward_events<ConflictEvent>(events_)] {
        conflict_worker(destination, records, naming, *cancel, post);
    });
}

void PhotoSorterApp::find_duplicates() {
    if (busy_ || records_.empty()) return;
    if (!dialogs_->ask(
            QStringLiteral("Tarkistetaanko %1 esikatselun tiedostoa täysin identtisten "
                           "kaksoiskappaleiden löytämiseksi?\n\nTarkistus laskee SHA-256-"
                           "tarkistussumman vain saman kokoisille tiedostoille. Isoilla videoilla "
                           "työ voi kestää, mutta se ei muuta tai poista mitään.")
                .arg(format_number(static_cast<std::int64_t>(records_.size())))))
        return;
    std::vector<MediaRecord> records;
    // Unlike the conflict check, every record is copied, excluded ones too.
    for (const RecordPtr& record : records_) records.push_back(*record);
    // The field is locked while the search runs; the worker gets its text.
    const QString typed = ui_.destination->text().trimmed();
    // A blank field reaches the worker as an empty string, not a folder path.
    const QString destination = typed.isEmpty() ? QString() : absolute_folder(expand_home(typed));

    cancel_event_->store(false);
    set_busy(true, QStringLiteral("duplicates"));
    set_status(QStringLiteral("Etsitään täysin identtisiä kaksoiskappaleita…"));
    set_summary(
        QStringLiteral("Keskeytys lopettaa tarkistuksen turvallisesti. Valmiit tulokset näytetään silti."));
    start_background_work([records = std::move(records), destination, cancel = cancel_event_,
                           post = forward_events<DuplicateEvent>(events_)] {
        duplicate_worker(records, destination, *cancel, post);
    });
}

void PhotoSorterApp::find_similar_images() {
    if (busy_ || records_.empty()) return;
    std::vector<SimilarCandidate> candidates = similar_candidates(records_);
    if (candidates.empty()) {
        dialogs_->information(SIMILAR_NO_CANDIDATES);
        return;
    }
    // Above SIMILAR_IMAGE_LIMIT candidates the user is asked; declining starts nothing, and
    // accepting keeps only the first SIMILAR_IMAGE_LIMIT of them.
    if (candidates.size() > static_cast<std::size_t>(SIMILAR_IMAGE_LIMIT)) {
        if (!dialogs_->ask(similar_limit_question(static_cast<int>(candidates.size())))) return;
        candidates.resize(SIMILAR_IMAGE_LIMIT);
    }
    cancel_event_->store(false);
    set_busy(true, QStringLiteral("similar"));
    set_status(QStringLiteral("Etsitään lähes samoja kuvia…"));
    start_background_work([candidates = std::move(candidates), cancel = cancel_event_,
                           post = forward_events<SimilarEvent>(tool_events_)] {
        similar_worker(candidates, *cancel, post);
    });
}

void PhotoSorterApp::handle_event(const ConflictProgress& event) {
    set_progress(percent_or(event.position, event.total, 100.0));
    set_status(conflict_progress_status(event.position, event.total));
    set_summary(QStringLiteral("Löytyneet ristiriidat: %1").arg(format_number(event.conflicts)));
}

void PhotoSorterApp::handle_event(const ConflictDone& event) {
    // A done event without a result is shown as an empty default result.
    const ConflictResult result = event.result ? *event.result : ConflictResult{};
    set_busy(false);
    set_progress(100);
    set_status(conflict_done_status(result.cancelled));
    set_summary(conflict_done_summary(result));
    if (result.html_report_path) {
        // set_busy(false) ran before this path was stored, so the report button is switched on
        // here instead.
        last_html_report_ = *result.html_report_path;
        ui_.html_report->setEnabled(true);
    }
    show_conflict_window(result);
}

void PhotoSorterApp::handle_event(const DuplicateProgress& event) {
    set_progress(percent_or(event.position, event.total, 100.0));
    set_status(duplicate_progress_status(event.position, event.total));
    set_summary(QStringLiteral("Tarkistussummia laskettu: %1").arg(format_number(event.scanned)));
}

void PhotoSorterApp::handle_event(const DuplicateDone& event) {
    const DuplicateResult result = event.result ? *event.result : DuplicateResult{};
    // Stored before the window goes idle so later steps can use the groups.
    duplicate_groups_ = result.groups;
    set_busy(false);
    set_progress(100);
    set_status(duplicate_done_status(result.cancelled));
    set_summary(duplicate_done_summary(result));
    show_duplicate_window(result);
}

void PhotoSorterApp::handle_tool_event(const SimilarProgress& event) {
    set_progress(percent_or(event.position, event.total, 0.0));
    set_status(similar_progress_status(event.position, event.total));
}

void PhotoSorterApp::handle_tool_event(const SimilarDone& event) {
    set_busy(false);
    set_progress(100);
    set_status(similar_done_status(event.cancelled));
    show_similar_window(event.groups, event.failures, event.cancelled);
}

void PhotoSorterApp::handle_tool_event(const SimilarError& event) {
    // Progress is left where the search stopped; only busy, the status line and an error dialog
    // change.
    set_busy(false);
    const QString text = QStringLiteral("Lähes saman kuvan tarkistus epäonnistui: ") + event.message;
    set_status(text);
    dialogs_->error(text);
}

QDialog* PhotoSorterApp::show_conflict_window(const ConflictResult& result) {
    ConflictWindowActions actions;
    // Each fix sets the relevant combo box from its key and then drops the preview, because the
    // settings' signature no longer matches it.
    actions.use_safe = [this] {
        ui_.duplicate->setCurrentText(label_for_key(DUPLICATE_LABELS(), DUPLICATE_SHA256, DUPLICATE_SHA256));
        ui_.only_new->setChecked(true);
        invalidate_preview(
            QStringLiteral("Ristiriita-asetukset muutettiin turvalliseksi. Tee uusi esikatselu."));
    };
    actions.preserve = [this] {
        ui_.duplicate->setCurrentText(label_for_key(DUPLICATE_LABELS(), DUPLICATE_RENAME, DUPLICATE_SHA256));
        invalidate_preview(QStringLiteral("Samannimiset säilytetään numeroimalla. Tee uusi esikatselu."));
    };
    actions.add_date = [this] {
        ui_.rename->setCurrentText(label_for_key(RENAME_LABELS(), RENAME_DATE, RENAME_ORIGINAL));
        invalidate_preview(QStringLiteral("Kohdenimeen lisätään päiväys. Tee uusi esikatselu."));
    };
    actions.open_path = [this](const QString& path) { open_path(path); };
    // The window is parented to this window and not stored; the pointer is only returned to the
    // caller.
    auto* window = new ConflictWindow(result, std::move(actions), this);
    window->show();
    return window;
}

QDialog* PhotoSorterApp::show_duplicate_window(const DuplicateResult& result) {
    auto* window = new DuplicateWindow(*this, result, this);
    window->show();
    return window;
}

QDialog* PhotoSorterApp::show_similar_window(const std::vector<SimilarGroup>& groups,
                                             const QStringList& failures, bool /*cancelled*/) {
    auto* window =
        new SimilarWindow(groups, failures, [this](const QString& path) { open_path(path); }, this);
    window->show();
    return window;
}

}  // namespace arkistomo
