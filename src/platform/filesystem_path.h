#pragma once
// Conversions between the program's QString paths and std::filesystem.
//
// std::filesystem reports errors with the operating system's error codes
// and lists folders in the file system's own order, which QDir does not;
// the conversion keeps non-ASCII names intact on both platforms.

#include <QString>
#include <filesystem>

namespace arkistomo {

std::filesystem::path to_fs_path(const QString& path);
QString from_fs_path(const std::filesystem::path& path);

/// The folder and the name joined with the native separator.
QString join_native(const QString& folder, const QString& name);

}  // namespace arkistomo
