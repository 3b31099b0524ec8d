#pragma once
// Where per-user settings live. Plain C++; see native_file.h.

#include <filesystem>

namespace arkistomo::sys {

/// The folder under which programs keep their per-user settings: APPDATA
/// (else the profile's AppData\Roaming) on Windows, XDG_CONFIG_HOME (else
/// ~/.config) elsewhere. Nothing is created.
std::filesystem::path settings_root();

}  // namespace arkistomo::sys
