#pragma once
// RenderPipeline: hooks the renderer into an engine's frame. In the render
// phase every enabled camera of that engine draws, lower Depth() first, then
// the overlays (the UI), then the frame is resolved.
//
//   RenderPipeline::Attach(engine);   // once, after the window exists
//   RenderPipeline::Overlays().Add([](Engine& e) { ... });   // drawn over every camera
#include "engine/runtime/Multicast.h"

namespace kubrin {

class Engine;

class RenderPipeline {
public:
    static ListenerId Attach(Engine& engine);
    static void RenderCameras(Engine& engine);
    static Multicast<Engine&>& Overlays();
};

}  // namespace kubrin
