/*
 * Keeps a date-time as one tick count plus a kind, and derives the rest from it on demand:
 * calendar fields, zone conversions, the 64-bit form and text. Dates pass through a pair of
 * day-number functions counted from 1970, shifted by kDaysTo1970 to the tick epoch. Zone work asks
 * the C library for the offset at a UTC instant, so going from local to UTC has to search for the
 * offset that agrees with itself. The replaceable clock source and the loaded time zone are shared
 * by the whole process.
 */
#include "engine/runtime/DateTime.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

#include "engine/runtime/Singletons.h"

namespace kubrin {
namespace {

constexpr int64_t kDaysTo1970 = DateTime::UnixEpochTicks / DateTime::TicksPerDay;   // 719162
constexpr int64_t kKindShift = 62;
// MaxTicks is below 2^62 (about 4.61e18), so a valid tick count never reaches the two kind bits.
constexpr uint64_t kTicksMask = (uint64_t(1) << kKindShift) - 1;

// Built on first use. Its fixed address also serves as the key under which the source is
// registered with Singletons.
DateTime::UtcTicksSource& Source() {
    static DateTime::UtcTicksSource source;
    return source;
}

// localtime_r need not read TZ by itself, so tzset runs once before the first conversion; the
// static initialiser keeps that to one call even across threads.
void EnsureTimeZone() {
    static const bool loaded = [] {
        tzset();
        return true;
    }();
    (void)loaded;
}

// Days since 1970-01-01 <-> civil date (proleptic Gregorian), after
// H. Hinnant's public-domain algorithms.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last and keeps the month lengths in
    // one regular pattern. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080;
    // 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so the calendar year is one
    // higher for them.
    year = int(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds down where C++ division rounds towards zero: one tick before 1970 falls in second -1, not
// second 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The zone's offset from UTC, in seconds, at a UTC instant given in Unix seconds.
int64_t OffsetAt(int64_t unixSeconds) {
    EnsureTimeZone();
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // An instant the C library cannot convert is treated as UTC.
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

int64_t UtcTicksToLocal(int64_t utcTicks) {
    const int64_t offset = OffsetAt(FloorDiv(utcTicks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond));
    return utcTicks + offset * DateTime::TicksPerSecond;
}

int64_t LocalTicksToUtc(int64_t localTicks) {
    const int64_t wall = FloorDiv(localTicks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond);
    // The offsets a day either side cover any single change of the zone's rule.
    const int64_t before = OffsetAt(wall - 86400), after = OffsetAt(wall + 86400);
    // An offset fits if it is also the one in force at the UTC instant it leads to. Take a zone at
    // -5 h, -4 h in summer. In autumn 01:30 fits both, and the smaller, -5 h, is standard time. In
    // spring the skipped 02:30 fits neither, so -5 h gives 07:30 UTC, which reads back as 03:30.
    const bool beforeFits = OffsetAt(wall - before) == before, afterFits = OffsetAt(wall - after) == after;
    int64_t offset = before;
    if (beforeFits && afterFits) offset = std::min(before, after);   // repeated hour: standard time
    else if (afterFits) offset = after;
    // Neither fits: a skipped hour, read with the offset before the change.
    return localTicks - offset * DateTime::TicksPerSecond;
}

// Takes at most maxDigits digits and no sign, so the callers' limits of 4 and 2 cannot overflow an
// int. Further digits stay in s, where the caller's next check rejects them.
bool ParseInt(std::string_view& s, int& value, int maxDigits) {
    size_t n = 0;
    while (n < s.size() && n < size_t(maxDigits) && s[n] >= '0' && s[n] <= '9') ++n;
    if (n == 0) return false;
    std::from_chars(s.data(), s.data() + n, value);
    s.remove_prefix(n);
    return true;
}

bool Eat(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

}  // namespace

// Conversions and AddTicks build their results here too, so one that lands past either end of the
// range sticks at that end.
DateTime::DateTime(int64_t ticks, DateTimeKind kind) : mTicks(std::clamp<int64_t>(ticks, 0, MaxTicks)), mKind(kind) {}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            DateTimeKind kind) {
    // The month is tested before DaysInMonth uses it as an array index; keep that order.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    const int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day)) + kDaysTo1970;
    return DateTime(days * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute + second * TicksPerSecond,
                    kind);
}

// [SECTION] The wall clock

DateTime DateTime::UtcNow() {
    if (const auto& source = Source()) return DateTime(source(), DateTimeKind::Utc);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // One tick is 100 ns.
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return DateTime(UnixEpochTicks + ticks, DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

void DateTime::SetUtcTicksSource(UtcTicksSource source) {
    Source() = std::move(source);
    if (Source())
        Singletons::Register(&Source(), [] { Source() = nullptr; });
    else
        Singletons::Unregister(&Source());
}

void DateTime::ReloadTimeZone() {
    // Uses up the one-time load first, so that no later conversion repeats it.
    EnsureTimeZone();
    tzset();
}

// [SECTION] Fields

int DateTime::Year() const {
    int y, m, d;
    // mTicks is never negative, so plain division already yields the whole days elapsed.
    CivilFromDays(mTicks / TicksPerDay - kDaysTo1970, y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(mTicks / TicksPerDay - kDaysTo1970, y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(mTicks / TicksPerDay - kDaysTo1970, y, m, d);
    return d;
}

// [SECTION] Conversions

DateTime DateTime::ToUniversalTime() const {
    if (mKind == DateTimeKind::Utc) return *this;
    return DateTime(LocalTicksToUtc(mTicks), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (mKind == DateTimeKind::Local) return *this;
    return DateTime(UtcTicksToLocal(mTicks), DateTimeKind::Local);
}

// A local time in the skipped hour does not survive the round trip: it comes back moved past the
// change.
int64_t DateTime::ToBinary() const {
    if (mKind == DateTimeKind::Local)
        return static_cast<int64_t>(uint64_t(ToUniversalTime().mTicks) | (uint64_t(DateTimeKind::Local) << kKindShift));
    return static_cast<int64_t>(uint64_t(mTicks) | (uint64_t(mKind) << kKindShift));
}

DateTime DateTime::FromBinary(int64_t data) {
    const uint64_t bits = static_cast<uint64_t>(data);
    // 62 bits can hold more than MaxTicks; the constructor clamps such values.
    const int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    const unsigned kind = unsigned(bits >> kKindShift);
    if (kind & 2u) return DateTime(ticks, DateTimeKind::Utc).ToLocalTime();
    return DateTime(ticks, kind == 1 ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}

// [SECTION] Text

std::string DateTime::ToString() const {
    // Drops the kind and any fraction of a second, so parsing the text gives a local time in whole
    // seconds.
    char text[40];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return text;
}

bool DateTime::TryParse(std::string_view s, DateTime& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;   // ticks
    if (!ParseInt(s, year, 4)) return false;
    // Remembered so that both separators must match: "2027-1/4" is refused.
    const char separator = s.empty() ? 0 : s.front();
    if (separator != '-' && separator != '/') return false;
    s.remove_prefix(1);
    if (!ParseInt(s, month, 2) || !Eat(s, separator) || !ParseInt(s, day, 2)) return false;
    if (!s.empty()) {
        if (!Eat(s, ' ') && !Eat(s, 'T')) return false;
        if (!ParseInt(s, hour, 2) || !Eat(s, ':') || !ParseInt(s, minute, 2)) return false;
        if (Eat(s, ':')) {
            if (!ParseInt(s, second, 2)) return false;
            if (Eat(s, '.')) {
                // Each digit is worth a tenth of the one before: ".25" adds 2 * 1,000,000 and 5 *
                // 100,000, making 2,500,000 ticks. Digits after the seventh are below one tick;
                // they are read but add nothing.
                int64_t scale = TicksPerSecond;
                size_t n = 0;
                for (; n < s.size() && s[n] >= '0' && s[n] <= '9'; ++n) {
                    if (scale > 1) {
                        scale /= 10;
                        fraction += (s[n] - '0') * scale;
                    }
                }
                if (n == 0) return false;
                s.remove_prefix(n);
            }
        }
        if (!s.empty()) return false;
    }
    // The digits have only been counted so far; FromParts rejects values such as month 13 or hour
    // 24.
    const auto parsed = FromParts(year, month, day, hour, minute, second, DateTimeKind::Local);
    if (!parsed) return false;
    out = parsed->AddTicks(fraction);
    return true;
}

}  // namespace kubrin
