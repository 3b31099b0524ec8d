#include "platform/append_file.h"

#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace arkistomo {

#ifdef _WIN32

namespace {
[[noreturn]] void throw_last_error(const QString& path) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            QDir::toNativeSeparators(path).toStdString());
}
}  // namespace

AppendFile::AppendFile(const QString& path, Start start) : path_(path) {
    HANDLE h = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           start == Start::empty ? CREATE_ALWAYS : OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_last_error(path);
    handle_ = h;
}

AppendFile::~AppendFile() {
    if (handle_) CloseHandle(handle_);
}

void AppendFile::append(const QByteArray& bytes) {
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != static_cast<DWORD>(bytes.size()))
        throw_last_error(path_);
}

void AppendFile::sync() {
    if (!FlushFileBuffers(handle_)) throw_last_error(path_);
}

#else

namespace {
[[noreturn]] void throw_errno(int code, const QString& path) {
    throw std::system_error(code, std::generic_category(), path.toStdString());
}
}  // namespace

AppendFile::AppendFile(const QString& path, Start start) : path_(path) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (start == Start::empty ? O_TRUNC : 0);
    do {
        fd_ = ::open(QFile::encodeName(path).constData(), flags, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw_errno(errno, path);
}

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

void AppendFile::append(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno, path_);
        }
        data += n;
        left -= n;
    }
}

void AppendFile::sync() { flush_descriptor_to_disk(fd_, path_); }

#endif

}  // namespace arkistomo
