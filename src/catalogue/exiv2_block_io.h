#pragma once
// Exiv2's view of an image file that is already open as a BlockFile, so
// that the metadata reader and the integrity check share one open. Given a
// path, Exiv2 opens the file twice (once to recognise its format, once to
// read it), asks the file system for its size by path at every bounded read
// and reads through a stdio buffer; over the open file a scan's image costs
// one open and a few block reads in all.
//
// Behaves as Exiv2's own file reader does where its parsers can tell: a
// seek beyond the end succeeds, a short read marks the end, and reading
// more than the file holds into a buffer of its own is refused before
// anything is allocated. Read-only: every write fails. Opening and closing
// only rewind; the BlockFile stays open for its owner, who must keep it
// alive as long as the Exiv2 image that owns this object.
//
// One text for Exiv2 0.27 (Debian 12: std::auto_ptr, long counts and
// offsets) and 0.28 (vcpkg on Windows: size_t counts, int64_t offsets, a
// path returned by reference and populateFakeData to implement).

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <exiv2/basicio.hpp>
#include <exiv2/version.hpp>
#include <memory>
#include <string>

namespace arkistomo {

class BlockFile;

class Exiv2BlockIo final : public Exiv2::BasicIo {
public:
#if EXIV2_TEST_VERSION(0, 28, 0)
    using Count = size_t;
    using Offset = int64_t;
    using Index = size_t;
#else
    using Count = long;
#if defined(_MSC_VER)
    using Offset = int64_t;
#else
    using Offset = long;
#endif
    using Index = long;
#endif

    explicit Exiv2BlockIo(BlockFile& file);
    ~Exiv2BlockIo() override;

    int open() override;
    int close() override;
    Count write(const Exiv2::byte*, Count) override { return 0; }
    Count write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    Exiv2::DataBuf read(Count count) override;
    Count read(Exiv2::byte* buffer, Count count) override;
    int getb() override;
    void transfer(Exiv2::BasicIo& source) override;
    int seek(Offset offset, Exiv2::BasicIo::Position from) override;
    Exiv2::byte* mmap(bool writeable = false) override;
    int munmap() override;
    Index tell() const override { return static_cast<Index>(position_); }
    size_t size() const override;
    bool isopen() const override;
    int error() const override { return error_ ? 1 : 0; }
    bool eof() const override { return at_end_; }
#if EXIV2_TEST_VERSION(0, 28, 0)
    const std::string& path() const noexcept override { return path_; }
#else
    std::string path() const override { return path_; }
#endif
#ifdef EXV_UNICODE_PATH
    std::wstring wpath() const override;
#endif
    void populateFakeData() override {}

private:
    BlockFile& file_;
    std::string path_;  ///< for Exiv2's error texts
    qint64 position_ = 0;
    bool at_end_ = false;
    bool error_ = false;
    std::unique_ptr<QFile> mapped_;  ///< the file a TIFF parser asked to map
    uchar* mapping_ = nullptr;
};

}  // namespace arkistomo
