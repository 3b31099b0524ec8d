// arkistomo-cli similar SOURCE: groups of photos in the preview that look
// nearly the same. Reads only; writes no report.

#include "catalogue/formatting.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/scan_runner.h"
#include "cli/terminal.h"
#include "cli/tool_runner.h"
#include "tools/average_hash.h"
#include "tools/similar_images.h"
#include "tools/tool_texts.h"

namespace arkistomo::cli {
namespace {

// Group by group, the groups' paths first and then their distances.
void write_similar(JsonObjectStream& out, const SimilarDone& done) {
    // The "groups" array holds one element per group, each listing its members' paths in group
    // order. The "distances" array written next runs parallel to it: entry i belongs to group i,
    // and position j within it belongs to path j.
    out.begin_array("groups");
    for (const SimilarGroup& group : done.groups) {
        nlohmann::ordered_json paths = nlohmann::ordered_json::array();
        for (const SimilarMember& member : group) paths.push_back(member.path.toStdString());
        out.element(paths);
    }
    out.end_array();
    out.begin_array("distances");
    for (const SimilarGroup& group : done.groups) {
        nlohmann::ordered_json apart = nlohmann::ordered_json::array();
        for (const SimilarMember& member : group)
            apart.push_back(hamming_distance(member.hash, group.front().hash));
        out.element(apart);
    }
    out.end_array();
    // Failures are written as a single member after both arrays. They list the names that the
    // worker reported as failed.
    nlohmann::ordered_json failures = nlohmann::ordered_json::array();
    for (const QString& name : done.failures) failures.push_back(name.toStdString());
    out.member("failures", failures);
}

}  // namespace

int similar_command(const CommandLine& command) {
    int exit_code = EXIT_DONE;
    const auto scan = validate_source_and_scan(
        command, QStringLiteral("Käyttö: arkistomo-cli similar LÄHDE [valinnat] [--json TIEDOSTO]"),
        exit_code);
    if (!scan) return exit_code;
    // The candidates come from the preview's records. An empty list ends the command here, before
    // any question or hashing.
    std::vector<SimilarCandidate> candidates = similar_candidates(scan->result->records);
    if (candidates.empty()) {
        print_out(SIMILAR_NO_CANDIDATES);
        return EXIT_DONE;
    }
    // Above the limit the user is asked first. A yes keeps only the first SIMILAR_IMAGE_LIMIT
    // candidates in their existing order. A no, or no terminal without --yes, ends with
    // EXIT_REFUSED before any work starts.
    if (candidates.size() > static_cast<std::size_t>(SIMILAR_IMAGE_LIMIT)) {
        if (!ask_yes_no(similar_limit_question(static_cast<int>(candidates.size())),
                        command.assume_yes))
            return EXIT_REFUSED;
        candidates.resize(SIMILAR_IMAGE_LIMIT);
    }

    QString error;
    const auto done = run_tool<SimilarDone, SimilarEvent>(
        [&](const SimilarEventSink& post) { similar_worker(candidates, cancel_flag(), post); },
        [](const SimilarProgress& p) {
            // A total of zero gives 0 % instead of dividing by zero. For example, position 50 of
            // 200 draws 25.0 %.
            return std::pair{p.total ? 100.0 * p.position / p.total : 0.0,
                             similar_progress_status(p.position, p.total)};
        },
        error);
    // An empty result means the worker posted no SimilarDone event. In that case error holds the
    // text of its failure event, if it sent one.
    if (!done) {
        print_err(QStringLiteral("Lähes saman kuvan tarkistus epäonnistui: ") + error);
        return EXIT_FAILURES;
    }
    for (std::size_t g = 0; g < done->groups.size(); ++g) {
        const SimilarGroup& group = done->groups[g];
        // Group titles are numbered from 1, while the loop index starts at 0.
        print_out(similar_group_title(static_cast<int>(g) + 1, static_cast<int>(group.size())));
        for (const SimilarMember& member : group)
            print_out(
                QStringLiteral("  %1  %2")
                    .arg(similar_distance_text(hamming_distance(member.hash, group.front().hash)),
                         member.path));
    }
    print_out(similar_found_line(static_cast<int>(done->groups.size())));
    if (!done->failures.isEmpty()) {
        print_out(similar_failures_line(static_cast<int>(done->failures.size())));
        // The count of failures goes to standard output and each failed name to standard error.
        for (const QString& name : done->failures) print_err(name);
    }
    print_out(similar_done_status(done->cancelled));
    // The JSON file is written even for a cancelled run. The exit code then checks, in order: a
    // JSON write failure, cancellation, and failures.
    return finish_tool_command(
        command.json_path, [&](JsonObjectStream& out) { write_similar(out, *done); }, done->cancelled,
        !done->failures.isEmpty());
}

}  // namespace arkistomo::cli
