#pragma once

#include "catalogue/media_record.h"
#include "transfer/run_reports.h"

namespace arkistomo {

// Report actions.
inline const QString ACTION_COPIED = QStringLiteral("Kopioitu");
inline const QString ACTION_MOVED = QStringLiteral("Siirretty");
inline const QString ACTION_SKIPPED = QStringLiteral("Ohitettu");
inline const QString ACTION_ERROR = QStringLiteral("Virhe");
inline const QString ACTION_RESTORED = QStringLiteral("Palautettu");

/// One report row about a record: what happened, where it went and why.
ReportRow report_row(const QString& action, const MediaRecord& record, const QString& target = {},
                     const QString& note = {}, const QString& target_name = {},
                     const QString& verification = {});

}  // namespace arkistomo
