// arkistomo-cli conflicts SOURCE DESTINATION: which planned targets already
// exist in the destination, and which sources would share a target name.

#include "catalogue/formatting.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/scan_runner.h"
#include "cli/terminal.h"
#include "cli/tool_runner.h"
#include "tools/conflict_check.h"
#include "tools/tool_texts.h"

namespace arkistomo::cli {
namespace {

// Item by item: a library copied into a destination that holds it already
// has as many findings as files.
void write_conflicts(JsonObjectStream& out, const ConflictResult& result) {
    // The document gets four members in this order: the items array, the count of existing targets
    // per destination folder, the target names shared by several sources, and the scanned count.
    out.begin_array("items");
    for (const TargetConflict& item : result.items)
        out.element({{"kind", item.kind.toStdString()},
                     {"source", item.source.toStdString()},
                     {"target", item.target.toStdString()},
                     {"detail", item.detail.toStdString()}});
    out.end_array();
    out.begin_object("existing_folders");
    for (const auto& [folder, count] : result.existing_folders) out.field(folder.toStdString(), count);
    out.end_object();
    out.begin_object("source_collisions");
    // Each collision becomes one field keyed by the shared target name, whose value is the array
    // of source paths that would all land on it.
    for (const auto& [target, sources] : result.source_collisions) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString& source : sources) list.push_back(source.toStdString());
        out.field(target.toStdString(), list);
    }
    out.end_object();
    out.member("scanned", result.scanned);
}

}  // namespace

int conflicts_command(const CommandLine& command) {
    // validate_and_scan overwrites this on every path, so a failed scan returns the code it chose
    // (2 for bad arguments or refused folders, 3 for Ctrl+C, 1 for a failed scan).
    int exit_code = EXIT_DONE;
    const auto scan = validate_and_scan(
        command,
        QStringLiteral("Käyttö: arkistomo-cli conflicts LÄHDE KOHDE [valinnat] [--json TIEDOSTO]"),
        exit_code);
    if (!scan) return exit_code;
    // The records a run would handle: those marked to skip are not examined.
    std::vector<MediaRecord> records;
    // Each kept record is copied by value into the vector handed to the worker, so the worker does
    // not hold the scan's record pointers.
    for (const RecordPtr& record : scan->result->records)
        if (!record->excluded_from_run) records.push_back(*record);

    QString error;
    const auto done = run_tool<ConflictDone, ConflictEvent>(
        [&](const ConflictEventSink& post) {
            conflict_worker(scan->options.destination, records, command.rename_policy,
                            cancel_flag(), post);
        },
        [](const ConflictProgress& p) {
            // Percent of positions compared, e.g. position 30 of 120 gives 25.0; with a total of 0
            // the bar shows 100 instead of dividing by zero.
            return std::pair{p.total ? 100.0 * p.position / p.total : 100.0,
                             conflict_progress_status(p.position, p.total)};
        },
        error);
    // Both a missing done event and a done event without a result count as failure, and whatever
    // text run_tool left in error is printed.
    if (!done || !done->result) {
        print_err(error);
        return EXIT_FAILURES;
    }
    const std::shared_ptr<ConflictResult> result = done->result;
    // The counts line comes first, then one line per finding as kind: source → target (detail),
    // then the status and summary.
    print_out(conflict_counts_line(*result));
    for (const TargetConflict& item : result->items)
        print_out(QStringLiteral("%1: %2 → %3 (%4)")
                      .arg(item.kind, item.source, item.target, item.detail));
    print_out(conflict_done_status(result->cancelled));
    print_out(conflict_done_summary(*result));
    if (result->report_path) print_out(QStringLiteral("Raportti: %1").arg(*result->report_path));
    if (result->html_report_path)
        print_out(QStringLiteral("HTML-raportti: %1").arg(*result->html_report_path));
    // The last argument is true when the result counts any CONFLICT_COMPARE_FAILED findings, so
    // failed comparisons are reported apart from cancellation.
    return finish_tool_command(
        command.json_path, [&](JsonObjectStream& out) { write_conflicts(out, *result); }, result->cancelled,
        result->count(CONFLICT_COMPARE_FAILED) > 0);
}

}  // namespace arkistomo::cli
