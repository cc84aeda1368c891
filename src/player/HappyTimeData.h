#pragma once
// HappyTimeData: the daily allowance of the timed bonus: twice a calendar
// day, at least an hour apart. A clock set back (the last activation lies on
// a later day than today) refuses it until the date catches up.
//
// Stored: "happy_hour" (time stamp of the last activation),
// "happy_hour_active_count" (activations on that day).
#include <cstdint>

#include "engine/runtime/DateTime.h"

namespace kubrin {

class GameData;

class HappyTimeData {
public:
    static constexpr int32_t INTERVAL_HOUR = 1;
    static constexpr int32_t ACTIVE_COUNT_LIMIT = 2;

    // Loads; a count left from an earlier day is reset (and stored).
    explicit HappyTimeData(GameData& data);

    // May the bonus start now? A new day resets the count (stored) first.
    bool Enable();
    int32_t SurplusTimes() const { return ACTIVE_COUNT_LIMIT - mActiveCount; }
    // The bonus started now.
    void OnActive();

    DateTime mLastActiveTime;     // local; MinValue when never activated
    int32_t mActiveCount = 0;     // activations on the day of mLastActiveTime

private:
    void ResetCount();

    GameData& mGameData;
};

}  // namespace kubrin
