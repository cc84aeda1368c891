#include "app/UiSample.h"

#include <exception>

#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"

namespace kubrin::demo {

bool CreateUiSample(Engine& engine) {
    Scene& scene = engine.GetScene();
    auto* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color(0.93f, 0.91f, 1.0f, 1.0f));
    Node* sample = nullptr;
    try {
        sample = NodeTemplate::Load("Dev/UiSample")->Instantiate(scene);
    } catch (const std::exception& e) {
        Log::Warning("UiSample", e.what());
        return false;
    }
    if (!sample) return false;
    // Every button reports its name, as screens dispatch clicks by node name.
    for (Button* b : sample->GetComponentsInChildren<Button>(true)) {
        Ref<Node> node(&b->GetNode());
        b->onClick.Add([node] {
            if (node) Log::Info("UiSample", "click " + node->Name());
        });
    }
    return true;
}

}  // namespace kubrin::demo
