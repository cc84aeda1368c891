// The colouring replay on a generated ball of about 60,000 visible voxels:
// one frame of the ten-second rebuild (what the frame routine costs,
// handing the changes to the mesh included), the whole rebuild at once,
// starting a replay, and the frames from its last one on.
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

// StartPlayback alone; the previous replay's state is let go of outside the timing.
void BM_PlaybackStart(benchmark::State& state) {
    test::ReplayScene& scene = Scene();
    for (auto _ : state) {
        state.PauseTiming();
        scene.playback->ShowPlaybackEnd(scene.model, scene.gameTrackball);
        state.ResumeTiming();
        scene.Start();
    }
    state.counters["voxels"] = static_cast<double>(scene.voxels.size());
}
BENCHMARK(BM_PlaybackStart)->Unit(benchmark::kMillisecond);

// A whole replay played on, two seconds past its end: the worst frame from
// the one that completes the model on, while what the build held is let go of.
void BM_PlaybackEnd(benchmark::State& state) {
    test::ReplayScene& scene = Scene();
    double worst = 0.0;
    for (auto _ : state) {
        scene.Start();
        double ending = 0.0;
        for (int frame = 0; frame < 12 * 30; ++frame) {
            const bool building = scene.playback->IsBuilding();
            const auto t0 = std::chrono::steady_clock::now();
            scene.Step(1.0f / 30.0f);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (!building || !scene.playback->IsBuilding()) ending = std::max(ending, seconds);
        }
        state.SetIterationTime(ending);
        worst = std::max(worst, ending);
    }
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_PlaybackEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
