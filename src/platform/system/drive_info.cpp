/*
 * Finds the root of a Windows path, the drive kind behind that root, and the free space a user may
 * still take.
 */
#include "platform/system/drive_info.h"

#include "platform/system/native_file.h"

#ifdef _WIN32
#include "platform/system/windows_api.h"
#else
#include <sys/statvfs.h>
#endif

namespace arkistomo::sys {

std::wstring windows_drive_root(std::wstring_view path) {
    std::wstring text(path);
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    if (text.size() >= 2 && text[1] == L':' &&
        ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z')))
        return text.substr(0, 2) + L'\\';
    // Without a drive letter, only a UNC path starting with two backslashes can have a root.
    if (text.rfind(L"\\\\", 0) != 0) return {};
    const size_t server_end = text.find(L'\\', 2);
    // "\\palvelin" has no backslash after the server, and "\\\x" has an empty server name; both
    // give no root.
    if (server_end == std::wstring::npos || server_end == 2) return {};
    const size_t share_end = text.find(L'\\', server_end + 1);
    // For "\\palvelin\jako\Kuvat" server_end is 10 and share_end is 15, so root is
    // "\\palvelin\jako"; with no later backslash, the whole text is taken.
    const std::wstring root = text.substr(0, share_end);
    if (root.size() == server_end + 1) return {};  // "\\palvelin\" names no share
    return root + L'\\';
}

#ifdef _WIN32

DriveKind drive_kind(const std::filesystem::path& path) {
    const std::wstring root = windows_drive_root(path.native());
    if (root.empty()) return DriveKind::unknown;
    switch (GetDriveTypeW(root.c_str())) {
        case DRIVE_REMOVABLE: return DriveKind::removable;
        case DRIVE_FIXED: return DriveKind::fixed;
        case DRIVE_REMOTE: return DriveKind::network;
        default: return DriveKind::unknown;
    }
}

std::error_code free_space(const std::filesystem::path& folder, std::uint64_t& bytes) {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return last_error();
    bytes = available.QuadPart;
    return {};
}

#else

DriveKind drive_kind(const std::filesystem::path&) { return DriveKind::unknown; }

std::error_code free_space(const std::filesystem::path& folder, std::uint64_t& bytes) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return last_error();
    // f_bavail: the blocks an ordinary user may still take, not the root reserve.
    bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return {};
}

#endif

}  // namespace arkistomo::sys
