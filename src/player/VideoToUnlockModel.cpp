/*
 * Limits video unlocks per calendar day, using a date and a count loaded from GameData. The
 * constructor leaves an earlier day's count in place; Enable() and OnUnlock() each compare dates
 * before relying on it.
 */
#include "player/VideoToUnlockModel.h"

#include "net/TimeUtil.h"
#include "player/GameData.h"
#include "player/KeyDef.h"

namespace kubrin {

VideoToUnlockModel::VideoToUnlockModel(GameData& data) : mGameData(data) {
    if (data.HasKey(KeyDef::GD_LAST_UNLOCK_BY_VIDEO_TIME))
        mLastUnlockDate = data.GetTimeStamp(KeyDef::GD_LAST_UNLOCK_BY_VIDEO_TIME);
    mCurrentUnlockCount = data.GetInt(KeyDef::GD_UNLOCK_BY_VIDEO_COUNT, 0);
}

bool VideoToUnlockModel::Enable() {
    const int32_t days = TimeUtil::GetCalendarDaysOffset(DateTime::Now(), mLastUnlockDate);
    if (days < 0) return false;
    if (days > 0) {
        if (mCurrentUnlockCount != 0) {
            mGameData.SetInt(KeyDef::GD_UNLOCK_BY_VIDEO_COUNT, 0);
            mCurrentUnlockCount = 0;
        }
        return true;
    }
    // On the same day counts 0 to 2 pass; the third unlock makes it 3 and the next is refused.
    // OnUnlock() does not test this limit itself.
    return mCurrentUnlockCount < UNLOCK_LIMIT;
}

void VideoToUnlockModel::OnUnlock() {
    const DateTime now = DateTime::Now();
    // Counted on today's allowance even when nobody asked Enable() today: an
    // earlier day's count would otherwise use up today's.
    const int32_t count = TimeUtil::GetCalendarDaysOffset(now, mLastUnlockDate) > 0 ? 0 : mCurrentUnlockCount;
    mGameData.SetTimeStamp(KeyDef::GD_LAST_UNLOCK_BY_VIDEO_TIME, now);
    mLastUnlockDate = now;
    mGameData.SetInt(KeyDef::GD_UNLOCK_BY_VIDEO_COUNT, count + 1);
    mCurrentUnlockCount = count + 1;
}

}  // namespace kubrin
