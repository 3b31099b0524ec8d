/*
 * Implements NativeFile over a Windows handle. open_rule turns each Mode into the access, sharing
 * and creation choice for CreateFileW, and the other methods wrap ReadFile, WriteFile,
 * GetFileSizeEx, FlushFileBuffers and CloseHandle. handle_ is nullptr when closed and never
 * INVALID_HANDLE_VALUE, because open returns an empty object for that result. Transfers are cut
 * into chunks of at most 2^30 bytes because each call takes a 32-bit count.
 */
#ifdef _WIN32

#include "platform/system/native_file.h"

#include "platform/system/windows_api.h"

#include <algorithm>
#include <utility>

namespace arkistomo::sys {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

namespace {

struct OpenRule {
    DWORD access;
    DWORD share;
    DWORD disposition;
};

OpenRule open_rule(NativeFile::Mode mode) {
    // Readers and the append-only logs allow others to delete and rename
    // the file meanwhile, so a writer's replace is held up as little as
    // Windows allows (see replace_file).
    constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    constexpr DWORD SHARE_RW = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (mode) {
        case NativeFile::Mode::read: return {GENERIC_READ, SHARE_ALL, OPEN_EXISTING};
        // FlushFileBuffers needs write access, so flush opens the file for writing even though it
        // writes nothing.
        case NativeFile::Mode::flush: return {GENERIC_WRITE, SHARE_RW, OPEN_EXISTING};
        // No sharing, so nobody else can open the copy while it is being written. CREATE_NEW fails
        // when the name already exists.
        case NativeFile::Mode::write_new: return {GENERIC_WRITE, 0, CREATE_NEW};
        case NativeFile::Mode::write_truncate: return {GENERIC_WRITE, SHARE_RW, CREATE_ALWAYS};
        // FILE_APPEND_DATA without FILE_WRITE_DATA sends every write to the end of the file.
        case NativeFile::Mode::append_keep: return {FILE_APPEND_DATA, SHARE_ALL, OPEN_ALWAYS};
        case NativeFile::Mode::append_truncate: return {FILE_APPEND_DATA, SHARE_ALL, CREATE_ALWAYS};
        case NativeFile::Mode::lock: return {GENERIC_READ | GENERIC_WRITE, SHARE_ALL, OPEN_ALWAYS};
    }
    // Reached only by a value outside the enumerators; it falls back to a shared read.
    return {GENERIC_READ, SHARE_ALL, OPEN_EXISTING};
}

}  // namespace

NativeFile NativeFile::open(const std::filesystem::path& path, Mode mode, std::error_code& error) {
    const OpenRule rule = open_rule(mode);
    HANDLE h = CreateFileW(path.c_str(), rule.access, rule.share, nullptr, rule.disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = last_error();
        return NativeFile();
    }
    // The code is cleared on success, so a stale value the caller passed in does not survive.
    error.clear();
    return NativeFile(static_cast<void*>(h));
}

NativeFile::NativeFile(NativeFile&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

NativeFile::~NativeFile() { close(); }

bool NativeFile::is_open() const { return handle_ != nullptr; }

std::error_code NativeFile::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        // A 3 GiB buffer is written as three 1 GiB calls. A short `written` is handled by
        // remove_prefix, and the loop continues.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return last_error();
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code NativeFile::read_to_end(std::string& bytes) {
    char buffer[1 << 16];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr)) return last_error();
        if (got == 0) return {};
        bytes.append(buffer, got);
    }
}

std::error_code NativeFile::read_at(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const std::uint64_t where = offset + got;
        OVERLAPPED at{};
        // The 64-bit offset is split into two halves: offset 0x100000010 gives OffsetHigh 1 and
        // Offset 0x10.
        at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - got, 1u << 30));
        DWORD n = 0;
        // On a handle opened without FILE_FLAG_OVERLAPPED, ReadFile with an OVERLAPPED reads
        // synchronously at that offset and moves the file pointer, which is why read_to_end's
        // start is undefined afterwards. Reading at or past the end reports ERROR_HANDLE_EOF,
        // which is treated as end of file.
        if (!ReadFile(handle_, buffer + got, chunk, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) return {};
            return last_error();
        }
        if (n == 0) return {};
        got += n;
    }
    return {};
}

std::error_code NativeFile::size(std::uint64_t& bytes) const {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handle_, &length)) return last_error();
    bytes = static_cast<std::uint64_t>(length.QuadPart);
    return {};
}

std::error_code NativeFile::flush() {
    return FlushFileBuffers(handle_) ? std::error_code() : last_error();
}

std::error_code NativeFile::close() {
    if (!handle_) return {};
    // The handle is cleared before CloseHandle's result is known, so a failed close is reported
    // once and never retried.
    return CloseHandle(std::exchange(handle_, nullptr)) ? std::error_code() : last_error();
}

}  // namespace arkistomo::sys

#endif
