/*
 * Stateless conversions between clock ticks, epoch milliseconds, calendar days and display text,
 * plus a strict parser that turns the time service's answer into a stamp or into none.
 */
#include "net/TimeUtil.h"

#include <charconv>

namespace kubrin {

std::optional<int64_t> TimeUtil::ParseServiceTime(std::string_view answer) {
    if (answer.size() <= 2) return std::nullopt;
    const std::string_view number = answer.substr(2);
    if (number.front() < '0' || number.front() > '9') return std::nullopt;   // no sign ("-0" is no stamp)
    int64_t ms = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ms);
    // from_chars reports overflow through ec and stops at the first non-digit, so the end test
    // refuses "xx12 " whole instead of reading 12.
    if (ec != std::errc() || end != number.data() + number.size() || ms < 0) return std::nullopt;
    return ms;
}

int64_t TimeUtil::GetCurrentTimeStamp() {
    return (DateTime::UtcNow().Ticks() - DateTime::UnixEpochTicks) / DateTime::TicksPerMillisecond;
}

int64_t TimeUtil::ConvertToTimeStamp(const DateTime& date) {
    const int64_t ticks = date.Ticks() - DateTime::UnixEpochTicks;
    // Whole milliseconds toward minus infinity, so dates before 1970 stay ordered.
    return ticks / DateTime::TicksPerMillisecond - (ticks % DateTime::TicksPerMillisecond < 0);
}

int32_t TimeUtil::GetCalendarDaysOffset(const DateTime& a, const DateTime& b) {
    // Each date is cut to whole days before subtracting, so 00:01 against 23:59 the evening before
    // gives 1.
    return int32_t(a.Ticks() / DateTime::TicksPerDay - b.Ticks() / DateTime::TicksPerDay);
}

int32_t TimeUtil::GetDayHash(const DateTime& date) {
    // Day fits in 5 bits and month in 4, so the fields never overlap: 2024-03-15 gives 1036288 +
    // 96 + 15 = 1036399.
    return (date.Year() << 9) | (date.Month() << 5) | date.Day();
}

std::string TimeUtil::GetFormatTimeStr(int64_t seconds) {
    const int64_t hours = seconds / 3600, minutes = seconds % 3600 / 60, rest = seconds % 60;
    std::string text;
    if (hours != 0) text += std::to_string(hours) + "h ";
    if (minutes != 0) text += std::to_string(minutes) + "m ";
    if (rest != 0) text += std::to_string(rest) + "s";
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace kubrin
