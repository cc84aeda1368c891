/*
 * Decides whether the timed bonus may start, from the last start and that day's count, both
 * mirrored from GameData. Enable() only answers and clears an old count; OnActive() records a
 * start without testing the limits, so it belongs after a successful Enable().
 */
#include "player/HappyTimeData.h"

#include "net/TimeUtil.h"
#include "player/GameData.h"
#include "player/KeyDef.h"

namespace kubrin {

HappyTimeData::HappyTimeData(GameData& data) : mGameData(data) {
    if (data.HasKey(KeyDef::GD_HAPPY_HOUR)) mLastActiveTime = data.GetTimeStamp(KeyDef::GD_HAPPY_HOUR);
    mActiveCount = data.GetInt(KeyDef::GD_HAPPY_HOUR_ACTIVE_COUNT, 0);
    // SurplusTimes() just subtracts mActiveCount, so yesterday's 2 would show as none left today
    // if it stayed.
    if (TimeUtil::GetCalendarDaysOffset(DateTime::Now(), mLastActiveTime) > 0 && mActiveCount != 0) ResetCount();
}

void HappyTimeData::ResetCount() {
    mGameData.SetInt(KeyDef::GD_HAPPY_HOUR_ACTIVE_COUNT, 0);
    mActiveCount = 0;
}

bool HappyTimeData::Enable() {
    const DateTime now = DateTime::Now();
    const int32_t days = TimeUtil::GetCalendarDaysOffset(now, mLastActiveTime);
    if (days < 0) return false;
    if (days > 0) {
        if (mActiveCount != 0) ResetCount();
        return true;
    }
    if (mActiveCount >= ACTIVE_COUNT_LIMIT) return false;
    // The hours part of the time since the last start (a span under a day here).
    const int64_t hours = (now.Ticks() - mLastActiveTime.Ticks()) / DateTime::TicksPerHour % 24;
    // Whole hours only: after a start at 10:00, 10:59 gives 0 and is refused, 11:00 gives 1.
    return hours >= INTERVAL_HOUR;
}

void HappyTimeData::OnActive() {
    const DateTime now = DateTime::Now();
    // Counted on today's allowance even when nobody asked Enable() today.
    const int32_t count = TimeUtil::GetCalendarDaysOffset(now, mLastActiveTime) > 0 ? 0 : mActiveCount;
    mGameData.SetTimeStamp(KeyDef::GD_HAPPY_HOUR, now);
    mLastActiveTime = now;
    mGameData.SetInt(KeyDef::GD_HAPPY_HOUR_ACTIVE_COUNT, count + 1);
    mActiveCount = count + 1;
}

}  // namespace kubrin
