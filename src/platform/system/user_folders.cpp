/*
 * Picks the per-user settings folder from the environment: the platform's own variable if it is
 * set, otherwise a fixed subfolder of the home folder.
 */
#include "platform/system/user_folders.h"

#include "platform/system/environment.h"

namespace arkistomo::sys {

std::filesystem::path settings_root() {
#ifdef _WIN32
    std::filesystem::path root = environment_value("APPDATA");
    if (!root.empty()) return root;
    // If USERPROFILE is empty as well, the result is the relative path AppData\Roaming.
    return std::filesystem::path(environment_value("USERPROFILE")) / L"AppData" / L"Roaming";
#else
    std::filesystem::path root = environment_value("XDG_CONFIG_HOME");
    if (!root.empty()) return root;
    // If HOME is empty as well, the result is the relative path .config.
    return std::filesystem::path(environment_value("HOME")) / ".config";
#endif
}

}  // namespace arkistomo::sys
