#include "platform/system/user_folders.h"

#include <cstdlib>

namespace arkistomo::sys {

#ifdef _WIN32

namespace {
std::filesystem::path environment_path(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}
}  // namespace

std::filesystem::path settings_root() {
    std::filesystem::path root = environment_path(L"APPDATA");
    if (!root.empty()) return root;
    return environment_path(L"USERPROFILE") / L"AppData" / L"Roaming";
}

#else

namespace {
std::filesystem::path environment_path(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}
}  // namespace

std::filesystem::path settings_root() {
    std::filesystem::path root = environment_path("XDG_CONFIG_HOME");
    if (!root.empty()) return root;
    return environment_path("HOME") / ".config";
}

#endif

}  // namespace arkistomo::sys
