/*
 * Keeps the player's coins, lifetime counters, unlocked models and daily allowances, and tells
 * observers about changes. Construction loads the state through InitData. Coin and counter changes
 * go to the store first, then to memory, and are announced last, so an observer that reads back
 * sees the new value. Model unlocks and allowances are delegated to helper objects, and
 * UnlockModel ties these together with the model records and the statistics event.
 */
#include "player/DataController.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "game/records/ModelRecordManager.h"
#include "game/records/UnlockModelData.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "player/GameData.h"
#include "player/KeyDef.h"

namespace kubrin {
namespace {

constexpr const char* LABEL = "DataController";

// The part of a model id before its first ".".
std::string_view IdHead(std::string_view idStr) { return idStr.substr(0, idStr.find('.')); }

// Accepts an id only if its whole head is a number: "12.3" gives 12, while "12a.3" and "" fail. On
// failure id may already have been written, so read it only after true.
bool NumericId(std::string_view idStr, int32_t& id) {
    const std::string_view head = IdHead(idStr);
    const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), id);
    return !head.empty() && error == std::errc() && end == head.data() + head.size();
}

// The sum is formed in 64 bits and then clamped: 2147483000 + 1000 gives 2147483647 instead of
// overflowing.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t(a) + b;
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::unique_ptr<DataController> DataController::_instance;

DataController& DataController::Instance() { return Singletons::GetOrCreate(_instance); }

void DataController::Destory() {
    // The unlock data gets its own Destory while the controller still exists. With no instance
    // this does nothing; going through Instance() would create one just to destroy it.
    if (_instance) _instance->mUnlockModelData->Destory();
    _instance.reset();
}

DataController::DataController() : mGameData(GameData::GetInstance()) {
    for (int32_t tag = 1; tag <= 5; ++tag) AddSimpleBranch(tag);
    InitData();
}

DataController::~DataController() = default;

void DataController::InitData() {
    mCoins = mGameData.GetInt(KeyDef::GD_COINS, KeyDef::GD_INIT_COINS);
    LoadAchievements();
    mUnlockModelData = UnlockModelData::GetFromFile();
    mVideoToUnlockModel = std::make_unique<VideoToUnlockModel>(mGameData);
    mHappyTimeData = std::make_unique<HappyTimeData>(mGameData);
}

void DataController::LoadAchievements() {
    // An absent text is not an unreadable one: the counters stay 0 and no backup is made.
    if (!mGameData.HasKey(KeyDef::GD_ACHIEVEMENT)) return;
    const std::string text = mGameData.GetString(KeyDef::GD_ACHIEVEMENT);
    if (AchievementData::FromJson(text, mAchievementData)) return;
    // Kept as it was before the next save writes over it.
    std::string backup = ACHIEVEMENT_UNREADABLE_KEY;
    // Stops at the first key that is free or already holds this very text, so repeated starts with
    // the same text do not pile up copies. If the plain key and "_2" hold other texts, this one
    // goes under "_3".
    for (int n = 2; mGameData.HasKey(backup) && mGameData.GetString(backup) != text; ++n)
        backup = std::string(ACHIEVEMENT_UNREADABLE_KEY) + "_" + std::to_string(n);
    mGameData.SetString(backup, text);
    Log::Warning(LABEL, "the lifetime counters \"" + text + "\" could not be read; kept under \"" + backup +
                            "\", going on with " + mAchievementData.ToJson());
}

// Stored first, so a refused write leaves memory as the store has it.
void DataController::SaveAchievements(const AchievementData& next, bool notify) {
    mGameData.SetString(KeyDef::GD_ACHIEVEMENT, next.ToJson());
    mAchievementData = next;
    if (notify) NotifyObservers(OBSERVER_RECORD);
}

// [SECTION] Coins

void DataController::SetCoins(int32_t coins) {
    // The total is taken as given; AddCoins caps it and ConsumeCoins checks it before they come
    // here.
    mGameData.SetInt(KeyDef::GD_COINS, coins);
    mCoins = coins;
    NotifyObservers(OBSERVER_COIN);
}

void DataController::AddCoins(int32_t value, bool showDialog, std::string_view title) {
    // Zero and negative amounts are ignored, so this path can lower neither the balance nor
    // gainCoins; spending goes through ConsumeCoins.
    if (value <= 0) return;
    SetCoins(SaturatingAdd(mCoins, value));
    SetGainCoinsCount(SaturatingAdd(mAchievementData.gainCoins, value));
    if (!showDialog) return;
    if (auto& open = RewardDialogOpener()) {
        open(value, title);
        return;
    }
    Log::Info(LABEL, "reward dialog: " + std::to_string(value) + " coins" +
                         (title.empty() ? std::string() : " \"" + std::string(title) + "\""));
}

void DataController::AddCoins(int32_t value) { AddCoins(value, false, {}); }

std::function<void(int32_t, std::string_view)>& DataController::RewardDialogOpener() {
    // AddCoins writes a log line instead of opening a dialog for as long as this is empty, so an
    // opener has to be assigned through the returned reference first.
    static std::function<void(int32_t, std::string_view)> opener;
    return opener;
}

// With 100 coins, 100 passes and 101 does not. Refusing zero and negative values keeps
// ConsumeCoins from adding coins.
bool DataController::CheckCanConsumeCoins(int32_t value) const { return value > 0 && int64_t(mCoins) - value >= 0; }

bool DataController::ConsumeCoins(int32_t value) {
    if (!CheckCanConsumeCoins(value)) return false;
    SetCoins(mCoins - value);
    return true;
}

// [SECTION] Lifetime counters

void DataController::SetCounter(int32_t AchievementData::*counter, int32_t value, bool notify) {
    // The change is made on a copy, because SaveAchievements has to store the new set before
    // memory takes it over. Each call rewrites the whole JSON text, not just one counter.
    AchievementData next = mAchievementData;
    next.*counter = value;
    SaveAchievements(next, notify);
}

void DataController::SetVoxelCount(int32_t value) { SetCounter(&AchievementData::voxelCount, value, true); }
void DataController::SetWatchVideoCount(int32_t value) { SetCounter(&AchievementData::watchedVideo, value, true); }
void DataController::SetOpenFreeChestCount(int32_t value) {
    SetCounter(&AchievementData::openFreeChestCount, value, true);
}
void DataController::SetOpenGoldChestCount(int32_t value) {
    SetCounter(&AchievementData::openGoldChestCount, value, true);
}
void DataController::SetShareModelCount(int32_t value) { SetCounter(&AchievementData::shareModelCount, value, true); }
// Saved without a notice of its own; when AddCoins calls this, SetCoins has already told the coin
// observers.
void DataController::SetGainCoinsCount(int32_t value) { SetCounter(&AchievementData::gainCoins, value, false); }

// [SECTION] Models

void DataController::UnlockModel(const std::string& idStr, int32_t entrance) {
    int32_t id = 0;
    if (NumericId(idStr, id)) {
        ModelRecordManager& records = ModelRecordManager::GetInstance();
        records.SaveRecord(*records.GetRecord(id));
    } else {
        Log::Warning(LABEL, "model id \"" + idStr + "\" has no numeric part; it is unlocked without a record");
    }
    // The unlock uses the full id while the record uses only its head: "12.3" touches record 12
    // and unlocks "12.3".
    mUnlockModelData->UnlockNew(idStr);
    if (entrance == StatCode::VOXEL_MODEL_GET_ENTRANCE_VIDEO) mVideoToUnlockModel->OnUnlock();
    // Comes after UnlockNew, so an observer that reacts by asking about the model does so once the
    // unlock has been made.
    NotifyObservers(OBSERVER_MODEL, idStr);
    // An entrance of 0 or below unlocks without a statistics event; otherwise the event carries
    // only the id's head, "12" for "12.3".
    if (entrance > 0)
        AppUtils::Upload101(StatCode::VOXEL_MODEL_GET, "", std::to_string(entrance), IdHead(idStr), true);
}

void DataController::UnlockModelByVideo(const std::string& idStr) {
    UnlockModel(idStr, StatCode::VOXEL_MODEL_GET_ENTRANCE_VIDEO);
}

bool DataController::isModelUnlocked(std::string_view idStr) const { return mUnlockModelData->isUnlock(idStr); }

std::vector<std::string> DataController::UnlockedModelsID() const { return mUnlockModelData->UnlockIDs(); }

// Changes no state; it only prompts observers to look at this model again.
void DataController::UpdateModelState(const std::string& idStr) { NotifyObservers(OBSERVER_MODEL, idStr); }

void DataController::NotifyModelUpdate() { NotifyObservers(OBSERVER_MODEL_UPDATE); }

// [SECTION] Daily allowances

bool DataController::VideoUnlockModelEnable() { return mVideoToUnlockModel->Enable(); }

bool DataController::HappyTimeEnable() {
    // Called on its own line so that it runs even when too few models are unlocked; placed after
    // the && it would be skipped then. Happy time also needs at least two unlocked models.
    const bool allowed = mHappyTimeData->Enable();
    return allowed && mUnlockModelData->UnlockIDs().size() > 1;
}

int32_t DataController::HappyTimeSurplusTimes() const { return mHappyTimeData->SurplusTimes(); }

void DataController::OnHappyTimeActive() { mHappyTimeData->OnActive(); }

}  // namespace kubrin
