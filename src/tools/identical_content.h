#pragma once
// The SHA-256 digests of a few files of one size, read side by side.
//
// Files that share a size are mostly copies of each other. Reading them
// together, block by block, shows which ones still hold the same bytes, and
// one digest then serves every file of such a run: a pair of copies costs
// two reads and one digest instead of two of each. A file that parts from
// the others gets its own digest from the point where it parted, so every
// file ends with exactly the digest of its own content.
//
// Stateless; any thread may call it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace arkistomo {

/// What reading one file gave.
struct ContentDigest {
    std::int64_t size = 0;  ///< current size, read before the content
    QString digest;         ///< SHA-256 of the whole content, 64 lower-case hex digits
    QString error;          ///< the operating system's text when the file could not be read
};

/// The size and SHA-256 of each file, in the given order: the same as
/// taking them one at a time. A file that cannot be read has only its
/// error; the others are not affected. All the files are open at once, so
/// the caller keeps the list short.
std::vector<ContentDigest> digest_together(const QStringList& paths);

}  // namespace arkistomo
