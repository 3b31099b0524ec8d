#pragma once
// Capture dates: the one date parser that every date read from a file or
// from stored state goes through, the metadata text helper, the date found
// in a file name and the test that marks a date as unrealistic.
//
// Dates are naive local date-times: a time is taken as written and an
// offset, when present, is dropped without converting.
//
// Every function here is stateless and safe to call from any thread.

#include "common/local_datetime.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace arkistomo {

/// Reads a date or date-time written as ISO 8601 (extended or basic form,
/// fraction kept, offset or trailing "Z" dropped) or in one of the EXIF-like
/// forms "YYYY:MM:DD HH:MM:SS", "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS",
/// "YYYY:MM:DD", "YYYY-MM-DD" at the start of the text. Never fails: text
/// that is not a real date gives nothing.
std::optional<LocalDateTime> parse_datetime(const QString& value);
/// Bytes are decoded as UTF-8 with invalid bytes dropped, then read as text.
std::optional<LocalDateTime> parse_datetime(const QByteArray& value);
/// A literal is UTF-8 text (spares callers the QString/QByteArray choice).
inline std::optional<LocalDateTime> parse_datetime(const char* value) {
    return parse_datetime(QString::fromUtf8(value));
}

/// A metadata value as text, white space trimmed at both ends.
QString string_value(const QString& value);
/// Bytes are decoded as UTF-8 with invalid bytes dropped, then trimmed.
QString string_value(const QByteArray& value);
inline QString string_value(const char* value) { return string_value(QString::fromUtf8(value)); }

/// Date (and optionally time) in a file name, matched without regard to
/// letter case: a year 1900-2099 not preceded by a digit, month and day of
/// two digits each, optional single separators "-", "_", ".", space, then
/// optionally hour and minute with optional seconds. Digits may follow the
/// match (phones append milliseconds).
extern const QString FILENAME_DATE_PATTERN;

/// The date in the file's base name (its name without the last extension):
/// the leftmost match of FILENAME_DATE_PATTERN, time parts absent read as 0.
/// A match that is not a real date (31 February) gives nothing; later parts
/// of the name are not searched.
std::optional<LocalDateTime> get_filename_datetime(const QString& path);

/// True when the year is before 1980 or the value lies more than 366 days
/// after `now`; false for no date. `now` is a parameter so tests can fix it.
bool is_suspicious_date(const std::optional<LocalDateTime>& value,
                        LocalDateTime now = LocalDateTime::now());

}  // namespace arkistomo
