/*
 * Reads files in fixed one-megabyte blocks to hash them with SHA-256, to compare two of them byte
 * by byte, or to key their first page. Each thread keeps two reusable buffers: sha256_file and
 * file_head_key use buffer 0, and files_equal uses both, so each call overwrites what an earlier
 * call on that thread left there. Open and read failures in the stream functions throw
 * std::system_error with errno and the native path. The head key reports the same failures as an
 * empty optional.
 */
#include "planning/file_hash.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "planning/sha256_reading.h"
#include "platform/filesystem_path.h"
#include "platform/system/native_file.h"

namespace arkistomo {
namespace {

[[noreturn]] void throw_errno(int error, const QString& path) {
    // A read error that left errno at zero becomes EIO, so the thrown code never reads as success.
    throw std::system_error(error ? error : EIO, std::generic_category(),
                            QDir::toNativeSeparators(path).toStdString());
}

FilePtr open_for_reading(const QString& path) {
    FilePtr file = open_for_block_reading(path);
    if (!file) throw_errno(errno, path);
    return file;
}

constexpr std::size_t BLOCK = HASH_BLOCK_SIZE;

/// This thread's reading buffer `which` (0 or 1). A fresh megabyte per
/// file would be mapped and zeroed anew each time, which costs more than
/// hashing a small photo.
unsigned char* reading_block(int which) {
    // Buffers are allocated on first use, left uninitialised, and freed when the thread ends;
    // threads never share one.
    thread_local std::unique_ptr<unsigned char[]> blocks[2];
    if (!blocks[which]) blocks[which].reset(new unsigned char[BLOCK]);
    return blocks[which].get();
}

}  // namespace

QString sha256_file(const QString& path) {
    FilePtr file = open_for_reading(path);
    const Sha256Context ctx = new_sha256();
    unsigned char* const block = reading_block(0);
    for (;;) {
        // Cleared so that a stale errno from an earlier call is not reported for this read.
        errno = 0;
        std::size_t n = std::fread(block, 1, BLOCK, file.get());
        if (n > 0) EVP_DigestUpdate(ctx.get(), block, n);
        // A short read means end of file or an error, and ferror tells which. A 2.5 MB file reads
        // 1, 1 and 0.5 MB; an exact 1 MB file needs a second, empty read before the loop stops.
        if (n < BLOCK) {
            if (std::ferror(file.get())) throw_errno(errno, path);
            break;
        }
    }
    return finish_sha256(ctx.get());
}

bool files_equal(const QString& a, const QString& b) {
    FilePtr first = open_for_reading(a);
    FilePtr second = open_for_reading(b);
    unsigned char* const block_a = reading_block(0);
    unsigned char* const block_b = reading_block(1);
    for (;;) {
        errno = 0;
        const std::size_t n = std::fread(block_a, 1, BLOCK, first.get());
        if (n < BLOCK && std::ferror(first.get())) throw_errno(errno, a);
        errno = 0;
        const std::size_t m = std::fread(block_b, 1, BLOCK, second.get());
        if (m < BLOCK && std::ferror(second.get())) throw_errno(errno, b);
        // Different counts mean different lengths; memcmp covers only the n bytes read.
        if (n != m || std::memcmp(block_a, block_b, n) != 0) return false;
        // Equal short reads mean both files ended at the same point with the same bytes.
        if (n < BLOCK) return true;
    }
}

std::optional<std::uint64_t> file_head_key(const QString& path) {
    // One read through the system layer: a stream would add a second
    // descriptor and its own buffer to a read of one page.
    std::error_code error;
    sys::NativeFile file = sys::NativeFile::open(to_fs_path(path), sys::NativeFile::Mode::read, error);
    if (error) return std::nullopt;
    char* const block = reinterpret_cast<char*>(reading_block(0));
    std::size_t got = 0;
    // A true result from read_at is taken as failure; got may be under HEAD_KEY_BYTES for a small
    // file.
    if (file.read_at(0, block, HEAD_KEY_BYTES, got)) return std::nullopt;
    return head_key_of(block, got);
}

std::uint64_t head_key_of(const void* bytes, std::size_t size) {
    // std::hash is only required to be stable within one run, so keys are compared only within the
    // program's lifetime.
    return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(bytes), size));
}

}  // namespace arkistomo
