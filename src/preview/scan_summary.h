#pragma once

#include "catalogue/media_record.h"

#include <QString>

namespace arkistomo {

/// Who reads the summary: its last line tells where the issues are seen,
/// and the command line has no window to point to.
enum class SummaryReader { Window, CommandLine };

/// The summary text shown after a scan and after every correction.
/// The year of a dated target is read from its own place in the layout
/// (after the device folder under "device_date").
QString build_scan_summary(const ScanResult& result,
                           const QString& device_grouping = QStringLiteral("none"),
                           SummaryReader reader = SummaryReader::Window);

/// "2019–2024", one year, or "ei päivättyjä kohdevuosia".
QString target_year_span(const RecordList& records, const QString& device_grouping);

}  // namespace arkistomo
