#pragma once
// The app's main scene (data/Main.scene: GameMain, its layer container and
// the bars' slots), opened by `kubrin --app` behind the desktop host's splash
// picture (UIRes/Common/Splash), which stays from the first frame until the
// game asks the host to hide it. The host's toasts show as the app's toast
// (ui/shell/ToastView.h).
#include <string>

namespace kubrin {

class DesktopHost;
class Engine;

// Hooks for scripted runs (screenshots, checks).
struct AppSceneHooks {
    bool adKeys = false;             // F9 asks for the banner, F10 for a rewarded video
    bool testBannerLayout = false;   // GameMain's simulated banner on the first frame
};

// Once at start-up, before any scene opens: the component types scenes and
// templates name (the UI toolkit's, the UI animation engine's, the shared
// scene scripts, the colouring core's, the share panel's, the app shell's,
// the catalog's, the game screen's and the browse screens'); wired buttons
// play their press animation and the tap sound.
void RegisterAppComponents();

class AppScene {
public:
    static constexpr const char* SCENE_PATH = "Main";
    static constexpr const char* SPLASH_PATH = "UIRes/Common/Splash";

    // False, with the reason, when the scene cannot be loaded. A splash that
    // cannot be made is logged and the game starts without it.
    static bool Open(Engine& engine, DesktopHost* host, std::string& error, const AppSceneHooks& hooks = {});
};

}  // namespace kubrin
