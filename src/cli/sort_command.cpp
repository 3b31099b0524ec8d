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

// The checks and the question before a run; false when the run must not start.
bool confirm_run(const CommandLine& command, const ScanResult& preview, const QString& destination) {
    const QStringList too_long = too_long_target_paths(destination, preview.records, command.rename_policy);
    if (!too_long.isEmpty()) {
        print_err(too_long_paths_message(too_long));
        return false;
    }
    int active = 0;
    std::int64_t estimate = 0;
    for (const RecordPtr& record : preview.records) {
        if (record->excluded_from_run) continue;
        ++active;
        estimate += record->size_bytes;
    }
    if (active == 0) {
        print_err(ALL_EXCLUDED_MESSAGE);
        return false;
    }
    const auto free = disk_free_bytes(destination);
    if (const auto refusal = free_space_refusal(command.mode, estimate, free)) {
        print_err(*refusal);
        return false;
    }
    const SortPolicies policies{command.duplicate_policy, command.only_new, command.rename_policy, command.verify_policy};
    const QString question = sort_confirmation_text(active, command.mode, destination, estimate, free, policies,
                                                    static_cast<int>(preview.skipped_missing_date.size()));
    return ask_yes_no(question, command.assume_yes);
}

// A record the preview alone holds is moved, not copied, and let go of at
// once: a large library is never held twice while its run starts.
MediaRecord take(RecordPtr& record) {
    MediaRecord taken = record.use_count() == 1 ? std::move(*record) : *record;
    record.reset();
    return taken;
}

// The request's records and skip list, taken out of the preview, which is
// left holding nothing: the records marked to skip go after those without
// a date, in preview order.
void take_records(ScanResult& preview, SortRequest& request) {
    std::vector<MediaRecord> excluded;
    request.records.reserve(preview.records.size());
    for (RecordPtr& record : preview.skipped_missing_date) request.skip_list.push_back(take(record));
    for (RecordPtr& record : preview.records)
        (record->excluded_from_run ? excluded : request.records).push_back(take(record));
    for (MediaRecord& record : excluded) request.skip_list.push_back(std::move(record));
    preview.records.clear();
    preview.skipped_missing_date.clear();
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
    auto scan = validate_and_scan(command, QStringLiteral("Käyttö: arkistomo-cli sort LÄHDE KOHDE [valinnat]"), exit_code);
    if (!scan) return exit_code;
    ScanResult& preview = *scan->result;
    if (preview.records.empty()) {
        print_out(QStringLiteral("Esikatselussa ei ole järjestettäviä tiedostoja."));
        return EXIT_DONE;
    }
    const QString destination = scan->options.destination;
    if (!confirm_run(command, preview, destination)) return EXIT_REFUSED;
    SortRequest request;
    request.destination = destination;
    request.mode = command.mode;
    request.policies = {command.duplicate_policy, command.only_new, command.rename_policy, command.verify_policy};
    take_records(preview, request);
    request.run_source = command.positional[0].trimmed();
    cancel_flag().store(false);
    return run_sort_and_report(std::move(request), settings_payload(command), command.timing);
}

}  // namespace arkistomo::cli
