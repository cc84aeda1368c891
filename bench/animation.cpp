// One frame of the UI animation engine with a busy screen: 200 key-frame
// animations (a dialog pop: scale and alpha) and 200 spring tweens running.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "ui/KeyFrameAnimation.h"
#include "ui/UIAnimation.h"

namespace kubrin {
namespace {

// Endless, so every frame measured steps all of them.
constexpr const char* kLoop = R"({"end_time": 0, "scale_px": 0.5, "scale_py": 0.5,
    "scale_frames": [0, 0.8, 3, 1.05, 5, 1, 12, 0.8, 5, 1], "alpha_frames": [0, 0, 3, 1, 12, 0.5, 3, 1],
    "translate_frames": [0, 0, 0, 12, 30, 10, 0, 0, 0],
    "children": [{"name": "Label", "alpha_frames": [0, 1, 6, 0.5, 12, 1]}]})";

void BM_AnimationFrame(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.GetScene();
    auto& manager = UIAnimationManager::Get(scene);
    for (int i = 0; i < 200; ++i) {
        Node* node = scene.CreateNode("Anim" + std::to_string(i));
        node->AddComponent<CanvasGroup>();
        scene.CreateNode("Label", node);
        UIAnimationManager::StartAnimation(TextResource{kLoop, "bench"}, *node);
    }
    for (int i = 0; i < 200; ++i) {
        Node* node = scene.CreateNode("Tween" + std::to_string(i));
        auto tween = std::make_shared<TranslateAnimation>(0.0f, 0.0f, 300.0f, 120.0f);
        tween->repeatCount = -1;
        tween->reverseRepeat = true;
        tween->Start(*node);
    }
    for (auto _ : state) {
        manager.Step(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    if (manager.mAnimations.size() != 400) state.SkipWithError("an animation ended during the run");
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kubrin
