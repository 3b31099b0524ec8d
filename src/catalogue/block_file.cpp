#include "catalogue/block_file.h"

#include "platform/filesystem_path.h"

#include <algorithm>

namespace arkistomo {
namespace {

// A header walk finds most of what it looks for within one block; a larger
// block would only copy more bytes on every hop.
constexpr qint64 MIN_BLOCK = 4096;
// Headers come in pieces of kilobytes; a longer read (a chunk of image
// data, a search back through a cut file) goes straight to the caller and
// is not kept, so that four kept blocks never hold much of a large file.
constexpr qint64 MAX_KEPT_BLOCK = 1024 * 1024;

}  // namespace

bool BlockFile::open_for_reading() {
    std::error_code error;
    file_ = sys::NativeFile::open(to_fs_path(path_), sys::NativeFile::Mode::read, error);
    std::uint64_t bytes = 0;
    if (error || file_.size(bytes)) return false;
    size_ = static_cast<qint64>(bytes);
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 BlockFile::readData(char* data, qint64 max_size) {
    return read_at(pos(), data, max_size);
}

qint64 BlockFile::read_at(qint64 at, char* data, qint64 max_size) {
    if (at < 0 || at >= size_ || max_size <= 0) return 0;
    const qint64 wanted = std::min(max_size, size_ - at);
    const Block* block = block_holding(at, wanted);
    if (!block && wanted > MAX_KEPT_BLOCK) return read_through(at, data, wanted);
    if (!block) block = load_block(at, wanted);
    if (!block) return -1;
    const qint64 count = std::min(wanted, block->at + block->bytes.size() - at);
    std::copy_n(block->bytes.constData() + (at - block->at), count, data);
    return count;
}

qint64 BlockFile::read_through(qint64 at, char* data, qint64 count) {
    std::size_t got = 0;
    if (file_.read_at(static_cast<std::uint64_t>(at), data, static_cast<std::size_t>(count), got))
        return -1;
    return static_cast<qint64>(got);
}

// Replaces the oldest kept block; nothing on a read error.
const BlockFile::Block* BlockFile::load_block(qint64 at, qint64 wanted) {
    Block& loaded = blocks_[next_block_];
    next_block_ = (next_block_ + 1) % blocks_.size();
    loaded.bytes.resize(std::min(std::max(wanted, MIN_BLOCK), size_ - at));
    const qint64 got = read_through(at, loaded.bytes.data(), loaded.bytes.size());
    if (got < 0) {
        loaded.bytes.clear();
        return nullptr;
    }
    loaded.bytes.resize(static_cast<qsizetype>(got));
    loaded.at = at;
    return &loaded;
}

// A kept block that holds the whole range; a range that runs past a block
// is read again from its start, in one piece.
const BlockFile::Block* BlockFile::block_holding(qint64 at, qint64 count) const {
    for (const Block& block : blocks_) {
        const qint64 end = block.at + block.bytes.size();
        if (block.bytes.isEmpty() || at < block.at || at >= end) continue;
        if (at + count <= end) return &block;
    }
    return nullptr;
}

}  // namespace arkistomo
