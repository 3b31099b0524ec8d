#pragma once
// Finding a helper program on the executable search path. Plain C++; see
// native_file.h.

#include <filesystem>

#include "platform/system/environment.h"

namespace arkistomo::sys {

/// The first program called `name` in the folders of `search_path` (PATH's
/// form: ';' between folders on Windows, ':' elsewhere). Folders given
/// relative or empty are skipped, so a folder the user happens to be in
/// never supplies the program. On Windows the name takes the extensions of
/// `extensions` (PATHEXT's form) in their order, but only .com and .exe:
/// a .bat or .cmd runs through the command interpreter, which would read
/// the file names we pass it as commands. Elsewhere the file must be
/// executable. Empty when none is found.
std::filesystem::path find_program_in(const NativeText& search_path, const NativeText& name,
                                      const NativeText& extensions);

/// find_program_in with the process's own PATH (and PATHEXT).
std::filesystem::path find_program(const NativeText& name);

}  // namespace arkistomo::sys
