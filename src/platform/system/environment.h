#pragma once
// Environment variables in the system's own text form. Plain C++; see
// native_file.h.

#include <filesystem>

namespace arkistomo::sys {

/// Text as the system keeps paths: UTF-16 on Windows, bytes elsewhere.
using NativeText = std::filesystem::path::string_type;

/// The variable's value (`name` is ASCII); empty when it is not set.
NativeText environment_value(const char* name);

}  // namespace arkistomo::sys
