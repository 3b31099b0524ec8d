/*
 * Continues an interrupted run in a destination folder. It refuses when the folder is in use or
 * its stored state is damaged, shows what is left, asks for confirmation unless --yes is given,
 * and hands the rest to the sort runner.
 */
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/sort_runner.h"
#include "cli/terminal.h"
#include "platform/destination_checks.h"
#include "transfer/resume_plan.h"
#include "transfer/run_lock.h"
#include "transfer/run_state.h"
#include "transfer/stored_state_check.h"

namespace arkistomo::cli {

int resume_command(const CommandLine& command) {
    if (command.positional.size() != 1) {
        print_err(QStringLiteral("Käyttö: arkistomo-cli resume KOHDE [--yes]"));
        return EXIT_REFUSED;
    }
    const QString destination = absolute_folder(command.positional[0]);
    if (destination_in_use(destination)) {
        print_err(destination_busy_message(destination));
        return EXIT_REFUSED;
    }
    std::optional<ResumePlan> read = read_resume_plan(destination);
    if (!read) {
        // Finding no stored run is not an error, so the exit is 0.
        print_out(RESUME_NOTHING_FOUND);
        return EXIT_DONE;
    }
    ResumePlan plan = std::move(*read);
    if (!plan.damage.isEmpty()) {
        print_err(damaged_state_message(destination, plan.damage));
        return EXIT_REFUSED;
    }
    print_err(resume_offer_text(plan.state));
    // Only when no records remain and no reports are owed is there nothing to do; owed reports
    // alone still lead to a run.
    if (plan.records.empty() && !plan.owes_reports) {
        print_out(RESUME_NOTHING_LEFT);
        return EXIT_DONE;
    }
    if (!ask_yes_no(resume_question(plan), command.assume_yes)) return EXIT_REFUSED;
    // The payload stored in the history comes from the command line, but with the stored source
    // and mode so it describes the resumed run.
    CommandLine settings = command;
    settings.positional = {plan.stored_source, destination};
    settings.mode = plan.mode;
    // plan is moved here, so its stored source and mode must be read above first or they would be
    // empty.
    SortRequest request = resume_request(std::move(plan), destination);
    install_cancel_handler();
    return run_sort_and_report(std::move(request), settings_payload(settings), command.timing);
}

}  // namespace arkistomo::cli
