// The app's main scene as `kubrin --app` opens it: the splash picture covers
// the window from the first frame until the root asks the host to hide it
// (6 s while the start-game advertisement never loads, a quarter second when
// the house ads have it by the first frame), then the home layer shows, under
// the start-game card when there is one.
#include <gtest/gtest.h>

#include <string>

#include "app/AppRun.h"
#include "app/AppScene.h"
#include "engine/scene/Scene.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/ToastView.h"

using namespace kubrin;
using kubrin::testing::AppRun;

namespace {

struct SplashCase {
    HouseAdMode ads;
    int splashFrames;   // frames at 60 per second until the splash goes
};

class AppSceneTest : public ::testing::TestWithParam<SplashCase> {};

TEST_P(AppSceneTest, TheSplashCoversTheFirstFramesThenTheHomeLayerShows) {
    const SplashCase& c = GetParam();
    AppRun app(c.ads);
    Log::Capture& quiet = app.log;
    test::FrameHarness& frames = app.frames;
    DesktopHost& host = *app.host;
    std::string error;
    ASSERT_TRUE(AppScene::Open(frames.GetEngine(), &host, error)) << error;
    Scene& scene = frames.GetScene();
    frames.Step();
    Node* splash = scene.Find("/Splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->ActiveInHierarchy());
    auto* root = LayerManager::sInstance;
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsCurrentLayer("Recommend")) << "home is open under the splash";

    frames.Steps(c.splashFrames - 2);   // just short
    EXPECT_NE(scene.Find("/Splash"), nullptr);
    frames.Steps(3);
    EXPECT_EQ(scene.Find("/Splash", true), nullptr);
    EXPECT_TRUE(root->IsCurrentLayer("Recommend"));
    EXPECT_TRUE(quiet.Contains("ObtainStartAction index = 6"));

    // The chain's last step shows the start-game card when it is loaded; the
    // game is paused beneath it until the player closes it.
    HouseAdService& ads = host.Ads();
    const bool card = c.ads == HouseAdMode::House;
    EXPECT_EQ(ads.FullScreenShown(), card ? HouseAdService::START_GAME_FULL_SCREEN : 0);
    EXPECT_EQ(scene.Find("/HouseCard(Clone)") != nullptr, card);
    if (card) {
        frames.Steps(1);
        EXPECT_TRUE(root->IsAppPausing());
        frames.Steps(3 * 60);
        ASSERT_TRUE(ads.IsFullScreenCloseShown());
        ads.CloseFullScreen();
        frames.Steps(2);
        EXPECT_EQ(scene.Find("/HouseCard(Clone)", true), nullptr);
        EXPECT_FALSE(root->IsAppPausing());
    }
}

// A rewarded house video asked for as the hint button does: watched to its
// end it grants the reward once; closed early it grants nothing.
TEST(AppSceneVideoTest, AHouseVideoRewardsOnlyWhenWatchedToTheEnd) {
    for (const bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed early" : "watched to the end");
        AppRun app(HouseAdMode::House);
        int granted = 0;
        app.StartVideo(&granted);
        if (HasFatalFailure()) return;
        HouseAdService& ads = app.host->Ads();
        EXPECT_NE(app.frames.GetScene().Find("/HouseVideo(Clone)"), nullptr);
        EXPECT_TRUE(LayerManager::sInstance->IsAppPausing()) << "the game waits beneath the video";
        app.frames.Steps(5 * 60);
        if (closeEarly) ads.CloseVideo();
        app.frames.Steps(11 * 60);
        EXPECT_FALSE(ads.IsVideoPlaying());
        EXPECT_EQ(granted, closeEarly ? 0 : 1);
        EXPECT_EQ(app.frames.GetScene().Find("/HouseVideo(Clone)", true), nullptr);
        EXPECT_FALSE(LayerManager::sInstance->IsAppPausing());
    }
}

INSTANTIATE_TEST_SUITE_P(Ads, AppSceneTest,
                         ::testing::Values(SplashCase{HouseAdMode::Off, 360}, SplashCase{HouseAdMode::House, 15}),
                         [](const auto& param) { return param.param.ads == HouseAdMode::Off ? "Off" : "House"; });

}  // namespace

namespace {

// The host's toast (here the clipboard's) shows on screen as the app's pill.
TEST(AppSceneToastTest, TheHostsToastShowsOnScreen) {
    AppRun app(HouseAdMode::Off);
    RegisterToastView();
    std::string error;
    ASSERT_TRUE(AppScene::Open(app.frames.GetEngine(), app.host.get(), error)) << error;
    app.frames.Steps(2);
    app.host->CopyToClipboard("#kubrin", "Hashtag copied to clipboard.");
    Node* root = app.frames.GetScene().Find("/Toast", true);
    ASSERT_NE(root, nullptr);
    const ToastView* toast = root->GetComponent<ToastView>();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->IsShowing());
    EXPECT_EQ(toast->CurrentText(), "Hashtag copied to clipboard.");
}

}  // namespace
