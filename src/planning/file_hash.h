#pragma once
// The whole-file SHA-256 digest used by verification, undo, resume, the
// conflict check and identical-file detection, a byte-by-byte comparison
// of two files, and a cheap key of a file's first bytes.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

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

/// Bytes at the start of a file that `file_head_key` looks at.
inline constexpr int HEAD_KEY_BYTES = 4096;

/// A 64-bit key of the file's first HEAD_KEY_BYTES bytes (all of a smaller
/// file); none when the file cannot be opened or read. Files whose keys
/// differ differ in content, so a search for an identical file reads no
/// further than this into a file of the same size but other content;
/// equal keys prove nothing, and the whole content decides.
std::optional<std::uint64_t> file_head_key(const QString& path);

/// The same key of first bytes already read (at most HEAD_KEY_BYTES of them).
std::uint64_t head_key_of(const void* bytes, std::size_t size);

}  // namespace arkistomo
