#pragma once
// A file that only grows: each append is one write at the end, so a
// process killed at any moment leaves every earlier line whole and at most
// one torn line at the end.
//
// Used by one thread at a time. Every function throws std::system_error
// naming the file.

#include <QByteArray>
#include <QString>

#include "platform/system/native_file.h"

namespace arkistomo {

class AppendFile {
public:
    enum class Start { keep, empty };

    /// Opens (creating when missing); `empty` drops an earlier content.
    AppendFile(const QString& path, Start start);
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    void append(const QByteArray& bytes);

    /// The appended bytes reach the disk before this returns.
    void sync();

    const QString& path() const { return path_; }

private:
    QString path_;
    sys::NativeFile file_;
};

}  // namespace arkistomo
