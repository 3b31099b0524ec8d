#include "catalogue/scan_summary.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/json_output.h"
#include "cli/scan_runner.h"
#include "cli/terminal.h"
#include "transfer/record_json.h"

namespace arkistomo::cli {
namespace {

nlohmann::ordered_json records_json(const RecordList& records) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& record : records) list.push_back(record_to_data(*record));
    return list;
}

bool write_preview_json(const QString& path, const ScanResult& result, const QString& summary) {
    nlohmann::ordered_json document;
    document["summary"] = summary.toStdString();
    document["records"] = records_json(result.records);
    document["skipped_missing_date"] = records_json(result.skipped_missing_date);
    return write_json_output(path, document);
}

}  // namespace

int preview_command(const CommandLine& command) {
    int exit_code = EXIT_DONE;
    const auto scan = validate_and_scan(
        command, QStringLiteral("Käyttö: arkistomo-cli preview LÄHDE KOHDE [valinnat] [--json TIEDOSTO]"), exit_code);
    if (!scan) return exit_code;
    const QString summary = build_scan_summary(*scan->result, scan->options.device_grouping);
    print_out(summary);
    if (!command.json_path.isEmpty() && !write_preview_json(command.json_path, *scan->result, summary))
        return EXIT_FAILURES;
    return EXIT_DONE;
}

}  // namespace arkistomo::cli
