/*
 * Undoes the latest recorded move into a destination folder. The argument, the folder and the run
 * lock are checked first. Then the newest move manifest is read and its pending entries found.
 * After the user agrees, undo_worker runs with a progress bar, and its refusal, error,
 * cancellation or failures decide the exit code.
 */
#include "catalogue/formatting.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/terminal.h"
#include "platform/destination_checks.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/move_manifest.h"
#include "transfer/run_texts.h"
#include "transfer/undo_worker.h"

#include <QFileInfo>

namespace arkistomo::cli {

int undo_command(const CommandLine& command) {
    // Exactly one positional argument, the destination, is accepted.
    if (command.positional.size() != 1) {
        print_err(QStringLiteral("Käyttö: arkistomo-cli undo KOHDE [--yes]"));
        return EXIT_REFUSED;
    }
    const QString destination = absolute_folder(command.positional[0]);
    if (!QFileInfo(destination).isDir()) {
        print_err(QStringLiteral("Kohdekansiota ei löydy."));
        return EXIT_REFUSED;
    }
    if (destination_in_use(destination)) {
        print_err(destination_busy_message(destination));
        return EXIT_REFUSED;
    }
    // With no manifest, the destination is still cleaned up before reporting that there is nothing
    // to undo.
    const auto manifest_path = find_latest_move_manifest(destination);
    if (!manifest_path) {
        clean_up_destination(destination);  // an undo killed after its last file leaves its journal
        print_out(UNDO_NOTHING_FOUND);
        return EXIT_DONE;
    }
    nlohmann::ordered_json manifest;
    // An unreadable manifest stops the command with the exception's text and EXIT_FAILURES.
    try {
        manifest = read_move_manifest(*manifest_path);
    } catch (const std::exception& error) {
        print_err(manifest_read_failed_text(QString::fromUtf8(error.what())));
        return EXIT_FAILURES;
    }
    const auto pending = pending_manifest_entries(manifest);
    // If every entry is already done, nothing is asked. The leftovers are cleaned and the command
    // ends as done.
    if (pending.empty()) {
        clean_up_destination(destination);
        print_out(UNDO_LATEST_ALL_DONE);
        return EXIT_DONE;
    }
    const QString question = undo_latest_question(pending.size());
    if (!ask_yes_no(question, command.assume_yes)) return EXIT_REFUSED;
    // From here on, Ctrl+C sets the cancel flag that undo_worker watches.
    install_cancel_handler();
    ProgressLine progress;
    std::optional<UndoDone> done;
    QString error;
    std::optional<QString> refusal;
    undo_worker(destination, *manifest_path, manifest, pending, cancel_flag(), [&](UndoEvent event) {
        if (auto* p = std::get_if<UndoProgress>(&event))
            progress.show(p->pending ? 100.0 * p->current / p->pending : 0.0, undo_progress_text(*p));
        else if (auto* d = std::get_if<UndoDone>(&event))
            done = *d;
        else if (auto* e = std::get_if<WorkerError>(&event))
            error = e->message;
        else if (auto* r = std::get_if<RunRefused>(&event))
            refusal = r->message;
    });
    progress.finish();
    // A refusal takes precedence over a missing result, in the same way as in the sort runner.
    if (refusal) {
        print_err(*refusal);
        return EXIT_REFUSED;
    }
    if (!done) {
        print_err(error);
        return EXIT_FAILURES;
    }
    print_out(undo_status_text(*done));
    print_out(undo_result_message(*done).text);
    if (done->cancelled) return EXIT_CANCELLED;
    return done->failures.isEmpty() ? EXIT_DONE : EXIT_FAILURES;
}

}  // namespace arkistomo::cli
