// The ad manager on the shipped main scene against a recording host: its
// loads, the full-screen throttle and entrances, the start-game ad that loads
// late, rewarded videos with the loading dialog, the banner's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerFixture.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/DateTime.h"
#include "engine/ui/UiSystem.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/LoadingDialog.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/GameMain.h"

namespace kubrin::test {
namespace {

constexpr int64_t kStartMs = 1'800'000'000'000;   // device UTC ms at the test's start

// Two clocks run here. Frames advance the scene's timers, such as the splash and the delayed
// loads, while the device clock is nowMs and moves only when a test adds to it. The full-screen
// throttle follows nowMs, so running frames does not use up its interval.
class AdManagerTest : public SceneTest {
protected:
    // The host and the clock are in place before the scene loads, so requests made at its creation
    // are recorded. The component types are registered before the load as well, because the scene
    // is built from them. No frame is run here, which leaves a test free to send messages before
    // the first one.
    void SetUp() override {
        Paths::Set(dir.Path(), dir.Path() / "cache");
        AppUtils::SetHost(&host);
        // The source reads nowMs at each call, so a change in a test takes effect at once.
        DateTime::SetUtcTicksSource([this] { return DateTime::UnixEpochTicks + nowMs * DateTime::TicksPerMillisecond; });
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        RegisterGameMain();
        Screen::SetSize(540, 960);
        UiSystem::Instance().Connect(engine);
        NodeTemplate::LoadScene(scene, "Main");
        main = scene.Find("GameMain")->GetComponent<GameMain>();
    }
    void StartApp() { Frame(1.0f / 60.0f); }   // the first frame: home opens, the splash is handed over
    // The host and the clock source point into this fixture, so the globals must let go of them
    // before its members are destroyed.
    void TearDown() override {
        AppUtils::SetHost(nullptr);
        DateTime::SetUtcTicksSource(nullptr);
        Screen::Reset();
    }
    // A message from the host's ad service.
    void Host(int32_t what, int32_t arg1 = 0, int32_t arg2 = 0) {
        // A failed ASSERT ends only this helper. The test itself runs on.
        ASSERT_NE(AdManager::sInstance, nullptr);
        AdManager::sInstance->HandleMessage(Message{.what = what, .arg1 = arg1, .arg2 = arg2, .extra = {}}.ToJson());
    }
    // Compares the whole recorded text, arguments included. Tests use it where a repeated call
    // would be wrong, which a plain search for the call would not notice.
    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (const auto& c : host.Calls()) n += c.Text() == call;
        return n;
    }
    bool LoadingDialogOpen() const { return main->IsCurrentLayer("LoadingDialog"); }

    kubrin::testing::TestDir dir;
    RecordingHost host;
    Log::Capture log;
    int64_t nowMs = kStartMs;
    GameMain* main = nullptr;
};

TEST_F(AdManagerTest, CreationLoadsBannerAndChangeLayerAdThenQuitAndBackAdsFiveSecondsLater) {
    StartApp();
    EXPECT_EQ(Count("SendMessage(4300, 7882, 0, )"), 1u);
    EXPECT_EQ(Count("SendMessage(4300, 7889, 0, )"), 1u);
    EXPECT_EQ(Count("SendMessage(4300, 7888, 0, )"), 0u);
    // Together with the first frame this is just under 5 s. The two frames after it bring the
    // total to about 7.2 s, well past the delay.
    Frames(4, 1.2f);   // 4.8 s
    EXPECT_EQ(Count("SendMessage(4300, 7888, 0, )"), 0u);
    Frames(2, 1.2f);
    EXPECT_EQ(Count("SendMessage(4300, 7888, 0, )"), 1u);
    EXPECT_EQ(Count("SendMessage(4300, 7886, 0, )"), 1u);
}

TEST_F(AdManagerTest, FullScreenAdsAreThrottledToOneInFifteenSeconds) {
    StartApp();
    // Drops the requests made at creation, so the counts below cover only the full-screen ads.
    host.Clear();
    EXPECT_TRUE(AdManager::ShowFullScreenAd(AdManager::AD_CHANGE_LAYER_FULL_SCREEN, 5));
    // One millisecond short of the interval. The extra one below makes it exactly 15,000, which is
    // already enough.
    nowMs += 14'999;
    EXPECT_TRUE(AdManager::ShowFullScreenAd(AdManager::AD_BACK_GAME_FULL_SCREEN, 3)) << "true, but nothing shown";
    EXPECT_EQ(host.Named("SendMessage").size(), 1u);
    EXPECT_TRUE(host.Has("SendMessage(4301, 7889, 7889, 5)"));
    nowMs += 1;
    // The request that was held back did not restart the interval: the time still runs from the
    // first ad, which was really shown.
    EXPECT_TRUE(AdManager::ShowFullScreenAd(AdManager::AD_BACK_GAME_FULL_SCREEN, 3));
    EXPECT_TRUE(host.Has("SendMessage(4301, 7886, 7886, 3)"));
    // Every request is counted, shown or not.
    EXPECT_EQ(host.Named("Upload103Statistics").size(), 3u);
    EXPECT_TRUE(host.Has("Upload103Statistics(ad_full_trigger, , 0, 3)"));
}

TEST_F(AdManagerTest, TheStartAndQuitEntrancesNeedTheirAdLoaded) {
    StartApp();
    struct Case {
        int32_t module, entrance;
        bool loaded;
        bool shown;
    };
    // An ad that is not loaded returns false, unlike a throttled one, which returns true. The last
    // row shows that the change-layer ad does not wait for a loaded message.
    const Case cases[] = {
        {AdManager::AD_START_GAME_FULL_SCREEN, FULLSCREEN_ENTRANCE::START_GAME, false, false},
        {AdManager::AD_START_GAME_FULL_SCREEN, FULLSCREEN_ENTRANCE::START_GAME, true, true},
        {AdManager::AD_QUIT_GAME_FULL_SCREEN, FULLSCREEN_ENTRANCE::QUIT_GAME, false, false},
        {AdManager::AD_QUIT_GAME_FULL_SCREEN, FULLSCREEN_ENTRANCE::QUIT_GAME, true, true},
        {AdManager::AD_CHANGE_LAYER_FULL_SCREEN, FULLSCREEN_ENTRANCE::CHANGE_LAYER_PLAYBACK, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + (c.loaded ? " loaded" : " not loaded"));
        // A full interval passes before each case, so the throttle cannot be what holds an ad
        // back. The ready flags are static and would carry over from the case before, so they are
        // cleared by hand.
        nowMs += AdManager::FULLSCREEN_INTERVAL;
        AdManager::isStartGameFullScreenReady = false;
        AdManager::isQuitGameFullScreenReady = false;
        if (c.loaded) Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED, c.module);
        // Cleared after the loaded message, so only what the request itself sends is counted.
        host.Clear();
        EXPECT_EQ(AdManager::ShowFullScreenAd(c.module, c.entrance), c.shown);
        EXPECT_EQ(host.Named("SendMessage").size(), c.shown ? 1u : 0u);
    }
}

TEST_F(AdManagerTest, TheQuitAdIsPossibleOnlyWhenLoadedAndFifteenSecondsAfterTheLast) {
    StartApp();
    EXPECT_FALSE(AdManager::CanShowQuitGameFullScreen()) << "not loaded";
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED, AdManager::AD_QUIT_GAME_FULL_SCREEN);
    EXPECT_TRUE(AdManager::CanShowQuitGameFullScreen());
    // This ad takes up the interval while the quit ad stays loaded. Once the time has passed, the
    // quit ad is possible again without a new loaded message.
    AdManager::ShowFullScreenAd(AdManager::AD_CHANGE_LAYER_FULL_SCREEN, 4);
    EXPECT_FALSE(AdManager::CanShowQuitGameFullScreen()) << "another ad just now";
    nowMs += AdManager::FULLSCREEN_INTERVAL;
    EXPECT_TRUE(AdManager::CanShowQuitGameFullScreen());
    // Closing the quit ad ends the app, and it is no longer loaded.
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_CLOSED, AdManager::AD_QUIT_GAME_FULL_SCREEN);
    EXPECT_FALSE(AdManager::CanShowQuitGameFullScreen());
    EXPECT_TRUE(engine.IsQuitRequested());
}

TEST_F(AdManagerTest, AStartGameAdLoadedAfterTheStartUpIsShownOnceOnItsLoad) {
    StartApp();
    Frames(7, 1.0f);   // the splash goes after 6 s; the chain's last step finds no ad
    // The rest of the test depends on the chain having reached its last step, because that step
    // leaves the mark that a later load looks for.
    ASSERT_EQ(main->StartActionIndex, 6);
    EXPECT_TRUE(AdManager::startGameFullScreenShowFail);
    EXPECT_EQ(Count("SendMessage(4301, 7883, 7883, 1)"), 0u);
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED, AdManager::AD_START_GAME_FULL_SCREEN);
    EXPECT_EQ(Count("SendMessage(4301, 7883, 7883, 1)"), 1u);
    EXPECT_FALSE(AdManager::startGameFullScreenShowFail);
    // With the interval over, the throttle would allow a second ad. That none comes is due to the
    // mark having been cleared by the first.
    nowMs += AdManager::FULLSCREEN_INTERVAL;
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED, AdManager::AD_START_GAME_FULL_SCREEN);
    EXPECT_EQ(Count("SendMessage(4301, 7883, 7883, 1)"), 1u) << "once";
}

TEST_F(AdManagerTest, AStartGameAdLoadedBeforeTheFirstFrameShortensTheSplashAndShowsAtTheChainsEnd) {
    // The ad service answered before the first frame.
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED, AdManager::AD_START_GAME_FULL_SCREEN);
    StartApp();
    EXPECT_TRUE(host.Has("ReadyToHideSplashScreen(0.25)"));
    // Three frames make 0.3 s, enough for the shortened splash of 0.25 s but far from the usual 6
    // s.
    Frames(3, 0.1f);
    EXPECT_EQ(main->StartActionIndex, 6);
    EXPECT_TRUE(host.Has("SendMessage(4301, 7883, 7883, 1)"));
    EXPECT_FALSE(AdManager::isStartGameFullScreenReady) << "used up";
    EXPECT_FALSE(AdManager::startGameFullScreenShowFail);
}

TEST_F(AdManagerTest, AVideoReadyAtOnceStartsAndItsFinishGrantsTheRewardOnce) {
    StartApp();
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_READY);
    int granted = 0;
    host.Clear();
    // True means that a video was ready and started at once. When the player has to wait for one,
    // the result is false and the loading dialog opens.
    EXPECT_TRUE(AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::GAME_HINT, [&granted] { ++granted; }));
    EXPECT_TRUE(host.Has("Upload103Statistics(video_trigger_show, , 0, 1)"));
    EXPECT_TRUE(host.Has("SendMessage(4304, 1, 0, )"));
    EXPECT_FALSE(LoadingDialogOpen());
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_STARTED);
    // The start message uses up the ready video, so another request would have to wait for a new
    // one.
    EXPECT_FALSE(AdManager::isRewardVedioReady());
    EXPECT_EQ(Count("SendMessage(4303, 0, 0, )"), 1u);
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED);
    // The first finish consumes the callback. The second finds none to call but still raises the
    // count of watched videos.
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(DataController::Instance().WatchVideoCount(), 2) << "every finish counts";
    EXPECT_EQ(host.Named("TrackEvent").size(), 2u);
    EXPECT_TRUE(host.Has("TrackEvent(voxel_video_start, -)"));
}

TEST_F(AdManagerTest, AVideoThatBecomesReadyWhileTheLoadingDialogWaitsStillRewards) {
    StartApp();
    int granted = 0;
    // The callback is kept while the dialog waits, and the ready message below starts the video
    // without a second request.
    EXPECT_FALSE(AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::UNLOCK_FREE_CHEST, [&granted] { ++granted; }));
    EXPECT_TRUE(LoadingDialogOpen());
    host.Clear();
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_READY);
    EXPECT_FALSE(LoadingDialogOpen()) << "the manager closed it";
    EXPECT_TRUE(host.Has("SendMessage(4304, 4, 0, )"));
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_STARTED);
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED);
    EXPECT_EQ(granted, 1);
}

TEST_F(AdManagerTest, ClosingTheLoadingDialogOrTheVideoGrantsNothing) {
    StartApp();
    // Both rounds share one scene and one ad manager, so each has to leave them as the next
    // expects to find them.
    for (const bool closeVideo : {false, true}) {
        SCOPED_TRACE(closeVideo ? "video closed early" : "loading dialog closed");
        int granted = 0;
        AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::SHOP_GET_COINS, [&granted] { ++granted; });
        ASSERT_TRUE(LoadingDialogOpen());
        if (closeVideo) {
            Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_READY);
            Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_STARTED);
            Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_CANCEL);
        } else {
            // Closing the dialog drops the request with its callback. The video that becomes ready
            // afterwards is therefore not started.
            main->OnBackKey();
            EXPECT_FALSE(LoadingDialogOpen());
            host.Clear();
            Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_READY);
            EXPECT_TRUE(host.Named("SendMessage").empty()) << "nobody waits for it";
            Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_STARTED);
        }
        // A later finish (another video, shown without asking) owes nothing either.
        Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED);
        EXPECT_EQ(granted, 0);
        // A video still marked ready would start at once in the next round, and the loading dialog
        // that round asserts would not open.
        AdManager::RewardVedioReady = false;
        Frame(1.0f / 60.0f);   // the closed dialog is gone
    }
}

TEST_F(AdManagerTest, TheBannerFollowsItsMessages) {
    StartApp();
    const int32_t unitsPerPixel = 2;   // the canvas fits 540 x 960 at half a unit per pixel
    // Entering a game with no banner loaded asks for one; it shows once loaded.
    host.Clear();
    AdManager::OnEnterVoxelGame();
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_VOXEL_GAME_COUNT), 1);
    EXPECT_TRUE(host.Has("SendMessage(4300, 7882, 0, )"));
    // A load by itself only marks the banner as ready. ShowBanner then sends the request and uses
    // the mark up.
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED, AdManager::AD_TOP_BANNER);
    EXPECT_FALSE(host.Has("SendMessage(4301, 7882, 7882, )")) << "the banner is closed until shown";
    AdManager::ShowBanner();
    EXPECT_TRUE(host.Has("SendMessage(4301, 7882, 7882, )"));
    EXPECT_FALSE(AdManager::bannerReady);

    struct Step {
        int32_t what, arg1, arg2;
        int32_t height;   // the room made, container units
        bool closed;
    };
    // The steps build on each other. The room goes from 78 * 2 = 156 to 0, then to 60 * 2 = 120,
    // and stays at 120 when a different ad is shown. A plain close only frees the room, while the
    // banner's own button also marks it as closed.
    const Step steps[] = {
        {MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_SHOWN, AdManager::AD_TOP_BANNER, 78, 78 * unitsPerPixel, false},
        {MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_CLOSED, AdManager::AD_TOP_BANNER, 0, 0, false},
        {MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_SHOWN, AdManager::AD_TOP_BANNER, 60, 60 * unitsPerPixel, false},
        {MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_SHOWN, AdManager::AD_CHANGE_LAYER_FULL_SCREEN, 0, 60 * unitsPerPixel, false},
        {MsgCode::MSG_NOTIFY_TO_ZEMLO_FB_FAKE_BANNER_CLOSE, 0, 0, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.what) + " " + std::to_string(s.arg1));
        Host(s.what, s.arg1, s.arg2);
        EXPECT_EQ(main->mBannerHeight, s.height);
        EXPECT_EQ(AdManager::bannerClose, s.closed);
    }
    // Closed by its own button, a refreshed banner stays away until the next game.
    host.Clear();
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED, AdManager::AD_TOP_BANNER);
    EXPECT_TRUE(host.Named("SendMessage").empty());
    // Entering a game lifts the closed mark. The banner loaded in the meantime is ready, so it is
    // shown without a call to ShowBanner.
    AdManager::OnEnterVoxelGame();
    EXPECT_TRUE(host.Has("SendMessage(4301, 7882, 7882, )"));
    // The game screen hides it: no room, and the host is told.
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_SHOWN, AdManager::AD_TOP_BANNER, 78);
    // The room is given back at once, without waiting for the host to report the banner closed.
    AdManager::hideBanner();
    EXPECT_EQ(main->mBannerHeight, 0);
    EXPECT_TRUE(host.Has("SendMessage(4302, 7882, 0, )"));
    EXPECT_TRUE(AdManager::bannerClose);
}

TEST_F(AdManagerTest, TheResumeInterstitialIsTheBackGameAd) {
    StartApp();
    host.Clear();
    // The host asks for this ad by message, and the result is the same request as ShowFullScreenAd
    // makes for the back-game ad with entrance 3. No full-screen ad came before it in this test,
    // so the throttle does not hold it back.
    Host(MsgCode::MSG_NOTIFY_TO_ZEMLO_SHOW_RESUME_GAME_INTERSTITIAL);
    EXPECT_TRUE(host.Has("SendMessage(4301, 7886, 7886, 3)"));
}

}  // namespace
}  // namespace kubrin::test
