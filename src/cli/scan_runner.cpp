/*
 * Runs the preview scan for the commands after checking their folder arguments. validate_and_scan
 * and validate_source_and_scan check the positional arguments and set absolute folders in a copy
 * of the command's ScanOptions, then scan_checked installs Ctrl+C, chooses a full scan_worker scan
 * or a plain file listing, and turns cancellation or failure into a printed message and an exit
 * code. Both scan paths draw a ProgressLine on standard error and report through a ScanOutcome.
 */
#include "cli/scan_runner.h"

#include "catalogue/formatting.h"
#include "catalogue/media_discovery.h"
#include "cli/console.h"
#include "cli/terminal.h"
#include "platform/destination_checks.h"
#include "platform/file_times.h"
#include "platform/filesystem_path.h"
#include "vocabulary/policies.h"

#include <QFileInfo>
#include <chrono>
#include <set>

namespace arkistomo::cli {

ScanOutcome run_scan(const ScanOptions& options) {
    ScanOutcome outcome;
    ProgressLine progress;
    // Collecting events show only a found count at 0 percent; progress events show the share of
    // dates read.
    auto on_event = [&](ScanEvent event) {
        if (auto* e = std::get_if<ScanCollecting>(&event)) {
            progress.show(0, QStringLiteral("Etsitään tiedostoja: %1 löydetty").arg(format_number(e->found)));
        } else if (auto* p = std::get_if<ScanProgress>(&event)) {
            // A total of 0 gives 0 percent here, e.g. 250 of 1000 gives 25.0.
            const double percent = p->total ? 100.0 * p->current / p->total : 0.0;
            progress.show(percent, QStringLiteral("Luetaan kuvausajankohtia: %1/%2")
                                       .arg(format_number(p->current), format_number(p->total)));
        } else if (auto* done = std::get_if<ScanDone>(&event)) {
            outcome.result = done->result;
        } else if (std::holds_alternative<ScanCancelled>(event)) {
            outcome.cancelled = true;
        } else if (auto* error = std::get_if<WorkerError>(&event)) {
            outcome.error = error->message;
        }
    };
    scan_worker(options, PreviewSignature{}, cancel_flag(), on_event);
    progress.finish();
    return outcome;
}

namespace {

// A preview keeps every file the walk yields when undated files are kept
// as uncertain; only a name that cannot be handed back to the system is
// left out. Any other fallback makes the dates decide.
bool listing_suffices(const ScanOptions& options) {
    // Only FALLBACK_UNCERTAIN qualifies; with any other fallback an undated file may be left out,
    // so files must be read.
    return options.fallback_policy == FALLBACK_UNCERTAIN;
}

// The records of such a preview, in the same order, without reading a
// byte of any file: for a tool that compares contents, the metadata scan
// was most of its time.
ScanOutcome run_listing(const ScanOptions& options) {
    ScanOutcome outcome;
    ProgressLine progress;
    auto result = std::make_shared<ScanResult>();
    int found = 0;
    const QString error = iter_media_files(
        options.source, options.destination, options.include_subfolders, options.filter,
        [&](const QString& path) {
            // The cancel flag is checked before each file, and false is returned to the walk once
            // Ctrl+C has set it.
            if (cancel_flag().load()) return false;
            // The line is redrawn only every 500 files, at 500, 1000, 1500 and so on, rather than
            // for every file.
            if (++found % 500 == 0)
                progress.show(0, QStringLiteral("Etsitään tiedostoja: %1 löydetty").arg(format_number(found)));
            // A path that is_exact_path rejects is counted in found but gets no record, and the
            // walk goes on.
            if (!is_exact_path(path)) return true;
            auto record = std::make_shared<MediaRecord>();
            record->source = path;
            record->media_type = media_type_for_path(path);
            // One stat: asking whether the file exists and then its size
            // would be two system calls per file.
            if (const std::optional<FileStat> stat = stat_file(path)) record->size_bytes = stat->size_bytes;
            result->records.push_back(std::move(record));
            return true;
        });
    progress.finish();
    // Cancellation takes precedence over an error, and the result is set only when neither
    // happened.
    if (cancel_flag().load())
        outcome.cancelled = true;
    else if (!error.isEmpty())
        outcome.error = QStringLiteral("Esikatselu epäonnistui: ") + error;
    else
        outcome.result = std::move(result);
    return outcome;
}

// Scans the already checked folders with Ctrl+C installed.
std::optional<ValidatedScan> scan_checked(ValidatedScan scan, bool timing, ScanDepth depth, int& exit_code) {
    // Installed before the scan starts so that Ctrl+C during either the listing or the full scan
    // sets the cancel flag.
    install_cancel_handler();
    const auto started = std::chrono::steady_clock::now();
    // files_only alone is not enough: with any fallback other than uncertain the full scan still
    // runs.
    const ScanOutcome outcome = depth == ScanDepth::files_only && listing_suffices(scan.options)
                                    ? run_listing(scan.options)
                                    : run_scan(scan.options);
    // The duration is printed even when the scan is then cancelled or fails, with three decimals,
    // e.g. 1.234 s.
    if (timing)
        print_err(QStringLiteral("Esikatselun kesto: %1 s")
                      .arg(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0, 'f', 3));
    if (outcome.cancelled) {
        print_err(QStringLiteral("Esikatselu peruttiin."));
        exit_code = EXIT_CANCELLED;
        return std::nullopt;
    }
    // A missing result without cancellation counts as failure; the printed text is whatever error
    // the scan reported.
    if (!outcome.result) {
        print_err(outcome.error);
        exit_code = EXIT_FAILURES;
        return std::nullopt;
    }
    scan.result = outcome.result;
    exit_code = EXIT_DONE;
    return scan;
}

}  // namespace

std::optional<ValidatedScan> validate_and_scan(const CommandLine& command, const QString& usage, int& exit_code,
                                               ScanDepth depth) {
    // Set first so that every early return before the scan reports 2.
    exit_code = EXIT_REFUSED;
    if (command.positional.size() != 2) {
        print_err(usage);
        return std::nullopt;
    }
    std::set<QString> warned;
    TerminalPrompts prompts(command.assume_yes);
    const auto folders = validate_folders(command.positional[0], command.positional[1], warned, prompts);
    if (!folders) return std::nullopt;
    // The scan starts from the command's own options and replaces only the folders.
    ValidatedScan scan{command.scan, nullptr};
    scan.options.source = absolute_folder(folders->source);
    scan.options.destination = absolute_folder(folders->destination);
    return scan_checked(std::move(scan), command.timing, depth, exit_code);
}

std::optional<ValidatedScan> validate_source_and_scan(const CommandLine& command, const QString& usage,
                                                      int& exit_code, ScanDepth depth) {
    exit_code = EXIT_REFUSED;
    // A blank or whitespace-only source counts as missing and shows the usage.
    if (command.positional.size() != 1 || command.positional[0].trimmed().isEmpty()) {
        print_err(usage);
        return std::nullopt;
    }
    // The argument is trimmed, passed through expand_home and made absolute before the folder
    // check.
    const QString source = absolute_folder(expand_home(command.positional[0].trimmed()));
    if (!QFileInfo(source).isDir()) {
        print_err(QStringLiteral("Lähdekansiota ei löydy."));
        return std::nullopt;
    }
    ValidatedScan scan{command.scan, nullptr};
    scan.options.source = source;
    // The destination is cleared so the scan runs with no destination.
    scan.options.destination.clear();
    return scan_checked(std::move(scan), command.timing, depth, exit_code);
}

}  // namespace arkistomo::cli
