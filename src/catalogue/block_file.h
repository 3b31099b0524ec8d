#pragma once
// A file read in blocks at the offsets a parser asks for, for checks that
// hop through a file: its headers here, its last bytes there. A block costs
// one system call and a read inside a block already read none, where a
// buffered QFile reads 16 KB again at every seek and asks about the file
// three times as it opens. The last few blocks are kept, so that a second
// reader of the same open file (the integrity check after the metadata
// reader) finds the headers that the first one has just read. Random
// access, read-only; only regular files open (a FIFO put in a photo's place
// fails at once instead of blocking).

#include "platform/system/native_file.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <array>

namespace arkistomo {

class BlockFile : public QIODevice {
public:
    explicit BlockFile(const QString& path) : path_(path) {}

    /// Opens the file for reading; false when it cannot be opened or is not
    /// a regular file.
    bool open_for_reading();

    qint64 size() const override { return size_; }
    bool isSequential() const override { return false; }
    const QString& path() const { return path_; }

    /// Up to `max_size` bytes from `offset`, leaving the position alone, so
    /// that a second reader can share the open file; fewer only at the end
    /// of the file, -1 when the system reports an error.
    qint64 read_at(qint64 offset, char* data, qint64 max_size);

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Block {
        qint64 at = 0;
        QByteArray bytes;
    };

    const Block* block_holding(qint64 at, qint64 count) const;
    const Block* load_block(qint64 at, qint64 wanted);
    qint64 read_through(qint64 at, char* data, qint64 count);

    QString path_;
    sys::NativeFile file_;
    qint64 size_ = 0;
    // A JPEG's metadata lies in three blocks or so (the start, the EXIF
    // segment, the tables before the first scan); the oldest is replaced.
    std::array<Block, 4> blocks_;
    std::size_t next_block_ = 0;
};

}  // namespace arkistomo
