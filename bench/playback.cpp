// The colouring replay on a generated ball of about 60,000 visible voxels:
// one frame of the ten-second rebuild (what the frame routine costs,
// handing the changes to the mesh included), and the whole rebuild at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "../tests/core/ReplayScene.h"

using namespace kubrin;

namespace {

test::ReplayScene& Scene() {
    static test::ReplayScene* scene = [] {
        static const test::CubeMesh ball = test::CubeMesh::Ball(76, 30);
        return new test::ReplayScene(ball);
    }();
    return *scene;
}

// Each iteration is one frame at 30 frames per second; a finished replay
// starts again outside the timing.
void BM_PlaybackFrame(benchmark::State& state) {
    test::ReplayScene& scene = Scene();
    scene.Start();
    double worst = 0.0;
    int64_t frames = 0, over2ms = 0;   // frames past the 2 ms budget (the arrays' growth)
    for (auto _ : state) {
        if (!scene.playback->IsBuilding()) scene.Start();
        const auto t0 = std::chrono::steady_clock::now();
        scene.Step(1.0f / 30.0f);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        if (seconds > 0.002) ++over2ms;
        ++frames;
    }
    state.counters["voxels"] = static_cast<double>(scene.voxels.size());
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["over_2ms"] = static_cast<double>(over2ms);
}
BENCHMARK(BM_PlaybackFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1500);

void BM_PlaybackRebuildAtOnce(benchmark::State& state) {
    test::ReplayScene& scene = Scene();
    int32_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Start();
        state.ResumeTiming();
        scene.playback->AdvanceTo(scene.playback->VoxelCount());
        triangles = scene.playback->MeshTriangleCount();
    }
    state.counters["voxels"] = static_cast<double>(scene.voxels.size());
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_PlaybackRebuildAtOnce)->Unit(benchmark::kMillisecond);

}  // namespace
