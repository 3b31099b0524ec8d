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

#ifndef Q_OS_WIN
/// The text of a file or folder name as a POSIX system lists it: bytes,
/// decoded as UTF-8. Bytes that are not UTF-8 (names from old archives in
/// Latin-1, say) become lone surrogates, so two different names never give
/// one text.
QString decode_file_name(const QByteArray& native);
#endif

/// False when the path holds a name that decode_file_name could not decode
/// (never on Windows). Qt and std::filesystem would encode such a text into
/// other bytes, naming another file or none, so it must never be opened.
bool is_exact_path(const QString& path);

/// A name or path as the file system compares names: on Windows letter
/// case is ignored the way NTFS ignores it, elsewhere the text as it is.
QString file_system_key(const QString& path);

/// Whether two paths name the same place once each is made absolute and
/// cleaned, whichever separators they are written with; letter case counts.
bool same_path(const QString& a, const QString& b);

/// The folder and the name joined with the native separator.
QString join_native(const QString& folder, const QString& name);

}  // namespace arkistomo
