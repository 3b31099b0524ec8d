#pragma once
// The commands of the command-line front end. Each returns its exit code.

#include "cli/arguments.h"

namespace arkistomo::cli {

int preview_command(const CommandLine& command);
int sort_command(const CommandLine& command);
int undo_command(const CommandLine& command);
int resume_command(const CommandLine& command);
int history_command(const CommandLine& command);
int conflicts_command(const CommandLine& command);
int duplicates_command(const CommandLine& command);
int similar_command(const CommandLine& command);

}  // namespace arkistomo::cli
