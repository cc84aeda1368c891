/*
 * Drives the DataController singleton through coins, counters, model unlocks and the two daily
 * allowances, on real files in a temporary folder. A spy attached to its five branches counts the
 * notifications, while GameData, the recording host and the log capture show what was stored or
 * sent out. Tests that end in Reload() drop the singletons and read the same files again, so they
 * check what was saved rather than what was held in memory. Dates and hours come from the
 * fixture's clock, which stands at 4 January 2027, 10:00 local time, until a test moves it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerFixture.h"
#include "game/records/ModelRecordManager.h"
#include "game/records/UnlockModelData.h"
#include "net/StatCode.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/KeyDef.h"

using namespace kubrin;
using kubrin::fixture::BranchSpy;
using kubrin::fixture::Local;

namespace {

class DataControllerTest : public fixture::PlayerTest {
protected:
    // Attaches the spy to branches 1 to 5 of the current instance. It may be called again on the
    // same instance, as the price loop does, and the spy must still hear a payment only once.
    DataController& Controller() {
        DataController& dc = DataController::Instance();
        for (int32_t tag = 1; tag <= 5; ++tag) dc.Register(tag, &spy);
        return dc;
    }
    // A new start of the game on the same files (observers are gone with it).
    DataController& Reload() {
        // Restart() comes first: the new controller must be built from the files, and the spy's
        // old counts are blanked before it is attached. The spy keeps its address, so Controller()
        // can register the same pointer again.
        Restart();
        spy = BranchSpy();
        return Controller();
    }
    BranchSpy spy;
};

TEST_F(DataControllerTest, AFirstStartHasTheInitialCoinsAndNothingElse) {
    DataController& dc = Controller();
    EXPECT_EQ(dc.Coins(), 1500);
    EXPECT_EQ(dc.Achievements(), AchievementData());
    EXPECT_TRUE(dc.UnlockedModelsID().empty());
    EXPECT_TRUE(dc.VideoUnlockModelEnable());
    EXPECT_FALSE(dc.HappyTimeEnable());   // no models unlocked
    EXPECT_EQ(dc.HappyTimeSurplusTimes(), 2);
    // Branch numbers end at 5, so registering on 6 is refused with false.
    EXPECT_FALSE(dc.Register(6, &spy));
    // Reading the counters must not write them: the key stays absent until something is saved.
    EXPECT_FALSE(GameData::GetInstance().HasKey(KeyDef::GD_ACHIEVEMENT));
}

TEST_F(DataControllerTest, ConsumeCoinsRefusesZeroNegativeAndUnaffordablePrices) {
    struct Case {
        int32_t coins, price;
        bool paid;
    } cases[] = {{300, 300, true}, {299, 300, false}, {300, 0, false}, {300, -5, false}, {0, 1, false},
                 {1500, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins, price " + std::to_string(c.price));
        DataController& dc = Controller();
        dc.SetCoins(c.coins);
        // Blanked after SetCoins, so that only what ConsumeCoins reports is counted below.
        spy = BranchSpy();
        EXPECT_EQ(dc.CheckCanConsumeCoins(c.price), c.paid);
        EXPECT_EQ(dc.ConsumeCoins(c.price), c.paid);
        // A price equal to the balance is paid: 300 - 300 leaves 0. With 299 coins the same price
        // is refused and the balance stays at 299, in memory and in the store.
        const int32_t after = c.paid ? c.coins - c.price : c.coins;
        EXPECT_EQ(dc.Coins(), after);
        EXPECT_EQ(spy.Count(DataController::OBSERVER_COIN), c.paid ? 1 : 0);
        EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_COINS), after);
    }
}

TEST_F(DataControllerTest, AddCoinsCountsTheGainAndIgnoresNothingToAdd) {
    DataController& dc = Controller();
    dc.AddCoins(0);
    dc.AddCoins(-50, true, "no");
    EXPECT_EQ(dc.Coins(), 1500);
    EXPECT_TRUE(spy.counts.empty());
    dc.AddCoins(200, true, "Daily reward");
    EXPECT_EQ(dc.Coins(), 1700);
    EXPECT_EQ(dc.GainCoinsCount(), 200);
    EXPECT_EQ(spy.Count(DataController::OBSERVER_COIN), 1);
    EXPECT_EQ(spy.Count(DataController::OBSERVER_RECORD), 0);   // the gain is counted quietly
    EXPECT_TRUE(mLog.Contains("Daily reward"));
    // One below the limit, so adding 500 would overflow 32 bits; the balance rises by 1 and stops.
    dc.SetCoins(std::numeric_limits<int32_t>::max() - 1);
    dc.AddCoins(500);   // stops at the largest balance rather than turning negative
    EXPECT_EQ(dc.Coins(), std::numeric_limits<int32_t>::max());

    DataController& again = Reload();
    EXPECT_EQ(again.Coins(), std::numeric_limits<int32_t>::max());
    // The gain counter takes the full amounts asked for, 200 + 500 = 700, although the second call
    // raised the balance by only 1. SetCoins adds nothing to it.
    EXPECT_EQ(again.GainCoinsCount(), 700);
}

TEST_F(DataControllerTest, CountersAreStoredAsOneJsonTextAndNotified) {
    DataController& dc = Controller();
    dc.SetVoxelCount(1234);
    dc.SetWatchVideoCount(3);
    dc.SetOpenFreeChestCount(4);
    dc.SetOpenGoldChestCount(5);
    dc.SetShareModelCount(6);
    // Five setters, one notification each, even though they all save into the same text.
    EXPECT_EQ(spy.Count(DataController::OBSERVER_RECORD), 5);
    // Compared letter by letter, so the order of the members counts, and counters still at 0 are
    // written too.
    EXPECT_EQ(GameData::GetInstance().GetString(KeyDef::GD_ACHIEVEMENT),
              R"({"gainCoins":0,"watchedVideo":3,"voxelCount":1234,"unlockModelCount":0,"consumeCoins":0,)"
              R"("finishModelCount":0,"openFreeChestCount":4,"openGoldChestCount":5,"shareModelCount":6})");
    DataController& again = Reload();
    EXPECT_EQ(again.VoxelCount(), 1234);
    EXPECT_EQ(again.ShareModelCount(), 6);
}

TEST_F(DataControllerTest, StoredCounterTextsAreReadAndAnUnreadableOneIsKept) {
    // Here kept tells whether the stored text must also be copied under
    // ACHIEVEMENT_UNREADABLE_KEY. An unknown or missing member does not make a text unreadable; a
    // cut, a wrong type or an overflow does.
    struct Case {
        const char* text;
        int32_t voxelCount, watchedVideo;
        bool kept;
    } cases[] = {
        {R"({"voxelCount":77})", 77, 0, false},                       // missing members read 0
        {R"({"voxelCount":77,"futureMember":[1]})", 77, 0, false},    // unknown ones are passed over
        {R"({"gainCoins":5,"watchedVideo":2,"voxelCo)", 0, 2, true},  // cut off: what stands is salvaged
        {R"({"voxelCount":"77","watchedVideo":2})", 0, 2, true},      // not an integer
        {R"({"voxelCount":99999999999})", 0, 0, true},                // beyond 32 bits
        {"[1,2,3]", 0, 0, true},
        {"", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Restart();
        GameData& data = GameData::GetInstance();
        // The folder outlives Restart(), so the copy from the case before has to go, or it would
        // be mistaken for this one's.
        data.DeleteKey(DataController::ACHIEVEMENT_UNREADABLE_KEY);
        // Set before DataController::Instance() is first called after the restart, because the
        // controller reads the text when it is built.
        data.SetString(KeyDef::GD_ACHIEVEMENT, c.text);
        DataController& dc = DataController::Instance();
        EXPECT_EQ(dc.VoxelCount(), c.voxelCount);
        EXPECT_EQ(dc.WatchVideoCount(), c.watchedVideo);
        EXPECT_EQ(data.HasKey(DataController::ACHIEVEMENT_UNREADABLE_KEY), c.kept);
        if (c.kept) { EXPECT_EQ(data.GetString(DataController::ACHIEVEMENT_UNREADABLE_KEY), c.text); }
        // This save replaces the text under GD_ACHIEVEMENT; the copy must survive it unchanged.
        dc.SetVoxelCount(dc.VoxelCount() + 1);   // the next save writes a readable text
        if (c.kept) { EXPECT_EQ(data.GetString(DataController::ACHIEVEMENT_UNREADABLE_KEY), c.text); }
    }
    // A second unreadable text does not push out the first one kept.
    Restart();
    // The last case of the table left its copy under the plain key, so this text has to go under
    // the same key with "_2" added.
    GameData::GetInstance().SetString(KeyDef::GD_ACHIEVEMENT, "{broken");
    DataController::Instance();
    EXPECT_EQ(GameData::GetInstance().GetString(DataController::ACHIEVEMENT_UNREADABLE_KEY), "");
    EXPECT_EQ(GameData::GetInstance().GetString(std::string(DataController::ACHIEVEMENT_UNREADABLE_KEY) + "_2"),
              "{broken");
}

TEST_F(DataControllerTest, UnlockingSavesTheRecordListsTheIdOnceAndNotifiesEachTime) {
    DataController& dc = Controller();
    dc.UnlockModel("2001.fox", StatCode::VOXEL_MODEL_GET_ENTRANCE_BUY);
    EXPECT_TRUE(dc.isModelUnlocked("2001.fox"));
    // The whole id has to match; the number in front of the dot is not enough.
    EXPECT_FALSE(dc.isModelUnlocked("2001"));
    ASSERT_EQ(spy.Count(DataController::OBSERVER_MODEL), 1);
    // The argument must hold a std::string: any_cast throws on another type, even on a const
    // char*.
    EXPECT_EQ(std::any_cast<std::string>(spy.args.back()), "2001.fox");
    // The upload carries the entrance, 1 for this one, and the number 2001 taken from the front of
    // "2001.fox".
    EXPECT_TRUE(mHost.Has("Upload101Statistics(voxel_model_get, , 1, 2001, true)"));
    EXPECT_GE(ModelRecordManager::GetInstance().GetRecord(2001)->Position(), 0);   // in the record file

    const auto unlockFile = Dir() / UnlockModelData::FILE_NAME;
    // An unchanged size shows that the second unlock appends no record.
    const auto size = std::filesystem::file_size(unlockFile);
    mHost.Clear();
    dc.UnlockModel("2001.fox", 0);   // again, without an entrance
    EXPECT_EQ(std::filesystem::file_size(unlockFile), size);
    EXPECT_EQ(spy.Count(DataController::OBSERVER_MODEL), 2);
    EXPECT_TRUE(mHost.Named("Upload101Statistics").empty());

    dc.UnlockModel("17.cat.v2", StatCode::VOXEL_MODEL_GET_ENTRANCE_BEGINNER);
    EXPECT_TRUE(mHost.Has("Upload101Statistics(voxel_model_get, , 5, 17, true)"));
    dc.UpdateModelState("17.cat.v2");
    dc.NotifyModelUpdate();
    // Four in all: two unlocks of 2001.fox, one of 17.cat.v2 and one UpdateModelState.
    // NotifyModelUpdate goes to its own branch.
    EXPECT_EQ(spy.Count(DataController::OBSERVER_MODEL), 4);
    EXPECT_EQ(spy.Count(DataController::OBSERVER_MODEL_UPDATE), 1);

    DataController& again = Reload();
    // The ids come back in the order of unlocking, and the repeated one is listed once.
    EXPECT_EQ(again.UnlockedModelsID(), (std::vector<std::string>{"2001.fox", "17.cat.v2"}));
}

TEST_F(DataControllerTest, TheTimedBonusIsTwiceADayAnHourApartWithMoreThanOneModel) {
    DataController& dc = Controller();
    dc.UnlockModel("1.a", 0);
    EXPECT_FALSE(dc.HappyTimeEnable());   // one model is not enough
    dc.UnlockModel("2.b", 0);
    EXPECT_TRUE(dc.HappyTimeEnable());

    SetLocalNow(Local(2027, 1, 4, 10, 0));
    dc.OnHappyTimeActive();
    EXPECT_EQ(dc.HappyTimeSurplusTimes(), 1);
    // The bonus was used at 10:00. One second short of an hour is refused, and 11:00 exactly is
    // allowed.
    SetLocalNow(Local(2027, 1, 4, 10, 59, 59));
    EXPECT_FALSE(dc.HappyTimeEnable());
    SetLocalNow(Local(2027, 1, 4, 11, 0));
    EXPECT_TRUE(dc.HappyTimeEnable());
    dc.OnHappyTimeActive();
    EXPECT_EQ(dc.HappyTimeSurplusTimes(), 0);
    // Long past the hour since 11:00, so only the spent count of two can refuse here.
    SetLocalNow(Local(2027, 1, 4, 23, 59, 59));
    EXPECT_FALSE(dc.HappyTimeEnable());

    // Past midnight the day's count starts again, also across a restart.
    SetLocalNow(Local(2027, 1, 5, 0, 0, 1));
    DataController& again = Reload();
    // The default of -1 tells a stored 0 from a missing key. It is read before the controller is
    // asked anything, so the reset must have come from loading.
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_HAPPY_HOUR_ACTIVE_COUNT, -1), 0);   // reset on loading
    EXPECT_EQ(again.HappyTimeSurplusTimes(), 2);
    EXPECT_TRUE(again.HappyTimeEnable());
}

TEST_F(DataControllerTest, VideoUnlocksAreThreeADayAndAVideoUnlockFromAnyScreenCounts) {
    DataController& dc = Controller();
    // The first unlock goes through UnlockModelByVideo, the other two through UnlockModel with the
    // video entrance; both ways must raise the same daily count.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(dc.VideoUnlockModelEnable()) << i;
        if (i == 0) dc.UnlockModelByVideo("10.a");
        else dc.UnlockModel(std::to_string(10 + i) + ".b", StatCode::VOXEL_MODEL_GET_ENTRANCE_VIDEO);
    }
    EXPECT_FALSE(dc.VideoUnlockModelEnable());
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_UNLOCK_BY_VIDEO_COUNT), 3);
    dc.UnlockModel("20.c", StatCode::VOXEL_MODEL_GET_ENTRANCE_BUY);   // coins do not count
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_UNLOCK_BY_VIDEO_COUNT), 3);

    SetLocalNow(Local(2027, 1, 5, 0, 0));
    DataController& again = Reload();
    // A video unlock on a new day counts from zero even before anyone asked.
    again.UnlockModelByVideo("30.d");
    // Carrying on from yesterday's 3 would give 4 here.
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_UNLOCK_BY_VIDEO_COUNT), 1);
    EXPECT_TRUE(again.VideoUnlockModelEnable());
}

TEST_F(DataControllerTest, AClockSetBackADayRefusesBothAllowancesUntilTheDateCatchesUp) {
    DataController& dc = Controller();
    // Two models, since the bonus is refused with fewer and the refusals below would then prove
    // nothing.
    dc.UnlockModel("1.a", 0);
    dc.UnlockModel("2.b", 0);
    SetLocalNow(Local(2027, 1, 4, 9, 0));
    dc.OnHappyTimeActive();
    dc.UnlockModelByVideo("3.c");

    // The last uses now lie in the future. Taking any other date for a new day would hand out both
    // allowances afresh.
    SetLocalNow(Local(2027, 1, 3, 23, 0));   // set back a day
    EXPECT_FALSE(dc.HappyTimeEnable());
    EXPECT_FALSE(dc.VideoUnlockModelEnable());
    DataController& again = Reload();        // and across a restart
    EXPECT_FALSE(again.HappyTimeEnable());
    EXPECT_FALSE(again.VideoUnlockModelEnable());

    // An hour and a half after the bonus at 9:00, with one of two bonuses and one of three video
    // unlocks spent, so both are open again.
    SetLocalNow(Local(2027, 1, 4, 10, 30));  // the same day as the last use again
    EXPECT_TRUE(again.HappyTimeEnable());
    EXPECT_TRUE(again.VideoUnlockModelEnable());
}

TEST_F(DataControllerTest, DestoryClosesTheFileAndAFreshInstanceReadsItBack) {
    DataController::Instance().UnlockModel("5.e", 0);
    // No Restart() here: only the controller is dropped, and the next Instance() in the same run
    // must find the unlock on disk.
    DataController::Destory();
    EXPECT_TRUE(DataController::Instance().isModelUnlocked("5.e"));
}

}  // namespace
