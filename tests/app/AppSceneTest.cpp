// The app's main scene as `kubrin --app` opens it: the splash picture covers
// the window from the first frame until the root asks the host to hide it
// (6 s while the start-game advertisement never loads), then the home layer
// is what shows.
#include <gtest/gtest.h>

#include "core/CoreComponents.h"
#include "game/VoxelGameMain.h"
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

TEST(AppSceneTest, TheSplashCoversTheFirstFramesThenTheHomeLayerShows) {
    Log::Capture quiet;
    kubrin::testing::TestDir dir;
    Paths::Set(dir.Path(), dir.Path() / "cache");
    Screen::SetSize(540, 960);
    RegisterUiComponents();
    RegisterUIAnimationComponents();
    RegisterSceneScripts();
    RegisterLayerComponents();
    RegisterGameMain();
    RegisterCoreComponents();
    RegisterGameScreen();
    test::FrameHarness frames;
    DesktopHostSettings settings;
    settings.dataDir = dir.Path();
    settings.openCommand = std::vector<std::string>{};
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

    frames.Steps(358);   // just short of 6 s
    EXPECT_NE(scene.Find("/Splash"), nullptr);
    frames.Steps(3);
    EXPECT_EQ(scene.Find("/Splash", true), nullptr);
    EXPECT_TRUE(root->IsCurrentLayer("Recommend"));
    EXPECT_TRUE(quiet.Contains("ObtainStartAction index = 6"));

    host.DetachEngine();
    AppUtils::SetHost(nullptr);
    Screen::Reset();
}

}  // namespace
