#include "app/AppScene.h"

#include <exception>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "host/DesktopHost.h"

namespace kubrin {

bool AppScene::Open(Engine& engine, DesktopHost* host, std::string& error) {
    Scene& scene = engine.GetScene();
    try {
        NodeTemplate::LoadScene(scene, SCENE_PATH);
    } catch (const std::exception& e) {
        error = std::string("the main scene could not be loaded: ") + e.what();
        return false;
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
