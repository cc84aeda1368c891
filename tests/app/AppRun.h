#pragma once
// The app as main() opens it, with the desktop host and its ads, on a data
// directory of its own; the tests step its frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppScene.h"
#include "core/CoreComponents.h"
#include "core/TrackballHarness.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Log.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/VoxelGameMain.h"
#include "host/DesktopHost.h"
#include "host/HostTestDir.h"
#include "net/AppUtils.h"
#include "ui/LayerFields.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/GameMain.h"

namespace kubrin::testing {

class AppRun {
public:
    explicit AppRun(HouseAdMode ads) {
        Paths::Set(dir.Path(), dir.Path() / "cache");
        Screen::SetSize(540, 960);
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterCoreComponents();
        RegisterGameScreen();
        RegisterLayerComponents();
        RegisterGameMain();
        DesktopHostSettings settings;
        settings.dataDir = dir.Path();
        settings.openCommand = std::vector<std::string>{};
        settings.ads = ads;
        host = std::make_unique<DesktopHost>(settings);
        host->AttachEngine(frames.GetEngine());
        AppUtils::SetHost(host.get());
        UiSystem::Instance().Connect(frames.GetEngine());
    }
    ~AppRun() {
        host->DetachEngine();
        AppUtils::SetHost(nullptr);
        Screen::Reset();
    }

    // Opens the main scene, closes the start-game card once it can be, and
    // starts a rewarded video as the hint button does; its reward adds 1 to
    // `granted`. Check HasFatalFailure() after.
    void StartVideo(int* granted = nullptr) {
        std::string error;
        ASSERT_TRUE(AppScene::Open(frames.GetEngine(), host.get(), error)) << error;
        frames.Steps(4 * 60);   // past the start-game card's close button and the video's load
        HouseAdService& ads = host->Ads();
        ads.CloseFullScreen();
        ASSERT_TRUE(ads.IsVideoReady());
        frames.Step();
        ASSERT_TRUE(AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::GAME_HINT, [granted] {
            if (granted) ++*granted;
        }));
        frames.Steps(2);
        ASSERT_TRUE(ads.IsVideoPlaying());
    }

    Log::Capture log;
    TestDir dir;
    test::FrameHarness frames;
    std::unique_ptr<DesktopHost> host;
};

}  // namespace kubrin::testing
