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

nlohmann::ordered_json conflicts_json(const ConflictResult& result) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const TargetConflict& item : result.items)
        items.push_back({{"kind", item.kind.toStdString()},
                         {"source", item.source.toStdString()},
                         {"target", item.target.toStdString()},
                         {"detail", item.detail.toStdString()}});
    nlohmann::ordered_json folders = nlohmann::ordered_json::object();
    for (const auto& [folder, count] : result.existing_folders)
        folders[folder.toStdString()] = count;
    nlohmann::ordered_json collisions = nlohmann::ordered_json::object();
    for (const auto& [target, sources] : result.source_collisions) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString& source : sources) list.push_back(source.toStdString());
        collisions[target.toStdString()] = list;
    }
    nlohmann::ordered_json document;
    document["items"] = items;
    document["existing_folders"] = folders;
    document["source_collisions"] = collisions;
    document["scanned"] = result.scanned;
    return document;
}

}  // namespace

int conflicts_command(const CommandLine& command) {
    int exit_code = EXIT_DONE;
    const auto scan = validate_and_scan(
        command,
        QStringLiteral("Käyttö: arkistomo-cli conflicts LÄHDE KOHDE [valinnat] [--json TIEDOSTO]"),
        exit_code);
    if (!scan) return exit_code;
    // The records a run would handle: those marked to skip are not examined.
    std::vector<MediaRecord> records;
    for (const RecordPtr& record : scan->result->records)
        if (!record->excluded_from_run) records.push_back(*record);

    QString error;
    const auto done = run_tool<ConflictDone, ConflictEvent>(
        [&](const ConflictEventSink& post) {
            conflict_worker(scan->options.destination, records, command.rename_policy,
                            cancel_flag(), post);
        },
        [](const ConflictProgress& p) {
            return std::pair{p.total ? 100.0 * p.position / p.total : 100.0,
                             conflict_progress_status(p.position, p.total)};
        },
        error);
    if (!done || !done->result) {
        print_err(error);
        return EXIT_FAILURES;
    }
    const std::shared_ptr<ConflictResult> result = done->result;
    print_out(conflict_counts_line(*result));
    for (const TargetConflict& item : result->items)
        print_out(QStringLiteral("%1: %2 → %3 (%4)")
                      .arg(item.kind, item.source, item.target, item.detail));
    print_out(conflict_done_status(result->cancelled));
    print_out(conflict_done_summary(*result));
    if (result->report_path) print_out(QStringLiteral("Raportti: %1").arg(*result->report_path));
    if (result->html_report_path)
        print_out(QStringLiteral("HTML-raportti: %1").arg(*result->html_report_path));
    return finish_tool_command(
        command.json_path, [&] { return conflicts_json(*result); }, result->cancelled,
        result->count(CONFLICT_COMPARE_FAILED) > 0);
}

}  // namespace arkistomo::cli
