#pragma once
// The whole-file SHA-256 digest used by verification, undo, resume, the
// conflict check and identical-file detection, and a byte-by-byte
// comparison of two files.

#include <QString>

namespace arkistomo {

/// Bytes read at a time; memory use does not grow with the file size.
inline constexpr int HASH_BLOCK_SIZE = 1024 * 1024;

/// The SHA-256 of the file's whole content as 64 lower-case hex digits.
///
/// A file that cannot be opened or read throws std::system_error; its
/// code().message() is the operating system's error text. Every caller
/// decides what a failure means for it.
QString sha256_file(const QString& path);

/// True when the two files hold the same bytes. Reads both in blocks and
/// stops at the first difference. Throws std::system_error as sha256_file
/// does when either file cannot be opened or read.
bool files_equal(const QString& a, const QString& b);

}  // namespace arkistomo
