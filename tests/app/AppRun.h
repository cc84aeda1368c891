#pragma once
// The app as main() opens it, with the desktop host and its ads, on a data
// directory of its own; the tests step its frames.
#include <memory>
#include <string>
#include <vector>

#include "core/TrackballHarness.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Log.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "host/DesktopHost.h"
#include "host/HostTestDir.h"
#include "net/AppUtils.h"
#include "ui/LayerFields.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"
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

    Log::Capture log;
    TestDir dir;
    test::FrameHarness frames;
    std::unique_ptr<DesktopHost> host;
};

}  // namespace kubrin::testing
