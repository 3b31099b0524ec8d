#include "transfer/file_transfer.h"

#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace arkistomo {
namespace {

// Name part of the temporary copies that earlier versions wrote.
const QString PARTIAL_MARK = QStringLiteral(".arkistomo-kesken-");

[[noreturn]] void throw_error(int code, const QString& path) {
    throw std::system_error(code, std::system_category(), QDir::toNativeSeparators(path).toStdString());
}

#ifndef Q_OS_WIN

QByteArray native(const QString& path) { return QFile::encodeName(path); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int close() {
        int rc = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return rc;
    }
private:
    int fd_;
};

void copy_bytes(int in, int out, const QString& source) {
    // copy_file_range lets the kernel copy (and reflink) without a round trip
    // through user space; plain read/write where it is not supported.
    bool kernel_copy = true;
    std::vector<char> buffer;
    while (true) {
        if (kernel_copy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0) continue;
            if (n == 0) return;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throw_error(errno, source);
            kernel_copy = false;
            buffer.resize(1 << 20);
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw_error(errno, source);
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                throw_error(errno, source);
            }
            done += put;
        }
    }
}

// Renames without ever replacing: the name was chosen free, and if someone
// took it meanwhile, their file wins.
void rename_no_replace(const QString& from, const QString& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS) throw_error(errno, to);
#endif
    if (::link(native(from).constData(), native(to).constData()) != 0) throw_error(errno, to);
    ::unlink(native(from).constData());
}

void write_copy(const QString& source, const QString& temporary, bool durable) {
    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) throw_error(errno, source);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) throw_error(errno, source);
    Fd out(::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) throw_error(errno, temporary);
    copy_bytes(in.get(), out.get(), source);
    if (::fchmod(out.get(), st.st_mode & 07777) != 0) throw_error(errno, temporary);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) throw_error(errno, temporary);
    if (durable) flush_descriptor_to_disk(out.get(), temporary);
    if (out.close() != 0) throw_error(errno, temporary);
}

class PosixTransfer : public FileTransfer {
public:
    void copy_file(const QString& source, const QString& target, const QString& temporary,
                   bool durable) override {
        try {
            write_copy(source, temporary, durable);
            rename_no_replace(temporary, target);
        } catch (...) {
            ::unlink(native(temporary).constData());
            throw;
        }
    }

    void remove_file(const QString& path) override {
        if (::unlink(native(path).constData()) != 0) throw_error(errno, path);
    }

    void move_file(const QString& from, const QString& to, const QString& temporary) override {
        try {
            rename_no_replace(from, to);
            return;
        } catch (const std::system_error& error) {
            if (error.code().value() != EXDEV) throw;
        }
        copy_file(from, to, temporary, true);
        flush_folder_to_disk(QFileInfo(to).absolutePath());
        remove_file(from);
    }
};

#else

std::wstring wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

class WindowsTransfer : public FileTransfer {
public:
    void copy_file(const QString& source, const QString& target, const QString& temporary,
                   bool durable) override {
        // CopyFileEx keeps the times and attributes and refuses to replace.
        if (!CopyFileExW(wide(source).c_str(), wide(temporary).c_str(), nullptr, nullptr, nullptr,
                         COPY_FILE_FAIL_IF_EXISTS))
            throw_error(static_cast<int>(GetLastError()), target);
        if (durable) flush(temporary);
        DWORD flags = durable ? MOVEFILE_WRITE_THROUGH : 0;
        if (!MoveFileExW(wide(temporary).c_str(), wide(target).c_str(), flags)) {
            const DWORD code = GetLastError();
            DeleteFileW(wide(temporary).c_str());
            throw_error(static_cast<int>(code), target);
        }
    }

    void remove_file(const QString& path) override {
        if (!DeleteFileW(wide(path).c_str())) throw_error(static_cast<int>(GetLastError()), path);
    }

    void move_file(const QString& from, const QString& to, const QString&) override {
        // The system copies across volumes itself and never leaves a
        // partial file under the final name.
        if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
            throw_error(static_cast<int>(GetLastError()), to);
    }

private:
    static void flush(const QString& path) {
        HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) throw_error(static_cast<int>(GetLastError()), path);
        const BOOL ok = FlushFileBuffers(h);
        const DWORD code = GetLastError();
        CloseHandle(h);
        if (!ok) throw_error(static_cast<int>(code), path);
    }
};

#endif

}  // namespace

void remove_abandoned_partial_copies(const QString& folder) {
    const QStringList names = QDir(folder).entryList({QStringLiteral(".*") + PARTIAL_MARK + QStringLiteral("*")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        bool ok = false;
        name.mid(name.lastIndexOf(PARTIAL_MARK) + PARTIAL_MARK.size()).toLongLong(&ok);
        if (ok) QFile::remove(QDir(folder).filePath(name));
    }
}

FileTransfer& real_file_transfer() {
#ifdef Q_OS_WIN
    static WindowsTransfer transfer;
#else
    static PosixTransfer transfer;
#endif
    return transfer;
}

}  // namespace arkistomo
