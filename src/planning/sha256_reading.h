#pragma once
// The pieces that reading a file for its SHA-256 is made of, shared by the
// whole-file digest and the duplicate search's side-by-side reading.

#include <openssl/evp.h>

#include <QString>
#include <cstdio>
#include <memory>

#ifndef Q_OS_WIN
#include "platform/system/native_file.h"
#endif

namespace arkistomo {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// The file opened for reading in large blocks (without a stdio buffer of
/// its own, which would only copy them); none on failure, with errno set.
FilePtr open_for_block_reading(const QString& path);

#ifndef Q_OS_WIN
/// An open file as such a stream, which then owns it; none on failure,
/// with errno set and the file closed.
FilePtr block_stream(sys::NativeFile file);
#endif

struct Sha256ContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Sha256Context = std::unique_ptr<EVP_MD_CTX, Sha256ContextFree>;

/// A fresh SHA-256 context; throws std::runtime_error when OpenSSL has none.
Sha256Context new_sha256();

/// The digest as 64 lower-case hex digits; the context is finished.
QString finish_sha256(EVP_MD_CTX* ctx);

}  // namespace arkistomo
