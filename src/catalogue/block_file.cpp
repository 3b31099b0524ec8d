#include "catalogue/block_file.h"

#include "platform/filesystem_path.h"

#include <algorithm>

namespace arkistomo {
namespace {

// A header walk finds most of what it looks for within one block; a larger
// block would only copy more bytes on every hop.
constexpr qint64 MIN_BLOCK = 4096;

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
    if (!block) {
        Block& loaded = blocks_[next_block_];
        next_block_ = (next_block_ + 1) % blocks_.size();
        loaded.bytes.resize(std::min(std::max(wanted, MIN_BLOCK), size_ - at));
        std::size_t got = 0;
        if (file_.read_at(static_cast<std::uint64_t>(at), loaded.bytes.data(),
                          static_cast<std::size_t>(loaded.bytes.size()), got)) {
            loaded.bytes.clear();
            return -1;
        }
        loaded.bytes.resize(static_cast<qsizetype>(got));
        loaded.at = at;
        block = &loaded;
    }
    const qint64 count = std::min(wanted, block->at + block->bytes.size() - at);
    std::copy_n(block->bytes.constData() + (at - block->at), count, data);
    return count;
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
