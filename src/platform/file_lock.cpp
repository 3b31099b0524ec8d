/*
 * Takes an exclusive, non-blocking lock on a file, creating the file when it is missing, and keeps
 * the lock for as long as a FileLock owns the handle or descriptor. try_lock reports one of three
 * outcomes in an Attempt: a held lock, busy when another holder already has it, or the system's
 * error code. Moves hand the handle over and leave the source empty, so only one object ever
 * releases it; release and the destructor close it, which frees the lock.
 */
#include "platform/file_lock.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <utility>

namespace arkistomo {

#ifdef _WIN32

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// Releasing first frees any lock this object already holds; the self-check keeps a self-move from
// closing the handle it is about to keep.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void FileLock::release() noexcept {
    if (!handle_) return;
    // Closing the handle releases the lock too; unlocking first makes it
    // immediate instead of whenever the system gets round to it.
    OVERLAPPED overlapped{};
    // The range must match the one locked in try_lock: one byte at offset zero.
    UnlockFileEx(handle_, 0, 1, 0, &overlapped);
    CloseHandle(handle_);
    handle_ = nullptr;
}

FileLock::Attempt FileLock::try_lock(const std::filesystem::path& path) {
    Attempt attempt;
    // The sharing flags let others open, read and delete the lock file meanwhile; OPEN_ALWAYS
    // creates it when it is missing.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        attempt.error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return attempt;
    }
    OVERLAPPED overlapped{};
    // FAIL_IMMEDIATELY returns at once when another handle holds the byte, instead of waiting for
    // it.
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &overlapped)) {
        attempt.lock = FileLock(static_cast<void*>(h));
        return attempt;
    }
    const DWORD code = GetLastError();
    CloseHandle(h);
    // Another holder is a normal outcome, so it is reported as busy rather than as an error.
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
        attempt.busy = true;
    else
        attempt.error = std::error_code(static_cast<int>(code), std::system_category());
    return attempt;
}

#else

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FileLock::release() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the descriptor releases the flock
    fd_ = -1;
}

FileLock::Attempt FileLock::try_lock(const std::filesystem::path& path) {
    Attempt attempt;
    int fd;
    do {
        // Retried when a signal interrupts the call; O_CLOEXEC keeps a started child program from
        // inheriting the descriptor and with it the lock.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        attempt.error = std::error_code(errno, std::generic_category());
        return attempt;
    }
    // flock belongs to the open file description, so a second attempt in
    // this very process is refused as well: one run per destination, also
    // within one program.
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        attempt.lock = FileLock(fd);
        return attempt;
    }
    // Saved before close, which may overwrite errno.
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK)
        attempt.busy = true;
    else
        attempt.error = std::error_code(code, std::generic_category());
    return attempt;
}

#endif

FileLock::~FileLock() { release(); }

}  // namespace arkistomo
