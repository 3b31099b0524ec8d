#include "planning/file_hash.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "planning/sha256_reading.h"

namespace arkistomo {
namespace {

[[noreturn]] void throw_errno(int error, const QString& path) {
    throw std::system_error(error ? error : EIO, std::generic_category(),
                            QDir::toNativeSeparators(path).toStdString());
}

FilePtr open_for_reading(const QString& path) {
    FilePtr file = open_for_block_reading(path);
    if (!file) throw_errno(errno, path);
    return file;
}

}  // namespace

QString sha256_file(const QString& path) {
    FilePtr file = open_for_reading(path);
    const Sha256Context ctx = new_sha256();
    std::vector<unsigned char> block(HASH_BLOCK_SIZE);
    for (;;) {
        errno = 0;
        std::size_t n = std::fread(block.data(), 1, block.size(), file.get());
        if (n > 0) EVP_DigestUpdate(ctx.get(), block.data(), n);
        if (n < block.size()) {
            if (std::ferror(file.get())) throw_errno(errno, path);
            break;
        }
    }
    return finish_sha256(ctx.get());
}

bool files_equal(const QString& a, const QString& b) {
    FilePtr first = open_for_reading(a);
    FilePtr second = open_for_reading(b);
    std::vector<unsigned char> block_a(HASH_BLOCK_SIZE);
    std::vector<unsigned char> block_b(HASH_BLOCK_SIZE);
    for (;;) {
        errno = 0;
        const std::size_t n = std::fread(block_a.data(), 1, block_a.size(), first.get());
        if (n < block_a.size() && std::ferror(first.get())) throw_errno(errno, a);
        errno = 0;
        const std::size_t m = std::fread(block_b.data(), 1, block_b.size(), second.get());
        if (m < block_b.size() && std::ferror(second.get())) throw_errno(errno, b);
        if (n != m || std::memcmp(block_a.data(), block_b.data(), n) != 0) return false;
        if (n < block_a.size()) return true;
    }
}

}  // namespace arkistomo
