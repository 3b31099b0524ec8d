/*
 * Keeps a naive local time as a signed count of microseconds since 1970-01-01. Date fields come
 * from splitting that count into whole days with floor division, which are converted with
 * std::chrono calendar types, plus the time of day. Values are built from checked parts, from a
 * fixed-layout ISO text, or from UTC plus Qt's local offset. The ISO and file-stamp texts are
 * formatted with snprintf.
 */
#include "common/local_datetime.h"

#include <QDateTime>
#include <cstdio>

namespace arkistomo {
namespace {

using namespace std::chrono;

constexpr std::int64_t kUsPerDay = 86'400'000'000LL;

// Rounds toward negative infinity, whereas C++ division rounds toward zero. For example,
// floor_div(-1, kUsPerDay) is -1, not 0, so -1 µs falls on 1969-12-31.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

year_month_day date_of(std::int64_t us) {
    return year_month_day(sys_days(days(floor_div(us, kUsPerDay))));
}

std::int64_t time_of_day_us(std::int64_t us) {
    // The result is always in [0, kUsPerDay). Continuing the example, -1 µs gives kUsPerDay - 1,
    // which is 23:59:59.999999.
    return us - floor_div(us, kUsPerDay) * kUsPerDay;
}

}  // namespace

std::optional<LocalDateTime> LocalDateTime::from_parts(int y, int mo, int d, int h, int mi, int s,
                                                       int us) {
    if (y < 1 || y > 9999 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || us < 0 ||
        us > 999'999)
        return std::nullopt;
    // Month and day are bounded here, so the casts to unsigned cannot wrap. ymd.ok() then rejects
    // impossible dates such as 2023-02-29.
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                       std::chrono::day(static_cast<unsigned>(d))};
    if (!ymd.ok()) return std::nullopt;
    std::int64_t day_count = sys_days(ymd).time_since_epoch().count();
    // For example, 01:02:03 with 4 µs gives ((1*60+2)*60+3)*1 000 000 + 4 = 3 723 000 004.
    std::int64_t tod = ((h * 60LL + mi) * 60LL + s) * 1'000'000LL + us;
    return LocalDateTime(day_count * kUsPerDay + tod);
}

LocalDateTime LocalDateTime::from_system(system_clock::time_point tp) {
    return from_utc_us(duration_cast<microseconds>(tp.time_since_epoch()).count());
}

LocalDateTime LocalDateTime::from_utc_us(std::int64_t utc_us) {
    // The local offset at that instant, from Qt's time-zone database.
    QDateTime qt = QDateTime::fromMSecsSinceEpoch(floor_div(utc_us, 1000));
    // The offset is taken at that instant, so summer and winter time each give their own local
    // offset.
    std::int64_t offset_us = static_cast<std::int64_t>(qt.offsetFromUtc()) * 1'000'000LL;
    return LocalDateTime(utc_us + offset_us);
}

LocalDateTime LocalDateTime::now() { return from_system(system_clock::now()); }

int LocalDateTime::year() const { return static_cast<int>(date_of(us_).year()); }
int LocalDateTime::month() const { return static_cast<int>(unsigned(date_of(us_).month())); }
int LocalDateTime::day() const { return static_cast<int>(unsigned(date_of(us_).day())); }
// 3 600 000 000 µs make an hour. The time of day stays below one day, so this is 0 to 23.
int LocalDateTime::hour() const { return static_cast<int>(time_of_day_us(us_) / 3'600'000'000LL); }
int LocalDateTime::minute() const {
    return static_cast<int>(time_of_day_us(us_) / 60'000'000LL % 60);
}
int LocalDateTime::second() const { return static_cast<int>(time_of_day_us(us_) / 1'000'000 % 60); }
int LocalDateTime::microsecond() const { return static_cast<int>(time_of_day_us(us_) % 1'000'000); }

namespace {

/// The value of `count` ASCII digits from `at`, or -1.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
    // The caller has already checked the text's length, so every index read here is within the
    // text.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<LocalDateTime> LocalDateTime::from_iso_format(std::string_view text) {
    // "YYYY-MM-DDTHH:MM:SS" and optionally ".ffffff".
    constexpr std::string_view SEPARATORS = "--T::";
    constexpr std::size_t SEPARATOR_AT[] = {4, 7, 10, 13, 16};
    // Only 19 characters, or 26 with a '.' at position 19, are accepted. A fraction must therefore
    // have exactly six digits.
    if (text.size() != 19 && !(text.size() == 26 && text[19] == '.')) return std::nullopt;
    for (std::size_t i = 0; i < SEPARATORS.size(); ++i)
        if (text[SEPARATOR_AT[i]] != SEPARATORS[i]) return std::nullopt;
    const int parts[] = {digits_at(text, 0, 4),  digits_at(text, 5, 2),  digits_at(text, 8, 2),
                         digits_at(text, 11, 2), digits_at(text, 14, 2), digits_at(text, 17, 2),
                         text.size() == 26 ? digits_at(text, 20, 6) : 0};
    for (const int part : parts)
        if (part < 0) return std::nullopt;
    // from_parts still checks the ranges, so "2023-13-01T00:00:00" gives nothing even though every
    // digit parses.
    return from_parts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
}

std::string LocalDateTime::iso_seconds() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year(), month(), day(), hour(),
                  minute(), second());
    return buf;
}

std::string LocalDateTime::iso_format() const {
    std::string text = iso_seconds();
    // The fraction is added only when it is not zero. from_iso_format reads both lengths, so
    // either form reads back.
    if (microsecond() != 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, ".%06d", microsecond());
        text += buf;
    }
    return text;
}

std::string LocalDateTime::file_stamp() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", year(), month(), day(), hour(),
                  minute(), second());
    return buf;
}

std::string LocalDateTime::file_stamp_us() const {
    char buf[16];
    // The text "_" plus six digits fits the 16-byte buffer, because microsecond() is below 1 000
    // 000.
    std::snprintf(buf, sizeof buf, "_%06d", microsecond());
    return file_stamp() + buf;
}

}  // namespace arkistomo
