#pragma once
// A naive local date-time with microsecond precision.
//
// Capture dates are kept as written in the file: no time zone, no
// conversion. QDateTime keeps only milliseconds, and the state files keep
// microseconds, so the engine uses this small value type instead.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arkistomo {

class LocalDateTime {
public:
    using Duration = std::chrono::microseconds;

    LocalDateTime() = default;

    /// Gives nothing when the parts do not form a real date and time.
    static std::optional<LocalDateTime> from_parts(int year, int month, int day, int hour = 0,
                                                   int minute = 0, int second = 0,
                                                   int microsecond = 0);
    /// The exact text iso_format() writes, read without a general parser
    /// (a resumed run reads one per stored record); nothing for any other
    /// text, which the general parser may still understand.
    static std::optional<LocalDateTime> from_iso_format(std::string_view text);
    /// The current local wall-clock time.
    static LocalDateTime now();
    /// Wall-clock time of a file-system time stamp, in local time.
    static LocalDateTime from_system(std::chrono::system_clock::time_point tp);
    /// Local wall-clock time of an instant given in microseconds since
    /// 1970-01-01 UTC; unlike a system_clock time point (nanoseconds on some
    /// systems) it reaches far past 2262.
    static LocalDateTime from_utc_us(std::int64_t utc_us);
    static LocalDateTime from_epoch_us(std::int64_t us) { return LocalDateTime(us); }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int microsecond() const;

    /// Microseconds since 1970-01-01 00:00:00 of the same naive clock.
    std::int64_t epoch_us() const { return us_; }

    LocalDateTime operator+(Duration d) const { return LocalDateTime(us_ + d.count()); }
    LocalDateTime operator-(Duration d) const { return LocalDateTime(us_ - d.count()); }
    Duration operator-(const LocalDateTime& other) const { return Duration(us_ - other.us_); }
    auto operator<=>(const LocalDateTime&) const = default;

    /// "YYYY-MM-DDTHH:MM:SS", with ".ffffff" only when microseconds are not zero.
    std::string iso_format() const;
    /// "YYYY-MM-DDTHH:MM:SS" without the fraction (time stamps inside JSON files).
    std::string iso_seconds() const;
    /// "YYYYMMDD_HHMMSS_ffffff" (time stamps in file names).
    std::string file_stamp_us() const;
    /// "YYYYMMDD_HHMMSS".
    std::string file_stamp() const;

private:
    explicit LocalDateTime(std::int64_t us) : us_(us) {}
    std::int64_t us_ = 0;
};

}  // namespace arkistomo
