#pragma once
// Calendar date-times as the mainstream engines' runtimes keep them: 100 ns
// ticks since 0001-01-01 00:00 (proleptic Gregorian) plus a kind saying
// whether the wall clock is local, UTC or unspecified.
//
//   DateTime::Now()                 local wall clock (the injectable source, below)
//   DateTime::UtcNow()              UTC
//   t.ToUniversalTime(), t.ToLocalTime()   through the process's time zone (TZ, /etc/localtime)
//   t.ToBinary(), DateTime::FromBinary(v)  64-bit form: low 62 bits ticks, top two bits the kind;
//                                          a local time is stored as its UTC ticks and read back
//                                          as local in the zone of the reader
//   t.ToString()                    "2027-1-4 10:54:40" (what TryParse reads back)
//   DateTime::TryParse("1900-1-1", t)
//
// Local <-> UTC: an ambiguous local time (the repeated hour when daylight
// saving ends) is taken as standard time; a local time that does not exist
// (the skipped hour) uses the offset in force before the change.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kubrin {

enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;   // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00

    DateTime() = default;   // MinValue, unspecified
    // Ticks are clamped into [0, MaxTicks].
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Out-of-range fields (month 13, 30 February) give nullopt.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime MinValue() { return DateTime(); }

    // [SECTION] The wall clock
    static DateTime Now();      // local
    static DateTime UtcNow();
    // Replaces the wall clock (tests, replays): the source answers UTC ticks.
    // An empty source restores the system clock. Singletons::ResetAll() does too.
    using UtcTicksSource = std::function<int64_t()>;
    static void SetUtcTicksSource(UtcTicksSource source);
    // Re-reads TZ after the process changed it (setenv + this).
    static void ReloadTimeZone();

    // [SECTION] Fields
    int64_t Ticks() const { return mTicks; }
    DateTimeKind Kind() const { return mKind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return int(mTicks / TicksPerHour % 24); }
    int Minute() const { return int(mTicks / TicksPerMinute % 60); }
    int Second() const { return int(mTicks / TicksPerSecond % 60); }
    DateTime Date() const { return DateTime(mTicks - mTicks % TicksPerDay, mKind); }   // midnight

    // [SECTION] Conversions
    DateTime ToUniversalTime() const;   // unspecified counts as local
    DateTime ToLocalTime() const;       // unspecified counts as UTC
    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t data);   // kind bits 3 read as local; never fails
    DateTime AddTicks(int64_t ticks) const { return DateTime(mTicks + ticks, mKind); }

    // [SECTION] Text: "Y-M-D H:MM:SS" without zero padding of the date.
    std::string ToString() const;
    // Accepts "Y-M-D", "Y/M/D", optionally followed by " " or "T" and
    // "H:M" or "H:M:S" (seconds may carry a fraction). Surrounding spaces
    // are ignored. The result is local. False, `out` untouched, otherwise.
    static bool TryParse(std::string_view text, DateTime& out);

    // Compared by ticks, whatever the kinds (as the engines do).
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.mTicks == b.mTicks; }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.mTicks <=> b.mTicks; }

private:
    int64_t mTicks = 0;
    DateTimeKind mKind = DateTimeKind::Unspecified;
};

}  // namespace kubrin
