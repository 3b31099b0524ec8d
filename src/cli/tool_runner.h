#pragma once
// Running an analysis tool's worker on the command line's own thread, with
// a progress line on standard error and Ctrl+C as the cancel flag.

#include <QString>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "cli/console.h"
#include "cli/json_output.h"
#include "cli/terminal.h"

namespace arkistomo::cli {

/// Starts the worker with a sink and gives the payload of its final event
/// `Done`; an event with a `message` (the worker's failure) leaves the
/// result empty and its text in `error`. `describe` turns a progress event
/// into the bar's percent and text.
template <typename Done, typename Event, typename Worker, typename Describe>
std::optional<Done> run_tool(Worker&& worker, Describe&& describe, QString& error) {
    std::optional<Done> done;
    ProgressLine progress;
    cancel_flag().store(false);
    worker([&](Event event) {
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, Done>) {
                    done = std::move(e);
                } else if constexpr (requires { e.message; }) {
                    error = e.message;
                } else {
                    const auto [percent, text] = describe(e);
                    progress.show(percent, text);
                }
            },
            event);
    });
    progress.finish();
    return done;
}

/// How a tool command ends, once its findings are printed: the findings
/// (`write_findings` gives them to the stream) written for scripts when
/// --json names a file, then the exit code. A JSON file that cannot be
/// written is a failure.
template <typename Findings>
int finish_tool_command(const QString& json_path, Findings&& write_findings, bool cancelled,
                        bool failures) {
    if (!json_path.isEmpty() && !write_json_output(json_path, write_findings)) return EXIT_FAILURES;
    if (cancelled) return EXIT_CANCELLED;
    return failures ? EXIT_FAILURES : EXIT_DONE;
}

}  // namespace arkistomo::cli
