#pragma once
// VideoToUnlockModel: the daily allowance of unlocking models by video:
// three a calendar day. A clock set back refuses it until the date catches up.
//
// Stored: "last_unlcok_by_video_time" (time stamp of the last video unlock),
// "unlcok_by_video_count" (video unlocks on that day).
#include <cstdint>

#include "engine/runtime/DateTime.h"

namespace kubrin {

class GameData;

class VideoToUnlockModel {
public:
    static constexpr int32_t UNLOCK_LIMIT = 3;

    explicit VideoToUnlockModel(GameData& data);   // loads

    // May a model be unlocked by video now? A new day resets the count (stored) first.
    bool Enable();
    // A model was unlocked by video now.
    void OnUnlock();

    DateTime mLastUnlockDate;          // local; MinValue when never used
    int32_t mCurrentUnlockCount = 0;

private:
    GameData& mGameData;
};

}  // namespace kubrin
