/*
 * Runs a sort request to the end on the calling thread. A single callback records progress on the
 * bar, the final result, a worker error or a refusal. Afterwards the outcome becomes an exit code
 * in a fixed order: refusal, missing result, cancellation, failures.
 */
#include "cli/sort_runner.h"

#include "cli/console.h"
#include "cli/terminal.h"
#include "transfer/run_history.h"
#include "transfer/run_texts.h"

#include <chrono>

namespace arkistomo::cli {

int run_sort_and_report(SortRequest request, const nlohmann::ordered_json& settings, bool timing) {
    request.history_settings = settings;
    ProgressLine progress;
    std::shared_ptr<SortResult> result;
    QString error;
    std::optional<QString> refusal;
    const auto started = std::chrono::steady_clock::now();
    // The callback only stores what each event carries. All decisions wait until sort_worker has
    // returned.
    sort_worker(request, cancel_flag(), [&](SortEvent event) {
        if (auto* p = std::get_if<SortProgress>(&event))
            progress.show(p->total ? 100.0 * p->handled / p->total : 0.0, sort_progress_text(*p));
        else if (auto* done = std::get_if<SortDone>(&event))
            result = done->result;
        else if (auto* failure = std::get_if<WorkerError>(&event))
            error = failure->message;
        else if (auto* refused = std::get_if<RunRefused>(&event))
            refusal = refused->message;
    });
    progress.finish();
    // The duration covers the whole run, including refused or failed ones. It is printed only with
    // timing on.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (timing) print_err(QStringLiteral("Ajon kesto: %1 s").arg(seconds, 0, 'f', 3));
    // A refusal is checked first, so it ends with EXIT_REFUSED even when an error text was also
    // set.
    if (refusal) {
        print_err(*refusal);
        return EXIT_REFUSED;
    }
    if (!result) {
        print_err(error);
        return EXIT_FAILURES;
    }
    print_out(sort_status_text(*result));
    print_out(sort_summary_text(*result));
    print_out(QString());
    print_out(sort_result_message(*result).text);
    if (result->cancelled) return EXIT_CANCELLED;
    return result->failures.isEmpty() ? EXIT_DONE : EXIT_FAILURES;
}

}  // namespace arkistomo::cli
