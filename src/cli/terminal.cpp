/*
 * Handles the terminal side of the commands: detecting a terminal, asking yes/no questions,
 * drawing a progress bar on standard error, and turning Ctrl+C into a flag. TerminalPrompts sends
 * its questions through ask_yes_no. The interrupt handler and cancel_flag share one atomic, which
 * workers read.
 */
#include "cli/terminal.h"

#include "cli/console.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#ifdef Q_OS_WIN
#include <io.h>
// These map the Windows names onto the POSIX ones, so the code below stays the same on both.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace arkistomo::cli {

bool interactive() { return isatty(fileno(stdin)) && isatty(fileno(stderr)); }

bool ask_yes_no(const QString& question, bool assume_yes) {
    print_err(question);
    if (assume_yes) {
        print_err(QStringLiteral("Vastaus: kyllä (--yes)"));
        return true;
    }
    if (!interactive()) {
        print_err(QStringLiteral("Kysymykseen ei voi vastata ilman päätettä. Lisää valinta --yes, jos haluat jatkaa."));
        return false;
    }
    while (true) {
        std::fputs("Jatketaanko? [k/e]: ", stderr);
        std::fflush(stderr);
        std::string line;
        // End of input or a read error counts as no.
        if (!std::getline(std::cin, line)) return false;
        const QString answer = QString::fromStdString(line).trimmed().toLower();
        // Answers are trimmed and lowercased before the check. Any other answer repeats the
        // prompt.
        if (answer == QLatin1String("k") || answer == QLatin1String("kyllä") || answer == QLatin1String("y"))
            return true;
        if (answer == QLatin1String("e") || answer == QLatin1String("ei") || answer == QLatin1String("n"))
            return false;
    }
}

void TerminalPrompts::warning(const QString& text) { print_err(QStringLiteral("Varoitus: ") + text); }
void TerminalPrompts::error(const QString& text) { print_err(QStringLiteral("Virhe: ") + text); }
bool TerminalPrompts::ask(const QString& text) { return ask_yes_no(text, assume_yes_); }

ProgressLine::ProgressLine() : enabled_(isatty(fileno(stderr))) {}

void ProgressLine::show(double percent, const QString& text) {
    if (!enabled_) return;
    const int width = 30;
    // Rounds to the nearest cell. For example, 50 % gives 15.5, which becomes 15 cells of '#' out
    // of 30.
    const int filled = static_cast<int>(percent / 100.0 * width + 0.5);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
    // "\r" returns to the start of the line and "\x1b[K" clears what is left of it, so a shorter
    // text leaves no old characters behind.
    const QString line = QStringLiteral("\r[%1] %2 % %3\x1b[K").arg(bar).arg(static_cast<int>(percent), 3).arg(text);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::finish() {
    // Ends the line only if a bar was drawn, so a run without a terminal adds no empty line.
    if (drawn_) std::fputs("\n", stderr);
    drawn_ = false;
}

namespace {
// A plain global: the signal handler must not run a static initialiser.
std::atomic<bool> interrupted{false};
// A lock-free atomic may be stored to from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);
extern "C" void on_interrupt(int) { interrupted.store(true); }
}  // namespace

std::atomic<bool>& cancel_flag() { return interrupted; }

void install_cancel_handler() { std::signal(SIGINT, on_interrupt); }

}  // namespace arkistomo::cli
