#pragma once
// What is checked and asked before a sort run starts: path lengths, free
// space and the confirmation question. The window shows these texts in
// message boxes; the command line prints them.

#include "catalogue/media_record.h"
#include "transfer/sort_worker.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace arkistomo {

/// The predicted target paths (destination / target folder / planned name)
/// of the records not excluded from the run that are too long for Windows;
/// collection stops at the fifth.
QStringList too_long_target_paths(const QString& destination, const RecordList& records,
                                  const QString& rename_policy);
QString too_long_paths_message(const QStringList& paths);

/// The refusal text when a copy run would not fit; none when it fits, the
/// free space is unknown or the run moves files.
std::optional<QString> free_space_refusal(const QString& mode, std::int64_t estimate,
                                          const std::optional<std::int64_t>& free);

/// The confirmation question of a run.
QString sort_confirmation_text(int count, const QString& mode, const QString& destination,
                               std::int64_t estimate, const std::optional<std::int64_t>& free,
                               const SortPolicies& policies, int skipped_missing_date);

inline const QString ALL_EXCLUDED_MESSAGE =
    QStringLiteral("Kaikki esikatselun tiedostot on merkitty ohitettaviksi tässä ajossa.");

}  // namespace arkistomo
