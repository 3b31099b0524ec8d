// Putting a move back: the latest one from the undo button, or any one
// from the run history, with the undo's events in the window.

#include <QLineEdit>

#include "catalogue/formatting.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/move_manifest.h"
#include "transfer/run_texts.h"
#include "ui/background_work.h"
#include "ui/main_window.h"

namespace arkistomo {

void PhotoSorterApp::undo_last_move() {
    const std::optional<FolderPair> folders = validate_folders();
    if (!folders || busy_) return;
    std::optional<QString> manifest_path;
    try {
        manifest_path = find_latest_move_manifest(folders->destination);
    } catch (...) {
        // A folder that cannot be searched holds nothing to undo.
    }
    if (!manifest_path) {
        // An undo killed after its last file leaves its journal behind.
        clean_up_destination(folders->destination);
        dialogs_->information(UNDO_NOTHING_FOUND);
        return;
    }
    start_undo(folders->destination, *manifest_path,
               {UNDO_LATEST_ALL_DONE, QString(),
                QStringLiteral("Palautetaan viimeisintä siirtoa…")});
}

void PhotoSorterApp::restore_manifest(const QString& destination, const QString& manifest_path) {
    if (busy_) return;
    start_undo(destination, manifest_path,
               {QStringLiteral("Tämän ajon palautettavat tiedostot on jo käsitelty."),
                QStringLiteral("Palautus ei ylikirjoita olemassa olevia tiedostoja. Uusissa "
                               "2.0.1-siirroissa kohdetiedoston muuttuminen tarkistetaan ennen "
                               "palautusta."),
                QStringLiteral("Palautetaan valittua siirtoa…")});
}

void PhotoSorterApp::start_undo(const QString& destination, const QString& manifest_path,
                                const UndoTexts& texts) {
    nlohmann::ordered_json manifest;
    try {
        manifest = read_move_manifest(manifest_path);
    } catch (const std::exception& error) {
        dialogs_->error(manifest_read_failed_text(QString::fromUtf8(error.what())));
        return;
    }
    const std::vector<std::size_t> pending = pending_manifest_entries(manifest);
    if (pending.empty()) {
        dialogs_->information(texts.all_done);
        return;
    }
    if (refuse_destination_in_use(destination)) return;
    const QString question =
        texts.question_tail.isEmpty()
            ? undo_latest_question(pending.size())
            : QStringLiteral("Palautetaanko %1 tiedostoa alkuperäisiin kansioihin?\n\n%2")
                  .arg(format_number(static_cast<std::int64_t>(pending.size())),
                       texts.question_tail);
    if (!dialogs_->ask(question)) return;

    cancel_event_->store(false);
    set_busy(true, QStringLiteral("undo"));
    set_status(texts.status);
    start_background_work([destination, manifest_path, manifest = std::move(manifest), pending,
                           cancel = cancel_event_, sink = undo_event_sink(events_)] {
        undo_worker(destination, manifest_path, manifest, pending, *cancel, sink);
    });
}

void PhotoSorterApp::handle_event(const UndoProgress& event) {
    set_progress(event.current, event.pending);
    set_status(undo_progress_text(event));
}

void PhotoSorterApp::handle_event(const UndoDone& event) {
    const QString operation = active_operation_;
    set_busy(false);
    // The files are back in the source and gone from the destination: no
    // preview made before describes the disk, and the summary of the undone
    // run no longer holds.
    invalidate_preview(undo_status_text(event) + QLatin1Char(' ') +
                       stale_preview_reason(operation));
    set_summary(QStringLiteral("Palautettu %1 | Ohitettu %2 | Virheitä %3.")
                    .arg(format_number(event.restored),
                         format_number(static_cast<std::int64_t>(event.skipped.size())),
                         format_number(static_cast<std::int64_t>(event.failures.size()))));
    set_progress(100);
    const auto message = undo_result_message(event);
    dialogs_->report(message.text, message.warning);
}

}  // namespace arkistomo
