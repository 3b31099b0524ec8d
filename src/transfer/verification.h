#pragma once
// The one check that decides whether a copied file counts as transferred;
// in move mode the original is deleted only after it has passed.

#include "platform/system/file_stat.h"
#include "vocabulary/policies.h"

#include <QString>

namespace arkistomo {

// Verification policy keys (VERIFY_SIZE_MTIME, VERIFY_SHA256) come from the
// policy vocabulary; any value other than "sha256" means "size_mtime".

// Result texts, shown in the report column "kopioinnin_varmennus".
inline const QString VERIFY_STAT_FAILED = QStringLiteral("Tiedostotietojen luku epäonnistui: %1");
inline const QString VERIFY_SIZE_DIFFERS = QStringLiteral("Tiedostokoko poikkeaa kopion jälkeen");
inline const QString VERIFY_DIGEST_DIFFERS = QStringLiteral("SHA-256-tarkistussumma poikkeaa");
inline const QString VERIFY_DIGEST_MATCHES = QStringLiteral("SHA-256 täsmää");
inline const QString VERIFY_HASH_FAILED = QStringLiteral("SHA-256-tarkistus epäonnistui: %1");
inline const QString VERIFY_MTIME_DIFFERS = QStringLiteral("Muokkausaika poikkeaa kopion jälkeen");
inline const QString VERIFY_SIZE_MTIME_MATCH =
    QStringLiteral("Tiedostokoko ja muokkausaika täsmäävät");

inline const QString VERIFY_OTHER_FILE = QStringLiteral("Kohteessa on eri tiedosto kuin siirrettiin");

/// Largest difference of modification times that still passes: copies on
/// FAT-formatted cards keep times to two seconds only.
inline constexpr long long VERIFY_MTIME_TOLERANCE_NS = 2'100'000'000LL;

struct VerificationResult {
    bool passed = false;
    QString text;  ///< always set, also when the check passed
    QString copy_digest{};  ///< the copy's SHA-256 when the check read it and passed
};

/// Compares the copy with its source under the policy. Never throws: every
/// read failure becomes a failed result with the system's error text.
VerificationResult verify_transferred_file(const QString& source_path, const QString& target_path,
                                           const QString& policy);

/// Checks a move by rename: the file now at the target must be the very
/// file that was renamed, on the same volume under the same file number,
/// with the size and modification time it had before. That says more than
/// any comparison of two copies, so a passed check gives the text that the
/// policy gives a verified copy.
VerificationResult verify_renamed_file(const sys::FileIdentity& before, const sys::FileIdentity& after,
                                       const QString& policy);

}  // namespace arkistomo
