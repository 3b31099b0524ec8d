#include "catalogue/scan_summary.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/scan_runner.h"
#include "cli/terminal.h"
#include "transfer/atomic_json.h"
#include "transfer/record_json.h"

#include <QDir>
#include <set>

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
    try {
        atomic_json_write(QDir::cleanPath(QDir::current().absoluteFilePath(path)), document);
        return true;
    } catch (const std::exception& error) {
        print_err(QStringLiteral("JSON-tiedostoa ei voitu kirjoittaa: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

}  // namespace

int preview_command(const CommandLine& command) {
    if (command.positional.size() != 2) {
        print_err(QStringLiteral("Käyttö: arkistomo-cli preview LÄHDE KOHDE [valinnat] [--json TIEDOSTO]"));
        return EXIT_REFUSED;
    }
    std::set<QString> warned;
    TerminalPrompts prompts(command.assume_yes);
    const auto folders = validate_folders(command.positional[0], command.positional[1], warned, prompts);
    if (!folders) return EXIT_REFUSED;
    ScanOptions options = command.scan;
    options.source = folders->source;
    options.destination = folders->destination;
    install_cancel_handler();
    const ScanOutcome outcome = run_scan(options);
    if (outcome.cancelled) {
        print_err(QStringLiteral("Esikatselu peruttiin."));
        return EXIT_CANCELLED;
    }
    if (!outcome.result) {
        print_err(outcome.error);
        return EXIT_FAILURES;
    }
    const QString summary = build_scan_summary(*outcome.result, options.device_grouping);
    print_out(summary);
    if (!command.json_path.isEmpty() && !write_preview_json(command.json_path, *outcome.result, summary))
        return EXIT_FAILURES;
    return EXIT_DONE;
}

}  // namespace arkistomo::cli
