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
    const qint64 at = pos();
    if (at >= size_ || max_size <= 0) return 0;
    const qint64 wanted = std::min(max_size, size_ - at);
    if (at < block_at_ || at + wanted > block_at_ + block_.size()) {
        block_.resize(std::min(std::max(wanted, MIN_BLOCK), size_ - at));
        std::size_t got = 0;
        if (file_.read_at(static_cast<std::uint64_t>(at), block_.data(), static_cast<std::size_t>(block_.size()), got))
            return -1;
        block_.resize(static_cast<qsizetype>(got));
        block_at_ = at;
    }
    const qint64 count = std::min(wanted, block_at_ + block_.size() - at);
    std::copy_n(block_.constData() + (at - block_at_), count, data);
    return count;
}

}  // namespace arkistomo
