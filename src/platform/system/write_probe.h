#pragma once
// A write test that leaves nothing behind, however the program ends. Plain
// C++; see native_file.h.

#include <filesystem>

namespace arkistomo::sys {

/// Writes a few bytes into a new file in `folder` that the system itself
/// removes, also when the program is killed meanwhile: a file without a
/// name on Linux, a file named `name` that goes when closed on Windows.
/// False where this cannot be had or fails; the caller then tests with a
/// file it removes itself, and tells that test's failure in its words.
bool write_self_removing_probe(const std::filesystem::path& folder, const std::filesystem::path& name);

}  // namespace arkistomo::sys
