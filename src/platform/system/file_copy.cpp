#include "platform/system/file_copy.h"

#include "platform/system/durable_io.h"
#include "platform/system/native_file.h"

#ifdef _WIN32
#include "platform/system/windows_api.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#endif

namespace arkistomo::sys {

#ifdef _WIN32

std::error_code copy_to_new_file(const std::filesystem::path& source,
                                 const std::filesystem::path& target, bool durable,
                                 std::filesystem::path& failed) {
    // CopyFileEx keeps the times and attributes and refuses to replace.
    failed = target;
    if (!CopyFileExW(source.c_str(), target.c_str(), nullptr, nullptr, nullptr,
                     COPY_FILE_FAIL_IF_EXISTS)) {
        const std::error_code error = last_error();
        if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES)
            failed = source;  // the system does not say which side failed
        else if (error.value() != ERROR_FILE_EXISTS && error.value() != ERROR_ALREADY_EXISTS)
            DeleteFileW(target.c_str());  // a partial copy of ours
        return error;
    }
    const std::error_code error = durable ? flush_file(target) : std::error_code();
    if (error) DeleteFileW(target.c_str());
    return error;
}

std::error_code move_file_anywhere(const std::filesystem::path& from,
                                   const std::filesystem::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
        return {};
    return last_error();
}

#else

namespace {

constexpr std::size_t COPY_BLOCK = 1 << 20;

/// This thread's copy buffer: a fresh megabyte per file would be mapped
/// and zeroed anew each time, which costs more than copying a small photo.
char* copy_buffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[COPY_BLOCK]);
    return buffer.get();
}

/// `size`: the source's size when it was opened. Once that much is copied
/// the copy ends without asking for more: a file that grew meanwhile
/// differs from its copy in size, which the verification finds.
std::error_code copy_bytes(int in, off_t size, NativeFile& out) {
    // copy_file_range lets the kernel copy (and reflink) without a round trip
    // through user space; plain read/write where it is not supported.
    bool kernel_copy = true;
    off_t copied = 0;
    while (true) {
        if (kernel_copy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out.native(), nullptr, 1 << 30, 0);
            copied += n > 0 ? n : 0;
            if (n > 0 && size > 0 && copied >= size) return {};
            if (n > 0) continue;
            if (n == 0) return {};
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return last_error();
            kernel_copy = false;
        }
        char* const buffer = copy_buffer();
        const ssize_t got = ::read(in, buffer, COPY_BLOCK);
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (const std::error_code error = out.write_all({buffer, static_cast<std::size_t>(got)}))
            return error;
    }
}

std::error_code copy_into(int in, const struct stat& st, NativeFile& out, bool durable,
                          const std::filesystem::path& source, const std::filesystem::path& target,
                          std::filesystem::path& failed) {
    failed = source;  // a failing copy is named by the file the user knows
    if (const std::error_code error = copy_bytes(in, st.st_size, out)) return error;
    failed = target;
    if (::fchmod(out.native(), st.st_mode & 07777) != 0) return last_error();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.native(), times) != 0) return last_error();
    if (durable)
        if (const std::error_code error = out.flush()) return error;
    return out.close();
}

}  // namespace

std::error_code copy_to_new_file(const std::filesystem::path& source,
                                 const std::filesystem::path& target, bool durable,
                                 std::filesystem::path& failed) {
    std::error_code error;
    failed = source;
    struct stat st {};
    NativeFile in = NativeFile::open(source, NativeFile::Mode::read, error, st);
    if (error) return error;
    failed = target;
    NativeFile out = NativeFile::open(target, NativeFile::Mode::write_new, error);
    if (error) return error;  // never ours to delete
    error = copy_into(in.native(), st, out, durable, source, target, failed);
    if (error) {
        out.close();
        ::unlink(target.c_str());
    }
    return error;
}

#endif

}  // namespace arkistomo::sys
