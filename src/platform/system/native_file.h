#pragma once
// An open file of the operating system's own: a descriptor on POSIX, a
// handle on Windows, closed when dropped.
//
// The system layer is plain C++ (paths in, error codes out) so that its
// Windows branch builds with mingw-w64 and its tests run under wine, where
// no Qt for Windows is at hand. Error codes are errno values in the generic
// category on POSIX and GetLastError values in the system category on
// Windows; message() gives the system's own text for both.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace arkistomo::sys {

/// The calling thread's last error (errno or GetLastError) as an error code.
std::error_code last_error();

class NativeFile {
public:
    enum class Mode {
        read,            ///< reading; on Windows others may rename or delete it meanwhile
        flush,           ///< an existing file opened only to flush it to the disk
        write_new,       ///< a new file that must not exist yet (owner-only permissions)
        write_truncate,  ///< created or emptied
        append_keep,     ///< appending, created when missing
        append_truncate, ///< appending, created or emptied
        lock             ///< read and write, created when missing, shared with everyone
    };

    static NativeFile open(const std::filesystem::path& path, Mode mode, std::error_code& error);
#ifndef _WIN32
    /// The same, for a mode other than write_new, giving the status that
    /// the check for a regular file read: a copy needs its times and
    /// permission bits, and need not ask the system twice.
    static NativeFile open(const std::filesystem::path& path, Mode mode, std::error_code& error,
                           struct stat& status);
#endif

    NativeFile() = default;
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    ~NativeFile();

    bool is_open() const;

    /// Writes every byte, retrying short and interrupted writes.
    std::error_code write_all(std::string_view bytes);

    /// Reads from the current position to the end of the file.
    std::error_code read_to_end(std::string& bytes);

    /// Reads up to `size` bytes from `offset` into `buffer` in as few calls
    /// as the system allows; `got` is less than `size` only at the end of
    /// the file. For parsers that hop through a file: the position that
    /// read_to_end starts from is left undefined.
    std::error_code read_at(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got);

    /// The file's size in bytes.
    std::error_code size(std::uint64_t& bytes) const;

    /// The written content reaches the disk before this returns. File
    /// systems that cannot flush at all are no failure: nothing more could
    /// be done for them.
    std::error_code flush();

    /// Closes now so that a failing close (a late write error on a network
    /// file system) is reported, not lost.
    std::error_code close();

#ifdef _WIN32
    void* native() const { return handle_; }
#else
    int native() const { return fd_; }
    /// Hands the descriptor over to the caller, who closes it; the object
    /// is closed afterwards. For wrapping it in a stream without a copy.
    int release();
#endif

private:
#ifdef _WIN32
    explicit NativeFile(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
#else
    explicit NativeFile(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

/// fsync of an open descriptor with the same tolerance as NativeFile::flush.
#ifndef _WIN32
std::error_code flush_descriptor(int fd);

/// The error of NativeFile::open for a path that holds something else than
/// a regular file (a FIFO, a device, a socket).
std::error_code not_a_regular_file();
#endif

}  // namespace arkistomo::sys
