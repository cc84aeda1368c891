// The home screen at scale: 12 rows of 20 model tiles (240 tiles) under the
// pull-to-refresh list, as the catalog's answer builds it.
//
//   BM_HomeBuild240   building the rows and tiles from the answer (target under 50 ms)
//   BM_HomeFling240   frames of the built home while a fling scrolls it: the frame's CPU
//                     time, p95 and worst as counters (target p95 under 4 ms). Without a
//                     content server the thumbnails stay unloaded; layout and scrolling
//                     are what is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "catalog/ResItem.h"
#include "catalog/ThumbDisplayer.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "ui/LayerFields.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"
#include "ui/shell/LocalizationUI.h"
#include "ui/browse/BrowseLayers.h"
#include "ui/browse/BrowseScroll.h"

namespace {

using namespace kubrin;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kScene = R"({"name": "Home", "nodes": [{"name": "Main", "children": [
  {"name": "Canvas", "rect": {}, "components": [{"component": "Canvas"}, {"component": "CanvasScaler", "screenMatchMode": "Expand"}],
   "children": [
    {"name": "Home", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"component": "RecommendMain", "m_MainContainer": "Canvas/Home/Scroll View/Content",
                     "m_Scrollrect": "Canvas/Home/Scroll View"}],
     "children": [
      {"name": "Scroll View", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 220], "offsetMax": [0, -260]},
       "components": [{"component": "Image", "color": "#FFFFFF00"}, {"component": "RectMask2D"},
         {"component": "RefreshScrollRect", "content": "Canvas/Home/Scroll View/Content", "horizontal": false,
          "m_RefreshIcon": "Canvas/Home/Scroll View/RefreshIcon"}],
       "children": [
        {"name": "RefreshIcon", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, 60], "sizeDelta": [96, 96]}},
        {"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
         "components": [{"component": "VerticalLayoutGroup", "spacing": 16, "childControlHeight": false,
           "childForceExpandHeight": false, "childControlWidth": true, "childForceExpandWidth": true},
           {"component": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
         "children": [{"name": "Header", "rect": {"sizeDelta": [0, 200]}}]}]}]}]}]}]})";

std::vector<std::shared_ptr<ResModuleData>> Answer() {
    std::vector<std::shared_ptr<ResModuleData>> modules;
    for (int m = 0; m < 12; ++m) {
        auto module = std::make_shared<ResModuleData>();
        module->id = std::to_string(103980 + m);
        module->name = "Row " + std::to_string(m);
        for (int i = 0; i < 20; ++i) {
            auto item = std::make_shared<ResItem>();
            item->id = std::to_string(3001 + m * 20 + i) + ".bench";
            item->price = "300";
            item->unlockType = i % 3;
            item->isNew = i % 4 == 0;
            item->hasAnim = i % 2 == 0;
            module->childs.push_back(item);
        }
        modules.push_back(module);
    }
    return modules;
}

struct Home {
    fs::path root = fs::temp_directory_path() / ("kubrin-bench-browse-" + std::to_string(::getpid()));
    Engine engine;
    RecommendMain* home = nullptr;
    RefreshScrollRect* list = nullptr;
    Home() {
        Log::SetEnabled(false);
        Paths::Set(root / "data", root / "cache");
        Screen::SetSize(540, 960);
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        RegisterLocalizationScripts();
        RegisterCatalogScripts();
        RegisterBrowseScreens();
        UiSystem::Instance().Connect(engine);
        NodeTemplate::LoadSceneFromText(engine.GetScene(), "Home", kScene);
        Node* node = engine.GetScene().Find("/Main/Canvas/Home");
        home = node->GetComponent<RecommendMain>();
        list = engine.GetScene().Find("/Main/Canvas/Home/Scroll View")->GetComponent<RefreshScrollRect>();
        engine.Step(1.0f / 60.0f);
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_HomeBuild240(benchmark::State& state) {
    Home scene;
    const auto answer = Answer();
    for (auto _ : state) {
        scene.home->SetData(answer);
        scene.engine.Step(1.0f / 60.0f);   // the layout of the new rows
    }
    Screen::Reset();
}
BENCHMARK(BM_HomeBuild240)->Unit(benchmark::kMillisecond);

void BM_HomeFling240(benchmark::State& state) {
    Home scene;
    scene.home->SetData(Answer());
    scene.engine.Step(1.0f / 60.0f);
    std::vector<double> frames;
    for (auto _ : state) {
        scene.list->SetVerticalNormalizedPosition(1.0f);
        scene.list->SetVelocity({0, 6000});
        for (int i = 0; i < 60; ++i) {
            const auto start = SteadyClock::now();
            scene.engine.Step(1.0f / 60.0f);
            frames.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p95_ms"] = frames[size_t(double(frames.size() - 1) * 0.95)];
    state.counters["worst_ms"] = frames.back();
    Screen::Reset();
}
BENCHMARK(BM_HomeFling240)->Unit(benchmark::kMillisecond);

}  // namespace
