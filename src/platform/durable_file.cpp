#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX  // keep std::min usable
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#endif

namespace arkistomo {
namespace {

#ifdef Q_OS_WIN

std::wstring wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

[[noreturn]] void throw_last_error(const QString& path) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            QDir::toNativeSeparators(path).toStdString());
}

/// Owns a Windows file handle.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    /// Closes now so that a failing close is reported, not lost.
    bool close() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

Handle open_for_writing(const QString& path, DWORD disposition) {
    Handle h(CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) throw_last_error(path);
    return h;
}

void write_all(const Handle& h, const QByteArray& bytes, const QString& path) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(h.get(), data, chunk, &written, nullptr)) throw_last_error(path);
        data += written;
        left -= written;
    }
}

#else

[[noreturn]] void throw_errno(int error, const QString& path) {
    throw std::system_error(error, std::generic_category(), path.toStdString());
}

/// Owns a POSIX file descriptor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    /// Closes now so that a failing close (a late write error on network
    /// file systems) is reported, not lost.
    int close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

Fd open_or_throw(const QString& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw_errno(errno, path);
    return Fd(fd);
}

void fsync_or_throw(const Fd& fd, const QString& path) { flush_descriptor_to_disk(fd.get(), path); }

void write_all(const Fd& fd, const QByteArray& bytes, const QString& path) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno, path);
        }
        data += n;
        left -= n;
    }
}

#endif

}  // namespace

#ifndef Q_OS_WIN

/// Some file systems cannot flush at all (EINVAL); there is nothing more we
/// could do for them, so that is not a failure.
void flush_descriptor_to_disk(int fd, const QString& path) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINVAL && errno != ENOTSUP) throw_errno(errno, path);
}

/// A rename is only durable once the folder that holds the entry is flushed.
void flush_folder_to_disk(const QString& folder) {
    Fd fd = open_or_throw(folder, O_RDONLY | O_DIRECTORY);
    fsync_or_throw(fd, folder);
}

#ifdef __linux__

void flush_files_and_names_to_disk(const std::vector<QString>& files) {
    // One syncfs per file system writes out and commits everything at once;
    // a flush per file would each wait for a commit of its own. Linux
    // reports write-back errors through syncfs since 5.8.
    std::map<dev_t, QString> file_systems;
    for (const QString& file : files) {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0) throw_errno(errno, file);
        file_systems.emplace(st.st_dev, file);
    }
    for (const auto& [device, file] : file_systems) {
        Fd fd = open_or_throw(file, O_RDONLY);
        if (::syncfs(fd.get()) != 0) throw_errno(errno, file);
    }
}

#else

void flush_files_and_names_to_disk(const std::vector<QString>& files) {
    std::set<QString> folders;
    for (const QString& file : files) {
        flush_file_to_disk(file);
        folders.insert(QFileInfo(file).absolutePath());
    }
    for (const QString& folder : folders) flush_folder_to_disk(folder);
}

#endif

#else

void flush_folder_to_disk(const QString&) {}

void flush_files_and_names_to_disk(const std::vector<QString>& files) {
    // Renames are written through; the content needs a flush per file.
    for (const QString& file : files) flush_file_to_disk(file);
}

#endif

#ifdef Q_OS_WIN

void write_file_durably(const QString& path, const QByteArray& bytes) {
    Handle h = open_for_writing(path, CREATE_ALWAYS);
    write_all(h, bytes, path);
    if (!FlushFileBuffers(h.get())) throw_last_error(path);
    if (!h.close()) throw_last_error(path);
}

void flush_file_to_disk(const QString& path) {
    Handle h = open_for_writing(path, OPEN_EXISTING);
    if (!FlushFileBuffers(h.get())) throw_last_error(path);
}

void replace_file_durably(const QString& from, const QString& to) {
    // MOVEFILE_WRITE_THROUGH returns only after the move is on the disk.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw_last_error(to);
}

std::optional<QByteArray> read_file_shared(const QString& path) {
    Handle h(CreateFileW(wide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!h.valid() || !GetFileSizeEx(h.get(), &size) || size.QuadPart > (1LL << 31))
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(size.QuadPart), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - done, 1 << 30));
        if (!ReadFile(h.get(), bytes.data() + done, want, &got, nullptr)) return std::nullopt;
        if (got == 0) break;  // the file shrank meanwhile
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

#else

void write_file_durably(const QString& path, const QByteArray& bytes) {
    Fd fd = open_or_throw(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    write_all(fd, bytes, path);
    fsync_or_throw(fd, path);
    if (fd.close() != 0) throw_errno(errno, path);
}

void flush_file_to_disk(const QString& path) {
    Fd fd = open_or_throw(path, O_RDONLY);
    fsync_or_throw(fd, path);
}

void replace_file_durably(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw_errno(errno, to);
    flush_folder_to_disk(QFileInfo(to).absolutePath());
}

std::optional<QByteArray> read_file_shared(const QString& path) {
    // A POSIX rename never fails because of readers.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

#endif

}  // namespace arkistomo
