#pragma once
// How counts, sizes and dates are written for the user and in reports.

#include "catalogue/media_record.h"
#include "common/local_datetime.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace arkistomo {

/// 1234567 → "1 234 567" (groups of three, ordinary spaces).
QString format_number(std::int64_t number);
/// 1536 → "1,5 Kt": binary units, one decimal with a comma, ties to even.
QString format_bytes(std::int64_t number);
/// "DD.MM.YYYY HH:MM", or "—" for no date.
QString format_date(const std::optional<LocalDateTime>& value);
/// The record's date for display, honouring its precision.
QString format_record_date(const MediaRecord& record);
/// The record's date for reports, honouring its precision; "" for no date.
QString report_record_date(const MediaRecord& record);

}  // namespace arkistomo
