#include "cli/commands.h"
#include "cli/console.h"
#include "cli/scan_runner.h"
#include "cli/sort_runner.h"
#include "cli/terminal.h"
#include "platform/destination_checks.h"
#include "transfer/run_lock.h"
#include "transfer/run_start_checks.h"


namespace arkistomo::cli {
namespace {

std::vector<MediaRecord> copies(const RecordList& records, bool excluded) {
    std::vector<MediaRecord> out;
    for (const auto& record : records)
        if (record->excluded_from_run == excluded) out.push_back(*record);
    return out;
}

std::int64_t total_size(const std::vector<MediaRecord>& records) {
    std::int64_t sum = 0;
    for (const auto& record : records) sum += record.size_bytes;
    return sum;
}

// The checks and the question before a run; false when the run must not start.
bool confirm_run(const CommandLine& command, const ScanResult& preview, const QString& destination,
                 const std::vector<MediaRecord>& active) {
    const QStringList too_long = too_long_target_paths(destination, preview.records, command.rename_policy);
    if (!too_long.isEmpty()) {
        print_err(too_long_paths_message(too_long));
        return false;
    }
    if (active.empty()) {
        print_err(ALL_EXCLUDED_MESSAGE);
        return false;
    }
    const std::int64_t estimate = total_size(active);
    const auto free = disk_free_bytes(destination);
    if (const auto refusal = free_space_refusal(command.mode, estimate, free)) {
        print_err(*refusal);
        return false;
    }
    const SortPolicies policies{command.duplicate_policy, command.only_new, command.rename_policy, command.verify_policy};
    const QString question = sort_confirmation_text(static_cast<int>(active.size()), command.mode, destination, estimate,
                                                    free, policies, static_cast<int>(preview.skipped_missing_date.size()));
    return ask_yes_no(question, command.assume_yes);
}

}  // namespace

int sort_command(const CommandLine& command) {
    // Refused before the scan: nothing is gained by scanning for a run that
    // cannot start. The run's own lock decides in the end.
    if (command.positional.size() == 2 && destination_in_use(absolute_folder(command.positional[1]))) {
        print_err(destination_busy_message(absolute_folder(command.positional[1])));
        return EXIT_REFUSED;
    }
    int exit_code = EXIT_DONE;
    const auto scan = validate_and_scan(command, QStringLiteral("Käyttö: arkistomo-cli sort LÄHDE KOHDE [valinnat]"), exit_code);
    if (!scan) return exit_code;
    const ScanResult& preview = *scan->result;
    if (preview.records.empty()) {
        print_out(QStringLiteral("Esikatselussa ei ole järjestettäviä tiedostoja."));
        return EXIT_DONE;
    }
    const QString destination = scan->options.destination;
    SortRequest request;
    request.destination = destination;
    request.mode = command.mode;
    request.policies = {command.duplicate_policy, command.only_new, command.rename_policy, command.verify_policy};
    request.records = copies(preview.records, false);
    if (!confirm_run(command, preview, destination, request.records)) return EXIT_REFUSED;
    for (const auto& record : preview.skipped_missing_date) request.skip_list.push_back(*record);
    for (auto& record : copies(preview.records, true)) request.skip_list.push_back(std::move(record));
    request.run_source = command.positional[0].trimmed();
    cancel_flag().store(false);
    return run_sort_and_report(request, settings_payload(command), command.timing);
}

}  // namespace arkistomo::cli
