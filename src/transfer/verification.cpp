#include "transfer/verification.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>

#include "common/os_error_text.h"
#include "planning/file_hash.h"
#include "platform/file_times.h"

namespace arkistomo {
namespace {

VerificationResult compare_digests(const QString& source, const QString& target, const QString& known_source) {
    try {
        const QString source_digest = known_source.isEmpty() ? sha256_file(source) : known_source;
        const QString copy_digest = sha256_file(target);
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
                                           const QString& policy, const QString& copied_digest) {
    try {
        QString error;
        std::optional<FileStat> source = stat_file(source_path, &error);
        std::optional<FileStat> target;
        if (source) target = stat_file(target_path, &error);
        if (!source || !target) return {false, VERIFY_STAT_FAILED.arg(error)};
        if (source->size_bytes != target->size_bytes) return {false, VERIFY_SIZE_DIFFERS};
        if (policy == VERIFY_SHA256) {
            const bool unchanged = source->modified_us == target->modified_us;
            return compare_digests(source_path, target_path, unchanged ? copied_digest : QString());
        }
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
