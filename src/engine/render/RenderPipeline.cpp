/*
 * Draws one engine's frame: its enabled cameras in ascending Depth(), then the overlays, all
 * between the renderer's BeginFrame and EndFrame.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"

namespace kubrin {

ListenerId RenderPipeline::Attach(Engine& engine) {
    Engine* e = &engine;
    return engine.OnRender().Add([e] { RenderCameras(*e); });
}

void RenderPipeline::RenderCameras(Engine& engine) {
    // The loop runs on its own list, so cameras added or removed during a render cannot disturb
    // it. Each is tested again before drawing, since an earlier one may have disabled it.
    std::vector<Ref<Camera>> cameras;
    for (Camera* c : Camera::AllCameras())
        if (&c->GetEngine() == &engine && c->IsActiveAndEnabled()) cameras.emplace_back(c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->Depth() < b->Depth(); });
    Renderer::SetTime(engine.GetClock().Time());
    Renderer::BeginFrame();
    for (auto& c : cameras)
        if (c && c->IsActiveAndEnabled()) c->Render();
    Overlays().Invoke(engine);
    Renderer::EndFrame();
}

Multicast<Engine&>& RenderPipeline::Overlays() {
    static Multicast<Engine&> overlays;
    return overlays;
}

}  // namespace kubrin
