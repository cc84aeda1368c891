#pragma once
// UiSystem: the per-frame work of the UI toolkit, in one place.
//
//   UiSystem::Instance().Connect(engine);   // once, after Input is connected
//
// Connected, each frame does, in this order:
//   after input is sampled   EventSystem::Process (touches -> UI events)
//   in the render phase      UpdateCanvases (root canvases fitted to the
//                            screen, dirty layouts rebuilt), then, after the
//                            cameras (RenderPipeline::Overlays), Render: every
//                            canvas over the 3D view, by sorting order
// Tests call the steps directly.
//
// Drawing order: canvases sort by their sorting order (root canvases, and
// nested ones with overrideSorting); equal orders keep scene order; inside a
// canvas, graphics draw in hierarchy order (parents before children, earlier
// siblings first). Raycasts use the same order, topmost last drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/runtime/Multicast.h"

namespace kubrin {

class Engine;
class Graphic;
class Scene;

class UiSystem {
public:
    static UiSystem& Instance();   // reset with the other singletons

    void Connect(Engine& engine);

    void UpdateCanvases(Scene& scene, int screenWidth, int screenHeight);
    void Render(Scene& scene, int screenWidth, int screenHeight);

    struct DrawItem {
        Graphic* graphic = nullptr;
        float alpha = 1.0f;            // canvas groups and the graphic's own canvas alpha
        bool blocksRaycasts = true;    // no canvas group above lets touches through
        bool clipped = false;
        Rect clip;                     // screen pixels, when clipped
        int sortingOrder = 0;
    };
    // Every visible graphic of the scene, first drawn first; what a mask
    // leaves nothing of (a row scrolled out of its list) is not listed.
    std::vector<DrawItem> CollectDrawList(Scene& scene) const;

    int DrawCallsLastFrame() const { return mDrawCalls; }

    UiSystem();
    ~UiSystem();

private:
    struct RenderCache;
    std::unique_ptr<RenderCache> mCache;
    int mDrawCalls = 0;
    ListenerId mOverlay;   // our entry in RenderPipeline::Overlays()
};

}  // namespace kubrin
