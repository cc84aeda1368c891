#pragma once
// TimeUtil: the calendar helpers that daily allowances, day codes and count-
// downs are built on. (The server time joins them with the HTTP requests.)
//
//   TimeUtil::GetCalendarDaysOffset(now, last)   whole days between the two calendar dates,
//                                                 a minus b; negative: the clock went back
//   TimeUtil::GetDayHash(date)                   year << 9 | month << 5 | day
//   TimeUtil::GetFormatTimeStr(3661)             "1h 1m 1s"
#include <cstdint>
#include <string>

#include "engine/runtime/DateTime.h"

namespace kubrin {

class TimeUtil {
public:
    // ms since 1970-01-01 00:00 UTC by the device's clock (DateTime's source).
    static int64_t GetCurrentTimeStamp();
    // ms between the date and 1970-01-01 00:00 taken in the date's own kind:
    // a local date gives local wall-clock ms.
    static int64_t ConvertToTimeStamp(const DateTime& date);
    // Days between the calendar dates of a and b (a minus b), times of day
    // ignored. Both should be of one kind (callers pass local dates).
    static int32_t GetCalendarDaysOffset(const DateTime& a, const DateTime& b);
    static int32_t GetDayHash(const DateTime& date);
    // "1h 1m 1s"; parts that are 0 are left out; 0 gives "".
    static std::string GetFormatTimeStr(int64_t seconds);
};

}  // namespace kubrin
