#pragma once
// RenderPipeline: hooks the renderer into an engine's frame. In the render
// phase every enabled camera of that engine draws, lower Depth() first.
//
//   RenderPipeline::Attach(engine);   // once, after the window exists
#include "engine/Multicast.h"

namespace kubrin {

class Engine;

class RenderPipeline {
public:
    static ListenerId Attach(Engine& engine);
    static void RenderCameras(Engine& engine);
};

}  // namespace kubrin
