/*
 * Makes a full preview of a source and destination, prints its summary, and with --json also
 * writes the summary, the planned records and those skipped for a missing date to a file. The file
 * is streamed one record at a time through write_json_output.
 */
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/json_output.h"
#include "cli/scan_runner.h"
#include "cli/terminal.h"
#include "preview/scan_summary.h"
#include "storage/json_stream.h"
#include "transfer/record_json.h"

namespace arkistomo::cli {
namespace {

void write_records(JsonObjectStream& stream, const std::string& key, const RecordList& records) {
    stream.begin_array(key);
    // Each record is converted and written as its own array element.
    for (const auto& record : records) stream.element(record_to_data(*record));
    stream.end_array();
}

// Record by record: the plan of a large library is never held as one JSON
// tree.
bool write_preview_json(const QString& path, const ScanResult& result, const QString& summary) {
    return write_json_output(path, [&](JsonObjectStream& stream) {
        stream.member("summary", summary.toStdString());
        write_records(stream, "records", result.records);
        write_records(stream, "skipped_missing_date", result.skipped_missing_date);
    });
}

}  // namespace

int preview_command(const CommandLine& command) {
    int exit_code = EXIT_DONE;
    const auto scan = validate_and_scan(
        command, QStringLiteral("Käyttö: arkistomo-cli preview LÄHDE KOHDE [valinnat] [--json TIEDOSTO]"), exit_code);
    if (!scan) return exit_code;
    const QString summary = build_scan_summary(*scan->result, scan->options.device_grouping,
                                               SummaryReader::CommandLine);
    print_out(summary);
    // A failed JSON write exits with 1 even though the summary is already printed; without --json
    // no file is written and the exit is 0.
    if (!command.json_path.isEmpty() && !write_preview_json(command.json_path, *scan->result, summary))
        return EXIT_FAILURES;
    return EXIT_DONE;
}

}  // namespace arkistomo::cli
