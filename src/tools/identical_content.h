#pragma once
// Telling files of one size apart by their content: first by a cheap key
// of their first block, then by SHA-256 digests of a few of them read side
// by side.
//
// Files of one size that are not copies of each other nearly always differ
// within their first block already (a photo's metadata and thumbnail, a
// video's header), so most of them never need to be read whole.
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

/// What the first block of a file gave.
struct ContentStart {
    std::int64_t size = 0;  ///< current size, read before the content
    std::uint64_t key = 0;  ///< a hash of the first block: equal for equal content
    QString error;          ///< the operating system's text, as digest_together gives it
};

/// The current size and a key of the first block of the file. Files with
/// another size or key cannot hold the same bytes; an equal key proves
/// nothing and leaves the answer to a full comparison.
ContentStart read_content_start(const QString& path);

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
