#include "cli/sort_runner.h"

#include "catalogue/formatting.h"
#include "cli/console.h"
#include "cli/terminal.h"
#include "transfer/run_history.h"

#include <chrono>

namespace arkistomo::cli {
namespace {

QString progress_text(const SortProgress& p) {
    const SortCounters& c = p.counters;
    return QStringLiteral("Järjestellään: %1/%2 — onnistui %3, varmennettu %4, ohitettu %5, virheitä %6")
        .arg(format_number(p.handled), format_number(p.total), format_number(c.copied + c.moved),
             format_number(c.verified), format_number(c.skipped()), format_number(p.failure_count));
}

QString summary_text(const SortResult& r) {
    return QStringLiteral("Kopioitu %1 | Siirretty %2 | Samannimisenä ohitettu %3 | Vain uusina ohitettu %4 | "
                          "Varmennettu %5 | Virheitä %6.")
        .arg(format_number(r.copied), format_number(r.moved), format_number(r.duplicate_skipped),
             format_number(r.only_new_skipped), format_number(r.verified), format_number(r.failures.size()));
}

}  // namespace

int run_sort_and_report(const SortRequest& request, const nlohmann::ordered_json& settings, bool timing) {
    ProgressLine progress;
    std::shared_ptr<SortResult> result;
    QString error;
    std::optional<QString> refusal;
    const auto started = std::chrono::steady_clock::now();
    sort_worker(request, cancel_flag(), [&](SortEvent event) {
        if (auto* p = std::get_if<SortProgress>(&event))
            progress.show(p->total ? 100.0 * p->handled / p->total : 0.0, progress_text(*p));
        else if (auto* done = std::get_if<SortDone>(&event))
            result = done->result;
        else if (auto* failure = std::get_if<WorkerError>(&event))
            error = failure->message;
        else if (auto* refused = std::get_if<RunRefused>(&event))
            refusal = refused->message;
    });
    progress.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (timing) print_err(QStringLiteral("Ajon kesto: %1 s").arg(seconds, 0, 'f', 3));
    if (refusal) {
        print_err(*refusal);
        return EXIT_REFUSED;
    }
    if (!result) {
        print_err(error);
        return EXIT_FAILURES;
    }
    record_history(*result, request.mode, settings);
    print_out(result->cancelled ? QStringLiteral("Järjestely keskeytettiin turvallisesti.") : QStringLiteral("Järjestely valmis."));
    print_out(summary_text(*result));
    print_out(QString());
    print_out(sort_result_message(*result).text);
    if (result->cancelled) return EXIT_CANCELLED;
    return result->failures.isEmpty() ? EXIT_DONE : EXIT_FAILURES;
}

}  // namespace arkistomo::cli
