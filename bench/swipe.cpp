// Frame CPU time while painting with a swipe, through the real frame loop:
// the recorded input script data/Dev/swipe.json (a long press, then a
// zigzag across the model for two seconds) played on a ball of about 30,000
// visible voxels, zoomed past the number threshold, on a 1080 x 1920 screen,
// in happy hour so that every voxel the finger passes is painted.
// Each iteration replays the whole script on an unpainted model; the
// counters give the 50th and 95th percentile and the longest frame (target:
// 95th percentile under 8 ms) and the voxels painted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../tests/core/CubeMesh.h"
#include "../tests/core/VoxelScene.h"
#include "core/VoxelGame.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"

using namespace kubrin;

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_SwipeFrames(benchmark::State& state) {
    Log::Capture quiet;
    std::string pattern = (std::filesystem::temp_directory_path() / "kubrin-bench-swipe-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path dir = pattern;
    Paths::Set(dir, dir / "cache");
    InputScript script;
    std::string error;
    if (!InputScript::Load(std::filesystem::path(KUBRIN_SOURCE_DATA_DIR) / "Dev" / "swipe.json", script, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        std::optional<test::VoxelScene<VoxelGame>> s;
        s.emplace();
        Screen::SetSize(1080, 1920);
        s->camera->GetNode().SetLocalPosition({0, 0, -100});
        s->camera->SetFarClipPlane(1000);
        static const test::CubeMesh ball = test::CubeMesh::Ball(54, 24);
        Node* model = s->AddModel(ball, "9003");
        VoxelGame& game = *s->game;

        std::vector<double> frames;
        int64_t painted = 0;
        for (auto _ : state) {
            state.PauseTiming();
            game.ResetGame(model, s->target, nullptr);
            s->trackball->SetScale(2.5f);   // numbers showing: a press then paints
            s->trackball->SaveTransformValues();
            game.OnHappyHourButton();       // every voxel under the finger paints: the heaviest case
            RaycastHit warm;   // the BVH, built once per model
            model->GetComponent<MeshCollider>()->Raycast(s->camera->ScreenPointToRay({540, 960, 0}), warm);
            Input::Reset();
            InputScript copy = script;
            Input::PlayScript(std::move(copy));
            state.ResumeTiming();
            for (int f = 0; f <= script.LastFrame() + 2; ++f) {
                const double t0 = ThreadCpuMs();
                s->frames.Step();
                frames.push_back(ThreadCpuMs() - t0);

            }
            painted += static_cast<int64_t>(game.mVoxels.size()) - game.mTotalRestCount;
        }
        std::sort(frames.begin(), frames.end());
        auto at = [&](double q) { return frames.empty() ? 0.0 : frames[static_cast<size_t>(q * double(frames.size() - 1))]; };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        state.counters["max_ms"] = frames.empty() ? 0.0 : frames.back();
        state.counters["painted"] = static_cast<double>(painted) / static_cast<double>(state.iterations());
        state.counters["voxels"] = static_cast<double>(game.mVoxels.size());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SwipeFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
