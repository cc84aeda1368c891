#pragma once
// TimeUtil: the server time and the calendar helpers that daily allowances,
// day codes and count-downs are built on.
//
//   TimeUtil::SetServiceTime(action)             fetch the time stamp once (action runs when known)
//   TimeUtil::GetServiceTimestamp()              ms since 1970 UTC by the server, advanced by the
//                                                 run time; 0 while not known
//
//   TimeUtil::GetCalendarDaysOffset(now, last)   whole days between the two calendar dates,
//                                                 a minus b; negative: the clock went back
//   TimeUtil::GetDayHash(date)                   year << 9 | month << 5 | day
//   TimeUtil::GetFormatTimeStr(3661)             "1h 1m 1s"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/DateTime.h"

namespace kubrin {

class TimeUtil {
public:
    // [SECTION] Server time
    static constexpr int32_t SET_SERVICE_TIME_LIMIT_COUNT = 5;
    static constexpr const char* SERVICE_TIME_PATH = "/cgi-bin/gts/time5a.pr";
    // Known: the action runs at once. Else GET <time service>/cgi-bin/gts/time5a.pr?a=1;
    // on success the stamp is kept and the action runs. A failure counts; while
    // at most five have, it asks again at once (without the action). The count
    // never resets, so later calls after that try once each.
    static void SetServiceTime(std::function<void()> action = {});
    static int64_t GetServiceTimestamp();
    // The answer without its first two characters, as ms since 1970 UTC
    // (a whole non-negative number); none otherwise.
    static std::optional<int64_t> ParseServiceTime(std::string_view answer);
    static int32_t ServiceTimeFailures() { return mReSetServiceTimeCount; }

    // [SECTION] Calendar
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

private:
    static void RequestServiceTime(std::function<void()> action);
    static void ForgetServiceTimeOnReset();

    static int64_t mServiceTimestamp;      // ms since 1970 UTC; 0 while not known
    static int64_t mLocalTimeOffset;       // run time in ms when the stamp was taken
    static int32_t mReSetServiceTimeCount; // failures so far
};

}  // namespace kubrin
