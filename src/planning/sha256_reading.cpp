/*
 * Opens files for unbuffered block reading and creates and finishes OpenSSL SHA-256 contexts. On
 * Windows the file comes from _wfopen; elsewhere the system layer's NativeFile opens it and
 * block_stream hands its descriptor to a stdio stream. A digest is taken by creating a context
 * with new_sha256, feeding it blocks and turning it into hex with finish_sha256.
 */
#include "planning/sha256_reading.h"

#include <QByteArray>
#include <cerrno>
#include <stdexcept>

#include "platform/filesystem_path.h"
#include "platform/system/native_file.h"

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace arkistomo {

FilePtr open_for_block_reading(const QString& path) {
    errno = 0;
#ifdef Q_OS_WIN
    FilePtr file(_wfopen(to_fs_path(path).c_str(), L"rb"));
    if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
#else
    // Through the system layer: a FIFO in a photo's place must fail, not block.
    std::error_code error;
    sys::NativeFile native = sys::NativeFile::open(to_fs_path(path), sys::NativeFile::Mode::read, error);
    if (error) {
        // An error outside the generic category carries no errno value, so it is reported as
        // EINVAL.
        errno = error.category() == std::generic_category() ? error.value() : EINVAL;
        return nullptr;
    }
    return block_stream(std::move(native));
#endif
}

#ifndef Q_OS_WIN
FilePtr block_stream(sys::NativeFile native) {
    const int fd = native.release();
    FilePtr file(::fdopen(fd, "rb"));
    if (!file) {
        // close may overwrite errno, so the fdopen failure is saved and restored for the caller.
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return nullptr;
    }
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
}
#endif

Sha256Context new_sha256() {
    Sha256Context ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return ctx;
}

QString finish_sha256(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    // For SHA-256 the length is 32 bytes, giving 64 hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

}  // namespace arkistomo
