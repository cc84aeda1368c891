#include "app/AppScene.h"

#include "app/EmbeddedContent.h"
#include "app/HouseVideoStage.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "catalog/ThumbDisplayer.h"
#include "core/CoreComponents.h"
#include "core/GameSound.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene/Script.h"
#include "engine/ui/UiComponents.h"
#include "game/VoxelGameMain.h"
#include "game/share/ShareComponents.h"
#include "host/DesktopHost.h"
#include "ui/LayerFields.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"
#include "ui/browse/BrowseLayers.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/GameMain.h"
#include "ui/shell/Localization.h"
#include "ui/shell/LocalizationUI.h"
#include "ui/shell/ToastView.h"

namespace kubrin {

void RegisterAppComponents() {
    RegisterUiComponents();
    RegisterUIAnimationComponents();
    RegisterSceneScripts();
    RegisterLocalizationScripts();
    RegisterCoreComponents();
    RegisterShareComponents();   // the finished model's share panel
    GameSound::PlayOnButtonTaps();
    RegisterLayerComponents();
    RegisterGameMain();
    RegisterCatalogScripts();   // thumbnails
    RegisterGameScreen();
    RegisterToastView();
    RegisterBrowseScreens();   // the browse screens, their bars and the model tiles
}

namespace {

// The house ads promote the catalog's models with their own previews (our
// art), taken in turn; a video replays its model's colouring live, or shows
// the preview when the model cannot be had. Without the served catalog next
// to the resources they show their texts alone.
void GiveAdsTheirArt(DesktopHost& host, Engine& engine) {
    namespace fs = std::filesystem;
    auto previews = std::make_shared<std::vector<fs::path>>();
    std::error_code ec;
    const fs::path folder = DefaultContentDir() / "previews";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".png") previews->push_back(it->path());
    std::sort(previews->begin(), previews->end());
    if (previews->empty()) {
        Log::Warning("AppScene", "no catalog previews in " + folder.string() + " for the ads");
    }
    Engine* at = &engine;
    host.Ads().SetContentSource([previews, at](int32_t module, int32_t serial) {
        HouseAdContent content;
        if (!previews->empty()) {
            content.picture = (*previews)[size_t(serial) % previews->size()];
            // The model's name in the player's language, as the completion banner gives it.
            content.title = VoxelGameMain::ModelTitle(content.picture.stem().string());
        }
        content.countdown = Localization::Instance().GetText("ads_video_countdown", content.countdown);
        if (module == HouseAdService::REWARDED_VIDEO && !content.picture.empty()) {
            // The served bundle of the model, else the shipped one.
            content.stage = [at, picture = content.picture](int width, int height) -> std::unique_ptr<HouseAdStage> {
                const fs::path served = DefaultContentDir() / "bundles";
                return HouseVideoStage::ForPreview(at->GetScene(), picture, {served, Paths::ResourcePath() / "models"},
                                                   width, height);
            };
        }
        return content;
    });
}

// Scripted runs reach the ads through keys: F9 asks for the banner as
// entering a game does, F10 for a rewarded video as the hint button does.
class AdTestHooks : public Script {
protected:
    void Update() override {
        if (Input::GetKeyUp(KeyCode::F9)) AdManager::ShowBanner();
        if (Input::GetKeyUp(KeyCode::F10))
            AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::GAME_HINT, [] { Log::Info("AdTestHooks", "reward granted"); });
    }
};

}  // namespace

bool AppScene::Open(Engine& engine, DesktopHost* host, std::string& error, const AppSceneHooks& hooks) {
    Scene& scene = engine.GetScene();
    if (host) {
        GiveAdsTheirArt(*host, engine);
        host->Ads().Begin();
        // The host's notices show on screen as the app's toast.
        host->SetToastHandler([&scene](const std::string& text) { ToastView::Show(scene, text); });
    }
    try {
        NodeTemplate::LoadScene(scene, SCENE_PATH);
    } catch (const std::exception& e) {
        error = std::string("the main scene could not be loaded: ") + e.what();
        return false;
    }
    if (hooks.adKeys) {
        Node* node = scene.CreateNode("AdTestHooks");
        scene.DontDestroyOnLoad(*node);
        node->AddComponent<AdTestHooks>();
    }
    if (hooks.testBannerLayout) {
        Node* root = scene.Find("GameMain");
        if (GameMain* main = root ? root->GetComponent<GameMain>() : nullptr) main->m_TestBannerLayout = true;
    }
    Node* splash = nullptr;
    try {
        splash = NodeTemplate::Load(SPLASH_PATH)->Instantiate(scene);
    } catch (const std::exception& e) {
        Log::Warning("AppScene", std::string("no splash picture: ") + e.what());
    }
    if (splash == nullptr) return true;
    splash->SetName("Splash");
    scene.DontDestroyOnLoad(*splash);
    if (host) {
        Ref<Node> shown(splash);
        host->SetSplashHandler([shown] { Destroy(shown); });
    }
    return true;
}

}  // namespace kubrin
