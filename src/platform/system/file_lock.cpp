#include "platform/system/file_lock.h"

#ifdef _WIN32
#include "platform/system/windows_api.h"
#else
#include <cerrno>
#include <sys/file.h>
#endif

#include <utility>

namespace arkistomo {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::move(other.file_);
    }
    return *this;
}

FileLock::~FileLock() { release(); }

#ifdef _WIN32

void FileLock::release() noexcept {
    if (!file_.is_open()) return;
    // Closing the handle releases the lock too; unlocking first makes it
    // immediate instead of whenever the system gets round to it.
    OVERLAPPED overlapped{};
    UnlockFileEx(file_.native(), 0, 1, 0, &overlapped);
    file_.close();
}

FileLock::Attempt FileLock::try_lock(const std::filesystem::path& path) {
    Attempt attempt;
    sys::NativeFile file = sys::NativeFile::open(path, sys::NativeFile::Mode::lock, attempt.error);
    if (attempt.error) return attempt;
    OVERLAPPED overlapped{};
    if (LockFileEx(file.native(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &overlapped)) {
        attempt.lock = FileLock(std::move(file));
        return attempt;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
        attempt.busy = true;
    else
        attempt.error = std::error_code(static_cast<int>(code), std::system_category());
    return attempt;
}

#else

void FileLock::release() noexcept {
    file_.close();  // closing the descriptor releases the flock
}

FileLock::Attempt FileLock::try_lock(const std::filesystem::path& path) {
    Attempt attempt;
    sys::NativeFile file = sys::NativeFile::open(path, sys::NativeFile::Mode::lock, attempt.error);
    if (attempt.error) return attempt;
    // flock belongs to the open file description, so a second attempt in
    // this very process is refused as well: one run per destination, also
    // within one program.
    int rc;
    do {
        rc = ::flock(file.native(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        attempt.lock = FileLock(std::move(file));
        return attempt;
    }
    if (errno == EWOULDBLOCK)
        attempt.busy = true;
    else
        attempt.error = std::error_code(errno, std::generic_category());
    return attempt;
}

#endif

}  // namespace arkistomo
