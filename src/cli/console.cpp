/*
 * Prints one UTF-8 line to standard output or standard error, flushing after every line.
 */
#include "cli/console.h"

#include <cstdio>

namespace arkistomo::cli {

void print_out(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void print_err(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace arkistomo::cli
