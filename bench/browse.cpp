// The home screen at scale: 12 rows of 20 model tiles (240 tiles).
//
//   BM_HomeBuild240   building the rows and tiles from the catalog's answer under the
//                     pull-to-refresh list (target under 50 ms); no drawing.
//   BM_HomeFling240   the app itself on a 540 x 960 headless screen (data/Main.scene, as
//                     `kubrin --app --ads off` opens it): its content server answers a
//                     catalog of 12 rows of 20 models whose pictures are the 49 served
//                     previews, round-robin, downloaded by the thumbnail loader. Once the
//                     splash is gone and all 240 tiles show their pictures, each iteration
//                     swipes the list up with a scripted finger (down, six moves, up) and
//                     times every frame until the list rests. A frame is what the game's
//                     loop does for one: pump the window, step the engine (input, UI
//                     events, scripts, layout, drawing) and present.
//                     Counters, in ms: cpu_* the main thread's CPU time for a frame
//                     (CLOCK_THREAD_CPUTIME_ID; Mesa's llvmpipe rasterises on threads of
//                     its own), wall_* its wall time, each as p50, p95 and worst (target
//                     cpu_p95 under 4 ms); also the frames per fling and the UI's draw
//                     calls per frame. Without a rendering device it stops with an error.
//
//   ./kubrin build && build/bench/bench_browse
//   build/bench/bench_browse --benchmark_filter=Fling
//   KUBRIN_BENCH_SHOT=home.png build/bench/bench_browse --benchmark_filter=Fling   # the first timed frame as a PNG
//   perf record -g build/bench/bench_browse --benchmark_filter=Fling              # where a frame's time goes
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppScene.h"
#include "app/EmbeddedContent.h"
#include "catalog/ResItem.h"
#include "catalog/ThumbDisplayer.h"
#include "catalog/UIModelBase.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/io/ImageCodec.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "host/DesktopHost.h"
#include "net/AppUtils.h"
#include "net/TextureItem.h"
#include "player/GameDataUpdater.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"
#include "ui/browse/BrowseLayers.h"
#include "ui/browse/BrowseScroll.h"
#include "ui/shell/LocalizationUI.h"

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

// [SECTION] The fling, drawn

constexpr int kRows = 12, kTilesPerRow = 20;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// The served content with the home's rows replaced by kRows rows of
// kTilesPerRow new models, each showing a copy of one of the served previews
// (and carrying its bundle, which the catalog requires), taken in turn.
bool WriteBigCatalog(const fs::path& served, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    fs::copy(served, to, fs::copy_options::recursive, ec);
    if (ec) return error = "cannot copy " + served.string() + ": " + ec.message(), false;
    std::ifstream in(to / "catalog.json");
    nlohmann::json catalog = nlohmann::json::parse(in, nullptr, false);
    if (!catalog.is_object() || !catalog["models"].is_array() || catalog["models"].empty())
        return error = "no models in " + (served / "catalog.json").string(), false;
    const nlohmann::json shipped = catalog["models"];
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < kRows; ++r) {
        nlohmann::json contents = nlohmann::json::array();
        for (int t = 0; t < kTilesPerRow; ++t) {
            const int n = r * kTilesPerRow + t;
            const nlohmann::json& like = shipped[size_t(n) % shipped.size()];
            const std::string name = like["id"].get<std::string>().substr(like["id"].get<std::string>().find('.'));
            nlohmann::json model = like;
            model["id"] = std::to_string(3001 + n) + name;
            model["pkgname"] = "com.tessarine." + model["id"].get<std::string>();
            model["mapid"] = std::to_string(3001 + n);
            model["unLockType"] = t % 3;
            // A picture file of its own, as every catalog model has (one download per tile).
            model["preview"] = "previews/" + model["id"].get<std::string>() + ".png";
            fs::copy_file(to / like["preview"].get<std::string>(), to / model["preview"].get<std::string>(), ec);
            if (ec) return error = "cannot copy a preview: " + ec.message(), false;
            catalog["models"].push_back(model);
            contents.push_back(model["id"]);
        }
        const std::string id = std::to_string(105001 + r);
        catalog["modules"].push_back({{"moduleId", id}, {"moduleName", "Row " + std::to_string(r + 1)}, {"contents", contents}});
        rows.push_back(id);
    }
    bool home = false;
    for (nlohmann::json& module : catalog["modules"])
        if (module.value("moduleName", "") == "Recommend") module["childmodules"] = rows, home = true;
    if (!home) return error = "no \"Recommend\" module in " + (served / "catalog.json").string(), false;
    std::ofstream(to / "catalog.json", std::ios::trunc) << catalog.dump(1);
    return true;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(double(v.size() - 1) * p + 0.5)];
}

// The app as main() opens it with --app --ads off --headless, on folders of its own.
struct App {
    fs::path root = fs::temp_directory_path() / ("kubrin-bench-fling-" + std::to_string(::getpid()));
    std::string error;   // set when the app could not be brought up
    std::optional<EmbeddedContentServer> server;
    std::unique_ptr<Window> window;
    ManualClock realtime{0.0};
    std::optional<Engine> engine;
    std::optional<DesktopHost> host;
    RecommendMain* home = nullptr;
    RefreshScrollRect* list = nullptr;

    App() {
        Log::SetEnabled(false);
        Paths::Set(root / "data", root / "cache");
        if (!WriteBigCatalog(DefaultContentDir(), root / "served", error)) return;
        GameDataUpdater::CheckGameDataVersionUpdate();
        server.emplace(true, root / "served", Paths::PersistentDataPath());
        if (server->Port() == 0) {
            error = "the content server did not start";
            return;
        }
        WindowOptions options;
        options.headless = true;
        window = Window::Create(options, &error);
        if (!window) {
            error = "no rendering device: " + error;
            return;
        }
        EngineOptions engineOptions;
        engineOptions.realtime = realtime.Source();
        engine.emplace(engineOptions);
        engine->GetClock().SetTargetFrameRate(60);
        DesktopHostSettings settings;
        settings.ads = HouseAdMode::Off;
        settings.language = "en";
        settings.country = "US";
        settings.openCommand = std::vector<std::string>{};
        host.emplace(settings);
        host->AttachEngine(*engine);
        AppUtils::SetHost(&*host);
        RegisterAppComponents();
        Input::Connect(*window);
        RenderPipeline::Attach(*engine);
        engine->OnSampleInput().Add([] { Input::Sample(); });
        UiSystem::Instance().Connect(*engine);
        if (!AppScene::Open(*engine, &*host, error)) error = "the app scene: " + error;
    }
    ~App() {
        if (host) host->DetachEngine();
        AppUtils::SetHost(nullptr);
        host.reset();
        engine.reset();
        window.reset();
        server.reset();
        Screen::Reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // One frame of the game's loop (main's, for a headless run with a script).
    void Frame() {
        window->PumpEvents();
        realtime.Advance(kFrameSeconds);
        engine->Step(kFrameSeconds);
        window->Present();
    }

    std::vector<UIRecommendModel*> Tiles() const {
        return home ? home->GetNode().GetComponentsInChildren<UIRecommendModel>() : std::vector<UIRecommendModel*>{};
    }
    static bool Shows(const UIRecommendModel& tile) {
        const auto& item = tile.TextureItemShown();
        return item && !item->compressing() && tile.m_Preview && tile.m_Preview->GetTexture();
    }

    // Frames until home is the front layer, the splash has gone and every tile
    // shows its picture (downloads and decoding run in real time beside the frames).
    bool WaitForHome(double wallSeconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        size_t shown = 0, tiles = 0;
        while (std::chrono::steady_clock::now() < until) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            LayerManager* layers = LayerManager::sInstance;
            home = layers && layers->GetCurrentLayer() ? dynamic_cast<RecommendMain*>(layers->GetCurrentLayer()) : nullptr;
            if (!home || engine->GetScene().Find("/Splash") != nullptr) continue;
            list = home->m_Scrollrect.Get();
            const auto all = Tiles();
            tiles = all.size();
            shown = size_t(std::count_if(all.begin(), all.end(), [](const UIRecommendModel* t) { return Shows(*t); }));
            if (list && tiles == size_t(kRows * kTilesPerRow) && shown == tiles) {
                for (int i = 0; i < 60; ++i) Frame();   // the splash's last frame, the layer's entrance
                return true;
            }
        }
        error = "home did not show " + std::to_string(kRows * kTilesPerRow) + " pictured tiles within " +
                std::to_string(int(wallSeconds)) + " s (" + std::to_string(tiles) + " tiles, " +
                std::to_string(shown) + " pictured)";
        return false;
    }

    // A quick upward swipe in the middle of the screen, from the next frame on.
    void PlaySwipe() {
        const int f = Input::SampledFrames() + 1;
        std::string text = std::to_string(f) + " touch down 0 0.5 0.30\n";
        for (int i = 1; i <= 6; ++i) text += std::to_string(f + i) + " touch move 0 0.5 " + std::to_string(0.30 + 0.07 * i) + "\n";
        text += std::to_string(f + 7) + " touch up 0 0.5 0.72\n";
        InputScript script;
        std::string parseError;
        if (!InputScript::Parse(text, "swipe", script, parseError)) std::abort();   // our own text
        Input::PlayScript(std::move(script));
    }

    bool Shot(const char* path) const {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!window->ReadPixels(rgba, w, h)) return false;
        std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3), png;
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
            for (size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
        std::string why;
        if (!ImageCodec::EncodePNG(rgb.data(), w, h, 3, png, why)) return false;
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(png.data()),
                                                                       std::streamsize(png.size()));
        return true;
    }
};

void BM_HomeFling240(benchmark::State& state) {
    Log::Capture quiet;
    App app;
    if (app.error.empty()) app.WaitForHome(60.0);
    if (!app.error.empty()) {
        state.SkipWithError(app.error.c_str());
        return;
    }
    if (const char* shot = std::getenv("KUBRIN_BENCH_SHOT"); shot && !app.Shot(shot)) {
        state.SkipWithError((std::string("cannot write ") + shot).c_str());
        return;
    }
    std::vector<double> cpu, wall;
    double drawCalls = 0;
    int flings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.list->SetVerticalNormalizedPosition(1.0f);   // back to the top, untimed
        for (int i = 0; i < 3; ++i) app.Frame();
        app.PlaySwipe();
        state.ResumeTiming();
        const int first = Input::SampledFrames() + 1;
        for (int frame = 0; frame < 600; ++frame) {
            const double cpu0 = ThreadCpuMs();
            const auto wall0 = std::chrono::steady_clock::now();
            app.Frame();
            cpu.push_back(ThreadCpuMs() - cpu0);
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count());
            drawCalls += UiSystem::Instance().DrawCallsLastFrame();
            const bool scripted = Input::SampledFrames() < first + 7;
            if (!scripted && !app.list->IsDragging() && app.list->Velocity() == Vector2{}) break;
        }
        ++flings;
    }
    if (app.list->VerticalNormalizedPosition() > 0.9f) {
        state.SkipWithError("the swipe did not scroll the list");
        return;
    }
    state.counters["cpu_p50_ms"] = Percentile(cpu, 0.50);
    state.counters["cpu_p95_ms"] = Percentile(cpu, 0.95);
    state.counters["cpu_worst_ms"] = Percentile(cpu, 1.0);
    state.counters["wall_p50_ms"] = Percentile(wall, 0.50);
    state.counters["wall_p95_ms"] = Percentile(wall, 0.95);
    state.counters["wall_worst_ms"] = Percentile(wall, 1.0);
    state.counters["frames_per_fling"] = double(cpu.size()) / std::max(1, flings);
    state.counters["draw_calls"] = drawCalls / double(std::max<size_t>(1, cpu.size()));
}
BENCHMARK(BM_HomeFling240)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
