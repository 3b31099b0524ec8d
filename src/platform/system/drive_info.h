#pragma once
// What kind of drive holds a path and how much room is left on it. Plain
// C++; see native_file.h.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace arkistomo::sys {

enum class DriveKind { unknown, removable, fixed, network };

/// The root of a Windows path ("C:\" of "C:\Kuvat\a.jpg", "\\palvelin\jako\"
/// of "\\palvelin\jako\Kuvat"), with '/' taken as '\'; empty when the path
/// has neither a drive letter nor a server and share.
std::wstring windows_drive_root(std::wstring_view path);

/// The kind of drive holding an absolute path; always `unknown` outside
/// Windows, where nothing tells a USB stick from a fixed disk reliably.
DriveKind drive_kind(const std::filesystem::path& path);

/// Bytes free for this user on the drive holding an existing folder.
std::error_code free_space(const std::filesystem::path& folder, std::uint64_t& bytes);

}  // namespace arkistomo::sys
