// The game screen opening a model from its bundle, to the first frame a
// touch can paint on: the "VoxelGame" layer pushed with the model's message
// on the app's main scene (bundle opened, model template instantiated, the
// colouring core reset, the saved progress restored), then one frame drawn
// (headless EGL when there is a GL device; without one the frame is stepped
// undrawn and the benchmark says so). Target: under 300 ms.
//   BM_GameScreen_Open/ball     a generated ball of about 60,000 visible voxels in 24 colours
//   BM_GameScreen_Open/teapot   the shared teapot fixture, packed as the shipped models are
//                               (skipped with a message when ../shared is absent)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/engine/HeadlessWindow.h"
#include "Packer.h"
#include "core/CoreComponents.h"
#include "core/VoxelGame.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "catalog/ResItem.h"
#include "game/VoxelGameMain.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/Message.h"
#include "ui/SceneScripts.h"
#include "ui/UIAnimation.h"
#include "ui/shell/GameMain.h"
#include "ui/shell/LocalizationUI.h"

using namespace kubrin;

namespace {

namespace fs = std::filesystem;

// A ball of radius 76 in 24 colour bands: about 60,000 voxels on its surface.
pack::VoxelSource Ball() {
    constexpr int r = 76;
    pack::VoxelSource source;
    source.frames.emplace_back();
    for (int z = -r; z <= r; ++z)
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                if (x * x + y * y + z * z > r * r) continue;
                const int band = ((z + r) / 7 + (x > 0 ? 1 : 0)) % 24;
                const float hue = static_cast<float>(band) / 24.0f;
                auto channel = [&](float shift) {
                    const float v = 0.5f + 0.45f * std::cos(6.2831853f * (hue + shift));
                    return static_cast<uint8_t>(v * 255.0f);
                };
                source.frames[0].voxels.push_back(
                    {x + r, y + r, z + r, pack::MakeRgb(channel(0.0f), channel(0.33f), channel(0.67f))});
            }
    return source;
}

struct App {
    App() {
        std::string pattern = (fs::temp_directory_path() / "kubrin-bench-game-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::temp_directory_path() / "kubrin-bench-game";
        Paths::Set(dir, dir / "cache");
        Screen::SetSize(540, 960);
        std::string error;
        window = test::CreateHeadlessWindow(540, 960, error);
        if (!window) std::fprintf(stderr, "bench_game_screen: no headless GL (%s); frames are not drawn\n", error.c_str());
        engine = std::make_unique<Engine>(EngineOptions{.realtime = real.Source()});
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLocalizationScripts();
        RegisterCoreComponents();
        RegisterLayerComponents();
        RegisterGameMain();
        RegisterGameScreen();
        if (window) RenderPipeline::Attach(*engine);
        UiSystem::Instance().Connect(*engine);
        NodeTemplate::LoadScene(engine->GetScene(), "Main");
        Steps(3);
    }
    void Step() {
        real.Advance(1.0 / 60.0);
        engine->Step(1.0f / 60.0f);
        if (window) window->Present();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // The bundle under the downloaded models of the data folder; "" and `error` when it cannot be made.
    std::string Pack(const std::string& id, const pack::VoxelSource* source, const fs::path& file, std::string& error) {
        pack::PackOptions options;
        options.outDir = dir / "models";
        options.id = id;
        options.reduceColours = true;
        const pack::PackSummary summary =
            source ? pack::Packer(options).Pack(*source, id) : pack::Packer(options).PackFile(file);
        if (!summary.ok) error = summary.error;
        else std::fprintf(stderr, "bench_game_screen: %s\n", summary.Line().c_str());
        return summary.ok ? id : std::string();
    }

    fs::path dir;
    ManualClock real;
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
};

App& TheApp() {
    static App* app = new App();
    return *app;
}

void BM_GameScreen_Open(benchmark::State& state, bool generated) {
    Log::Capture quiet;
    App& app = TheApp();
    std::string error;
    static std::string ballId, teapotId;
    std::string& id = generated ? ballId : teapotId;
    if (id.empty()) {
        if (generated) {
            const pack::VoxelSource ball = Ball();
            id = app.Pack("9001.ball", &ball, {}, error);
        } else {
            const char* shared = std::getenv("KUBRIN_SHARED_DIR");
            const fs::path source = fs::path(shared && *shared ? shared : KUBRIN_SHARED_DIR) / "fixtures/vox/teapot.vox";
            std::error_code ec;
            if (!fs::exists(source, ec)) return state.SkipWithError(("teapot fixture not found: " + source.string()).c_str());
            id = app.Pack("9002.teapot", nullptr, source, error);
        }
        if (id.empty()) return state.SkipWithError(error.c_str());
    }
    LayerManager* manager = LayerManager::sInstance;
    if (manager == nullptr) return state.SkipWithError("the main scene has no layer manager");
    int voxels = 0;
    for (auto _ : state) {
        const Message msg{VoxelGameMain::GAME_MODEL_ID, ThumbBean::TYPE_SOURCE_NET, VoxelGameMain::MODE_CONTINUE, id};
        auto* layer = dynamic_cast<VoxelGameMain*>(manager->PushLayer(VoxelGameMain::LAYER_NAME, false, &msg));
        app.Step();   // the first frame: drawn, and ready for a touch
        state.PauseTiming();
        if (layer == nullptr || layer->Game() == nullptr) return state.SkipWithError("the game screen did not open");
        voxels = static_cast<int>(layer->Game()->mVoxels.size());
        manager->PopLayer(false);
        app.Steps(3);
        state.ResumeTiming();
    }
    state.counters["voxels"] = voxels;
}

BENCHMARK_CAPTURE(BM_GameScreen_Open, ball, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_GameScreen_Open, teapot, false)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
