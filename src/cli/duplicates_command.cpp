// arkistomo-cli duplicates SOURCE [DESTINATION]: byte-identical files among
// the preview's media files; with a destination, a CSV report there.

#include "catalogue/formatting.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/scan_runner.h"
#include "cli/terminal.h"
#include "cli/tool_runner.h"
#include "tools/duplicate_finder.h"
#include "tools/tool_texts.h"

namespace arkistomo::cli {
namespace {

nlohmann::ordered_json text_list(const QStringList& texts) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& text : texts) list.push_back(text.toStdString());
    return list;
}

// Group by group: a library copied twice over is all duplicates.
void write_duplicates(JsonObjectStream& out, const DuplicateResult& result) {
    out.begin_array("groups");
    for (const DuplicateGroup& group : result.groups) out.element(text_list(group.paths));
    out.end_array();
    out.member("failures", text_list(result.failures_with_paths));
}

const QString USAGE =
    QStringLiteral("Käyttö: arkistomo-cli duplicates LÄHDE [KOHDE] [valinnat] [--json TIEDOSTO]");

}  // namespace

int duplicates_command(const CommandLine& command) {
    int exit_code = EXIT_DONE;
    // The destination only receives the report, so it is optional. The
    // search reads only paths and sizes, so the files are only listed
    // unless their dates decide which of them the preview holds.
    const auto scan = command.positional.size() == 2
                          ? validate_and_scan(command, USAGE, exit_code, ScanDepth::files_only)
                          : validate_source_and_scan(command, USAGE, exit_code, ScanDepth::files_only);
    if (!scan) return exit_code;
    std::vector<MediaRecord> records;
    for (const RecordPtr& record : scan->result->records) records.push_back(*record);

    QString error;
    const auto done = run_tool<DuplicateDone, DuplicateEvent>(
        [&](const DuplicateEventSink& post) {
            duplicate_worker(records, scan->options.destination, cancel_flag(), post);
        },
        [](const DuplicateProgress& p) {
            return std::pair{p.total ? 100.0 * p.position / p.total : 100.0,
                             duplicate_progress_status(p.position, p.total)};
        },
        error);
    if (!done || !done->result) {
        print_err(error);
        return EXIT_FAILURES;
    }
    const std::shared_ptr<DuplicateResult> result = done->result;
    for (std::size_t g = 0; g < result->groups.size(); ++g) {
        const DuplicateGroup& group = result->groups[g];
        print_out(QStringLiteral("%1, %2, SHA-256 %3")
                      .arg(duplicate_group_title(static_cast<int>(g) + 1,
                                                 static_cast<int>(group.paths.size())),
                           format_bytes(group.size_bytes), group.digest));
        for (const QString& path : group.paths) print_out(QStringLiteral("  ") + path);
    }
    for (const QString& failure : result->failures) print_err(failure);
    print_out(duplicate_found_line(*result));
    print_out(duplicate_done_status(result->cancelled));
    if (result->report_path) print_out(QStringLiteral("Raportti: %1").arg(*result->report_path));
    return finish_tool_command(
        command.json_path, [&](JsonObjectStream& out) { write_duplicates(out, *result); }, result->cancelled,
        !result->failures.isEmpty());
}

}  // namespace arkistomo::cli
