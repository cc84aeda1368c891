// The app's main scene as `kubrin --app` opens it: the splash picture covers
// the window from the first frame until the root asks the host to hide it
// (6 s while the start-game advertisement never loads, a quarter second when
// the house ads have it by the first frame), then the home layer shows, under
// the start-game card when there is one.
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "core/TrackballHarness.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "host/DesktopHost.h"
#include "host/HostTestDir.h"
#include "net/AppUtils.h"
#include "ui/LayerFields.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"
#include "ui/shell/GameMain.h"

using namespace kubrin;

namespace {

struct SplashCase {
    HouseAdMode ads;
    int splashFrames;   // frames at 60 per second until the splash goes
};

class AppSceneTest : public ::testing::TestWithParam<SplashCase> {};

TEST_P(AppSceneTest, TheSplashCoversTheFirstFramesThenTheHomeLayerShows) {
    const SplashCase& c = GetParam();
    Log::Capture quiet;
    kubrin::testing::TestDir dir;
    Paths::Set(dir.Path(), dir.Path() / "cache");
    Screen::SetSize(540, 960);
    RegisterUiComponents();
    RegisterUIAnimationComponents();
    RegisterSceneScripts();
    RegisterLayerComponents();
    RegisterGameMain();
    test::FrameHarness frames;
    DesktopHostSettings settings;
    settings.dataDir = dir.Path();
    settings.openCommand = std::vector<std::string>{};
    settings.ads = c.ads;
    DesktopHost host(settings);
    host.AttachEngine(frames.GetEngine());
    AppUtils::SetHost(&host);
    UiSystem::Instance().Connect(frames.GetEngine());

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

    host.DetachEngine();
    AppUtils::SetHost(nullptr);
    Screen::Reset();
}

INSTANTIATE_TEST_SUITE_P(Ads, AppSceneTest,
                         ::testing::Values(SplashCase{HouseAdMode::Off, 360}, SplashCase{HouseAdMode::House, 15}),
                         [](const auto& param) { return param.param.ads == HouseAdMode::Off ? "Off" : "House"; });

}  // namespace
