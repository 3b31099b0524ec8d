#pragma once
// An exclusive, crash-safe lock on a file: while one holder has it, every
// other attempt (from this or any other process) is refused at once.
//
// The lock is the operating system's (flock on POSIX, LockFileEx on
// Windows), so a process that dies, however it dies, releases it; the lock
// file itself stays and means nothing when nobody holds it.
//
// Plain C++ so that the Windows branch builds with mingw-w64 as well.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/system/native_file.h"

namespace arkistomo {

class FileLock {
public:
    FileLock(FileLock&& other) noexcept = default;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    /// Outcome of an attempt: the lock, or `busy` (someone holds it), or the
    /// system's error when the lock file cannot be opened at all.
    struct Attempt;

    /// Creates the lock file when missing and takes the lock without waiting.
    static Attempt try_lock(const std::filesystem::path& path);

private:
    explicit FileLock(sys::NativeFile file) : file_(std::move(file)) {}
    void release() noexcept;
    sys::NativeFile file_;
};

struct FileLock::Attempt {
    std::optional<FileLock> lock;
    bool busy = false;
    std::error_code error;  ///< set when neither locked nor busy
};

}  // namespace arkistomo
