#pragma once
// A file read in blocks at the offsets a parser asks for, for checks that
// hop through a file: its headers here, its last bytes there. A block costs
// one system call and a read inside the last block none, where a buffered
// QFile reads 16 KB again at every seek and asks about the file three times
// as it opens. Random access, read-only; only regular files open (a FIFO
// put in a photo's place fails at once instead of blocking).

#include "platform/system/native_file.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace arkistomo {

class BlockFile : public QIODevice {
public:
    explicit BlockFile(const QString& path) : path_(path) {}

    /// Opens the file for reading; false when it cannot be opened or is not
    /// a regular file.
    bool open_for_reading();

    qint64 size() const override { return size_; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString path_;
    sys::NativeFile file_;
    qint64 size_ = 0;
    qint64 block_at_ = 0;
    QByteArray block_;
};

}  // namespace arkistomo
