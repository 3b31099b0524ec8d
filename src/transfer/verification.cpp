#include "transfer/verification.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "planning/file_hash.h"
#include "platform/filesystem_path.h"

namespace fs = std::filesystem;

namespace arkistomo {
namespace {

struct FileFacts {
    std::uintmax_t size = 0;
    fs::file_time_type modified;
};

/// Size and modification time, or the system's error text in `error`.
std::optional<FileFacts> read_facts(const QString& path, QString& error) {
    std::error_code ec;
    fs::path p = to_fs_path(path);
    FileFacts facts;
    facts.size = fs::file_size(p, ec);
    if (!ec) facts.modified = fs::last_write_time(p, ec);
    if (ec) {
        error = QString::fromStdString(ec.message());
        return std::nullopt;
    }
    return facts;
}

VerificationResult compare_digests(const QString& source, const QString& target) {
    try {
        bool equal = sha256_file(source) == sha256_file(target);
        return equal ? VerificationResult{true, VERIFY_DIGEST_MATCHES}
                     : VerificationResult{false, VERIFY_DIGEST_DIFFERS};
    } catch (const std::system_error& e) {
        return {false, VERIFY_HASH_FAILED.arg(QString::fromStdString(e.code().message()))};
    } catch (const std::exception& e) {
        return {false, VERIFY_HASH_FAILED.arg(QString::fromLocal8Bit(e.what()))};
    }
}

VerificationResult compare_times(const FileFacts& source, const FileFacts& target) {
    auto difference = std::chrono::abs(source.modified - target.modified);
    bool close = difference <= std::chrono::nanoseconds(VERIFY_MTIME_TOLERANCE_NS);
    return close ? VerificationResult{true, VERIFY_SIZE_MTIME_MATCH}
                 : VerificationResult{false, VERIFY_MTIME_DIFFERS};
}

}  // namespace

VerificationResult verify_transferred_file(const QString& source_path, const QString& target_path,
                                           const QString& policy) {
    try {
        QString error;
        std::optional<FileFacts> source = read_facts(source_path, error);
        std::optional<FileFacts> target;
        if (source) target = read_facts(target_path, error);
        if (!source || !target) return {false, VERIFY_STAT_FAILED.arg(error)};
        if (source->size != target->size) return {false, VERIFY_SIZE_DIFFERS};
        if (policy == VERIFY_SHA256) return compare_digests(source_path, target_path);
        return compare_times(*source, *target);
    } catch (const std::exception& e) {
        // Only memory exhaustion gets here; the contract is never to throw.
        return {false, VERIFY_STAT_FAILED.arg(QString::fromLocal8Bit(e.what()))};
    }
}

}  // namespace arkistomo
