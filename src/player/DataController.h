#pragma once
// DataController: the player's account in memory (coins, lifetime counters,
// unlocked models, the daily allowances of the timed bonus and of video
// unlocks) over the settings store and the unlocked-models file. Loaded once;
// every change is written through before the call returns, then published on
// the observer branches:
//
//   OBSERVER_COIN 1          the coin balance was set            (no argument)
//   OBSERVER_RECORD 2        a lifetime counter was set          (no argument)
//   OBSERVER_MODEL 3         a model's state changed             (std::string model id)
//   OBSERVER_MODEL_UPDATE 5  the catalog's models were updated   (no argument)
//   (branch 4 exists and is never notified)
//
//   DataController& dc = DataController::Instance();
//   dc.Register(DataController::OBSERVER_COIN, &titleBar);
//   if (dc.ConsumeCoins(300)) ...;                       // refuses 0, negatives, unaffordable prices
//   dc.UnlockModel("2001.fox", StatCode::VOXEL_MODEL_GET_ENTRANCE_BUY);
//
// A counter text under "achievement" that cannot be read is kept, as it was,
// under "achievement_unreadable" (or "_2", "_3"... when taken) before anything
// is written over it; the counters start from what could be salvaged.
//
// Main thread only; observers run inside the setter that changed the value.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/AchievementData.h"
#include "player/HappyTimeData.h"
#include "player/VideoToUnlockModel.h"
#include "ui/Observable.h"

namespace kubrin {

class GameData;
class UnlockModelData;

class DataController : public Observable::Tree {
public:
    static constexpr int32_t OBSERVER_COIN = 1;
    static constexpr int32_t OBSERVER_RECORD = 2;
    static constexpr int32_t OBSERVER_MODEL = 3;
    static constexpr int32_t OBSERVER_MODEL_UPDATE = 5;
    static constexpr const char* ACHIEVEMENT_UNREADABLE_KEY = "achievement_unreadable";

    // Created on first use: branches 1 to 5, then the data is loaded.
    static DataController& Instance();
    // The singleton when it exists: observers that outlive it (scene scripts
    // torn down after the shutdown) unregister only from a living one.
    static DataController* Existing() { return _instance.get(); }
    // Closes the unlocked-models file and drops the singleton (shutdown).
    static void Destory();

    DataController();
    ~DataController();
    DataController(const DataController&) = delete;
    DataController& operator=(const DataController&) = delete;

    // [SECTION] Coins (no upper bound but int32's: a gain stops there)
    int32_t Coins() const { return mCoins; }
    void SetCoins(int32_t coins);                                      // stores, then branch 1
    // Nothing for 0 or less; else coins and gainCoins grow (stored), and with
    // showDialog the reward dialog confirms the gain (titled when title is not
    // empty) through RewardDialogOpener.
    void AddCoins(int32_t value, bool showDialog, std::string_view title);
    // Set by the app shell, which owns the dialog (it sits above the player
    // data); while empty, a gain with dialog is only logged.
    static std::function<void(int32_t value, std::string_view title)>& RewardDialogOpener();
    void AddCoins(int32_t value);
    bool CheckCanConsumeCoins(int32_t value) const;                    // value > 0 and affordable
    bool ConsumeCoins(int32_t value);                                  // false: nothing changed

    // [SECTION] Lifetime counters (set: stored, then branch 2)
    int32_t VoxelCount() const { return mAchievementData.voxelCount; }
    void SetVoxelCount(int32_t value);
    int32_t WatchVideoCount() const { return mAchievementData.watchedVideo; }
    void SetWatchVideoCount(int32_t value);
    int32_t OpenFreeChestCount() const { return mAchievementData.openFreeChestCount; }
    void SetOpenFreeChestCount(int32_t value);
    int32_t OpenGoldChestCount() const { return mAchievementData.openGoldChestCount; }
    void SetOpenGoldChestCount(int32_t value);
    int32_t ShareModelCount() const { return mAchievementData.shareModelCount; }
    void SetShareModelCount(int32_t value);
    int32_t GainCoinsCount() const { return mAchievementData.gainCoins; }
    void SetGainCoinsCount(int32_t value);                             // stored, no notice

    // [SECTION] Models
    // Saves the model's record (so it exists in the record file), lists the
    // id (once), notifies branch 3 with it, and for an entrance above 0 sends
    // "voxel_model_get". A video unlock (entrance 3) counts on the daily
    // video allowance, whichever screen made it.
    void UnlockModel(const std::string& idStr, int32_t entrance);
    void UnlockModelByVideo(const std::string& idStr);                 // UnlockModel(idStr, 3)
    bool isModelUnlocked(std::string_view idStr) const;
    std::vector<std::string> UnlockedModelsID() const;                 // unlock order
    void UpdateModelState(const std::string& idStr);                   // branch 3 with idStr
    void NotifyModelUpdate();                                          // branch 5

    // [SECTION] Daily allowances
    bool VideoUnlockModelEnable();
    bool HappyTimeEnable();                                            // and more than one model unlocked
    int32_t HappyTimeSurplusTimes() const;
    void OnHappyTimeActive();

    // [SECTION] In memory only
    bool HasNewVersion = false;         // a newer app version exists
    bool ShowGameNewsReddot = false;    // the game-news badge is due

    const AchievementData& Achievements() const { return mAchievementData; }

private:
    void InitData();
    void LoadAchievements();
    void SaveAchievements(const AchievementData& next, bool notify);
    void SetCounter(int32_t AchievementData::*counter, int32_t value, bool notify);

    int32_t mCoins = 0;
    GameData& mGameData;
    AchievementData mAchievementData;
    std::unique_ptr<UnlockModelData> mUnlockModelData;
    std::unique_ptr<VideoToUnlockModel> mVideoToUnlockModel;
    std::unique_ptr<HappyTimeData> mHappyTimeData;

    static std::unique_ptr<DataController> _instance;
};

}  // namespace kubrin
