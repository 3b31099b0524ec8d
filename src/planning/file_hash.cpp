#include "planning/file_hash.h"

#include <openssl/evp.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace arkistomo {
namespace {

[[noreturn]] void throw_errno(int error, const QString& path) {
    throw std::system_error(error ? error : EIO, std::generic_category(),
                            QDir::toNativeSeparators(path).toStdString());
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr open_for_reading(const QString& path) {
    errno = 0;
#ifdef Q_OS_WIN
    FilePtr file(_wfopen(QDir::toNativeSeparators(path).toStdWString().c_str(), L"rb"));
#else
    FilePtr file(std::fopen(QFile::encodeName(path).constData(), "rb"));
#endif
    if (!file) throw_errno(errno, path);
    // Our blocks are large already; a second buffer would only copy them.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
}

struct DigestContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

QString to_hex(const unsigned char* digest, unsigned int length) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

}  // namespace

QString sha256_file(const QString& path) {
    FilePtr file = open_for_reading(path);
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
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
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    return to_hex(digest, length);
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
