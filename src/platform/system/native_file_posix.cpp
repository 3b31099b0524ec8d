/*
 * Implements NativeFile over a POSIX descriptor. open turns each Mode into open flags, opens
 * without blocking and, unless it created the file itself, turns down anything that is not a
 * regular file. The descriptor is the only state, and fd_ is -1 when closed. Moves, release and
 * close take fd_ out with std::exchange, so a moved-from or released object closes nothing. Reads
 * and writes retry after EINTR and after short transfers, and fsync tolerates file systems that
 * cannot sync.
 */
#ifndef _WIN32

#include "platform/system/native_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace arkistomo::sys {

std::error_code last_error() { return {errno, std::generic_category()}; }

namespace {

int open_flags(NativeFile::Mode mode) {
    switch (mode) {
        case NativeFile::Mode::read:
        case NativeFile::Mode::flush: return O_RDONLY;
        case NativeFile::Mode::write_new: return O_WRONLY | O_CREAT | O_EXCL;
        case NativeFile::Mode::write_truncate: return O_WRONLY | O_CREAT | O_TRUNC;
        case NativeFile::Mode::append_keep: return O_WRONLY | O_CREAT | O_APPEND;
        case NativeFile::Mode::append_truncate: return O_WRONLY | O_CREAT | O_APPEND | O_TRUNC;
        case NativeFile::Mode::lock: return O_RDWR | O_CREAT;
    }
    // Reached only by a value outside the enumerators; it falls back to read-only.
    return O_RDONLY;
}

class FileKindCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "arkistomo.file_kind"; }
    // Every value gives the same fixed text, and not_a_regular_file only ever uses the value 1.
    std::string message(int) const override {
        return "Ei tavallinen tiedosto (esimerkiksi nimetty putki tai laite)";
    }
};

/// A regular file only: anything else fails instead of waiting for a writer.
std::error_code check_regular(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return last_error();
    // The fstat result stays in the caller's status, which is how the four-argument open returns
    // it.
    return S_ISREG(st.st_mode) ? std::error_code() : not_a_regular_file();
}

}  // namespace

std::error_code not_a_regular_file() {
    // A function-local static lives for the whole program. error_code compares categories by
    // address, so every call yields codes that compare equal to one another.
    static const FileKindCategory category;
    return {1, category};
}

NativeFile NativeFile::open(const std::filesystem::path& path, Mode mode, std::error_code& error) {
    // The status is thrown away here; callers that need it use the four-argument overload.
    struct stat status {};
    return open(path, mode, error, status);
}

NativeFile NativeFile::open(const std::filesystem::path& path, Mode mode, std::error_code& error,
                            struct stat& status) {
    // A copy in progress is nobody else's business until it is complete.
    const mode_t permissions = mode == Mode::write_new ? 0600 : 0666;
    int fd;
    // Opening a FIFO or a device put in a file's place would block until a
    // writer or reader comes, and no cancel could stop the wait; without
    // waiting, the check below turns it down. A regular file ignores the flag.
    do {
        // O_CLOEXEC keeps the descriptor out of programs started with exec. The permissions apply
        // only when O_CREAT actually creates the file, and the process umask narrows them further.
        fd = ::open(path.c_str(), open_flags(mode) | O_CLOEXEC | O_NONBLOCK, permissions);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = last_error();
        return NativeFile();
    }
    // A file this call created (exclusively) is a new regular file.
    error = mode == Mode::write_new ? std::error_code() : check_regular(fd, status);
    // On failure the descriptor is closed here, so a failed open never hands one out.
    if (error) {
        ::close(fd);
        return NativeFile();
    }
    return NativeFile(fd);
}

NativeFile::NativeFile(NativeFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

NativeFile::~NativeFile() { close(); }

bool NativeFile::is_open() const { return fd_ >= 0; }

int NativeFile::release() { return std::exchange(fd_, -1); }

std::error_code NativeFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may accept fewer bytes than asked. With 100 bytes and 60 written, remove_prefix
        // leaves 40 for the next round.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

std::error_code NativeFile::read_to_end(std::string& bytes) {
    // The buffer is 64 KiB on the stack. Data is appended, so whatever `bytes` already held is
    // kept in front.
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

std::error_code NativeFile::read_at(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        // pread neither uses nor moves the descriptor's position. Each round asks for the rest at
        // offset + got: with 4096 requested and 1000 returned, the next call asks for 3096 bytes
        // at offset + 1000.
        const ssize_t n = ::pread(fd_, buffer + got, size - got, static_cast<off_t>(offset + got));
        // Zero means end of file, and got then stays below size.
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        got += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code NativeFile::size(std::uint64_t& bytes) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return last_error();
    bytes = static_cast<std::uint64_t>(st.st_size);
    return {};
}

std::error_code flush_descriptor(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // EINVAL and ENOTSUP mean the descriptor cannot be synced at all, which counts as success, as
    // the header describes.
    if (rc != 0 && errno != EINVAL && errno != ENOTSUP) return last_error();
    return {};
}

std::error_code NativeFile::flush() { return flush_descriptor(fd_); }

std::error_code NativeFile::close() {
    if (fd_ < 0) return {};
    const int rc = ::close(std::exchange(fd_, -1));
    // EINTR from close counts as success. fd_ is already -1, so the descriptor is not closed a
    // second time.
    return rc != 0 && errno != EINTR ? last_error() : std::error_code();
}

}  // namespace arkistomo::sys

#endif
