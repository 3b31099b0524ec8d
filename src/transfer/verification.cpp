#include "transfer/verification.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "common/os_error_text.h"
#include "planning/file_hash.h"
#include "platform/file_times.h"

namespace arkistomo {
namespace {

// From this size the source and the copy are read side by side: with a
// second core the check then takes about as long as reading one of them.
// Below it, starting a thread costs more than it saves.
constexpr std::int64_t READ_SIDE_BY_SIDE_FROM = 8LL << 20;

/// Both digests, source first as reading one after the other gives them:
/// when both reads fail, the source's error is the one told.
std::pair<QString, QString> read_digests(const QString& source, const QString& target, std::int64_t size) {
    std::future<QString> source_read;
    if (size >= READ_SIDE_BY_SIDE_FROM && std::thread::hardware_concurrency() > 1) {
        try {
            source_read = std::async(std::launch::async, [source] { return sha256_file(source); });
        } catch (const std::system_error&) {
            // No thread to be had: read one after the other.
        }
    }
    if (!source_read.valid()) {
        QString source_digest = sha256_file(source);
        return {std::move(source_digest), sha256_file(target)};
    }
    std::exception_ptr copy_error;
    QString copy_digest;
    try {
        copy_digest = sha256_file(target);
    } catch (...) {
        copy_error = std::current_exception();
    }
    QString source_digest = source_read.get();
    if (copy_error) std::rethrow_exception(copy_error);
    return {std::move(source_digest), std::move(copy_digest)};
}

VerificationResult compare_digests(const QString& source, const QString& target, std::int64_t size) {
    try {
        const auto [source_digest, copy_digest] = read_digests(source, target, size);
        return source_digest == copy_digest ? VerificationResult{true, VERIFY_DIGEST_MATCHES, copy_digest}
                                            : VerificationResult{false, VERIFY_DIGEST_DIFFERS};
    } catch (const std::system_error& e) {
        return {false, VERIFY_HASH_FAILED.arg(os_error_text(e.code()))};
    } catch (const std::exception& e) {
        return {false, VERIFY_HASH_FAILED.arg(QString::fromLocal8Bit(e.what()))};
    }
}

// Times are compared in microseconds as the system's stat call gives them:
// std::filesystem's clock cannot hold a time after 2262, which a wrong
// camera clock easily sets.
VerificationResult compare_times(const FileStat& source, const FileStat& target) {
    const std::int64_t difference = source.modified_us - target.modified_us;
    const bool close = std::max(difference, -difference) <= VERIFY_MTIME_TOLERANCE_NS / 1000;
    return close ? VerificationResult{true, VERIFY_SIZE_MTIME_MATCH}
                 : VerificationResult{false, VERIFY_MTIME_DIFFERS};
}

}  // namespace

VerificationResult verify_transferred_file(const QString& source_path, const QString& target_path,
                                           const QString& policy) {
    try {
        QString error;
        std::optional<FileStat> source = stat_file(source_path, &error);
        std::optional<FileStat> target;
        if (source) target = stat_file(target_path, &error);
        if (!source || !target) return {false, VERIFY_STAT_FAILED.arg(error)};
        if (source->size_bytes != target->size_bytes) return {false, VERIFY_SIZE_DIFFERS};
        if (policy == VERIFY_SHA256) return compare_digests(source_path, target_path, source->size_bytes);
        return compare_times(*source, *target);
    } catch (const std::exception& e) {
        // Only memory exhaustion gets here; the contract is never to throw.
        return {false, VERIFY_STAT_FAILED.arg(QString::fromLocal8Bit(e.what()))};
    }
}

VerificationResult verify_renamed_file(const sys::FileIdentity& before, const sys::FileIdentity& after,
                                       const QString& policy) {
    if (before.volume != after.volume || before.file_id != after.file_id) return {false, VERIFY_OTHER_FILE};
    if (before.stat.size_bytes != after.stat.size_bytes) return {false, VERIFY_SIZE_DIFFERS};
    if (before.stat.modified_us != after.stat.modified_us) return {false, VERIFY_MTIME_DIFFERS};
    return {true, policy == VERIFY_SHA256 ? VERIFY_DIGEST_MATCHES : VERIFY_SIZE_MTIME_MATCH};
}

}  // namespace arkistomo
