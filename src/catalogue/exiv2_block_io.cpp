#include "catalogue/exiv2_block_io.h"

#include "catalogue/block_file.h"

#include <exiv2/error.hpp>

namespace arkistomo {

Exiv2BlockIo::Exiv2BlockIo(BlockFile& file) : file_(file), path_(file.path().toStdString()) {}

Exiv2BlockIo::~Exiv2BlockIo() { munmap(); }

// Exiv2 opens its source again before it reads the metadata; here that
// only rewinds, as reopening a file would.
int Exiv2BlockIo::open() {
    position_ = 0;
    at_end_ = false;
    error_ = false;
    return file_.isOpen() ? 0 : 1;
}

int Exiv2BlockIo::close() {
    munmap();
    return 0;
}

// The count is checked against the file before the buffer is allocated:
// a damaged header can claim gigabytes.
Exiv2::DataBuf Exiv2BlockIo::read(Count count) {
    if (static_cast<size_t>(count) > size()) throw Exiv2::Error(Exiv2::ErrorCode::kerInvalidMalloc);
    Exiv2::DataBuf buffer(count);
#if EXIV2_TEST_VERSION(0, 28, 0)
    const size_t got = read(buffer.data(), buffer.size());
    if (got == 0) throw Exiv2::Error(Exiv2::ErrorCode::kerInputDataReadFailed);
    buffer.resize(got);
#else
    buffer.size_ = read(buffer.pData_, buffer.size_);
#endif
    return buffer;
}

Exiv2BlockIo::Count Exiv2BlockIo::read(Exiv2::byte* buffer, Count count) {
    if (count <= 0) return 0;
    const qint64 got = file_.read_at(position_, reinterpret_cast<char*>(buffer), static_cast<qint64>(count));
    if (got < 0) {
        error_ = true;
        return 0;
    }
    position_ += got;
    if (got < static_cast<qint64>(count)) at_end_ = true;
    return static_cast<Count>(got);
}

int Exiv2BlockIo::getb() {
    Exiv2::byte value = 0;
    return read(&value, 1) == 1 ? value : EOF;
}

void Exiv2BlockIo::transfer(Exiv2::BasicIo&) {
    throw Exiv2::Error(Exiv2::ErrorCode::kerCallFailed, path_, "read-only", "Exiv2BlockIo::transfer");
}

// As with a file, a position beyond the end is allowed; reading there
// gives nothing and marks the end.
int Exiv2BlockIo::seek(Offset offset, Exiv2::BasicIo::Position from) {
    qint64 base = 0;
    if (from == Exiv2::BasicIo::cur) base = position_;
    else if (from == Exiv2::BasicIo::end)
        base = file_.size();
    const qint64 target = base + static_cast<qint64>(offset);
    if (target < 0) return 1;
    position_ = target;
    at_end_ = false;
    return 0;
}

// Only Exiv2's TIFF parser wants the whole file at once; it gets a mapping
// of the file, as Exiv2's own reader gives it, so that a large TIFF costs
// no memory of its own. A file that has changed size since it was opened
// is not mapped: touching a page beyond its new end would end the process.
Exiv2::byte* Exiv2BlockIo::mmap(bool writeable) {
    if (writeable) throw Exiv2::Error(Exiv2::ErrorCode::kerCallFailed, path_, "read-only", "Exiv2BlockIo::mmap");
    if (mapping_) return reinterpret_cast<Exiv2::byte*>(mapping_);
    auto file = std::make_unique<QFile>(file_.path());
    uchar* data = nullptr;
    if (file->open(QIODevice::ReadOnly) && file->size() == file_.size() && file_.size() > 0)
        data = file->map(0, file_.size());
    if (!data) throw Exiv2::Error(Exiv2::ErrorCode::kerCallFailed, path_, "cannot map", "Exiv2BlockIo::mmap");
    mapped_ = std::move(file);
    mapping_ = data;
    return reinterpret_cast<Exiv2::byte*>(data);
}

int Exiv2BlockIo::munmap() {
    if (!mapped_) return 0;
    const bool unmapped = mapped_->unmap(mapping_);
    mapped_.reset();
    mapping_ = nullptr;
    return unmapped ? 0 : 1;
}

size_t Exiv2BlockIo::size() const { return static_cast<size_t>(file_.size()); }

bool Exiv2BlockIo::isopen() const { return file_.isOpen(); }

#ifdef EXV_UNICODE_PATH
std::wstring Exiv2BlockIo::wpath() const { return file_.path().toStdWString(); }
#endif

}  // namespace arkistomo
