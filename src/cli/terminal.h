#pragma once
// The terminal side of the command line: questions, progress and Ctrl+C.

#include "planning/folder_validation.h"

#include <QString>
#include <atomic>

namespace arkistomo::cli {

/// True when standard input and standard error are terminals.
bool interactive();

/// Asks a yes/no question on the terminal. `--yes` answers yes without asking;
/// without a terminal the question is printed and the answer is no.
bool ask_yes_no(const QString& question, bool assume_yes);

/// Message boxes and questions of the folder checks, printed on the terminal.
class TerminalPrompts : public ValidationPrompts {
public:
    explicit TerminalPrompts(bool assume_yes) : assume_yes_(assume_yes) {}
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& text) override;
private:
    bool assume_yes_;
};

/// A one-line progress bar on standard error, drawn only on a terminal.
class ProgressLine {
public:
    ProgressLine();
    void show(double percent, const QString& text);
    void finish();  ///< ends the line so that later output starts clean
private:
    bool enabled_;
    bool drawn_ = false;
};

/// The flag that Ctrl+C sets; the running worker sees it between files.
std::atomic<bool>& cancel_flag();
/// Installs the Ctrl+C handler that sets the flag instead of ending the process.
void install_cancel_handler();

}  // namespace arkistomo::cli
