// The rewarded house video's live replay, on the main thread: making its
// stage when the video shows (the bundle read, the model decomposed, the
// replay's room worked out), and one frame of the video (the replay's voxels
// due by then handed to the mesh, the turn, the engine's frame). The GPU's
// share (the stage camera's pass into its texture) is not in these numbers.
// The largest served model: the castle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/core/TrackballHarness.h"
#include "app/HouseVideoStage.h"
#include "core/CoreComponents.h"
#include "engine/runtime/Log.h"

using namespace kubrin;

namespace {

const std::string kId = "2029.castle";
const std::filesystem::path kBundle =
    std::filesystem::path(KUBRIN_SOURCE_DIR) / "content" / "served" / "bundles" / (kId + ".bundle");
constexpr int kVideoFrames = 15 * 60;

void BM_HouseVideoStageMake(benchmark::State& state) {
    Log::Capture quiet;
    RegisterCoreComponents();
    test::FrameHarness frames;
    int32_t voxels = 0;
    for (auto _ : state) {
        auto stage = HouseVideoStage::Make(frames.GetScene(), kBundle, kId, 410, 410);
        if (!stage) {
            state.SkipWithError("the castle's bundle gives no stage");
            return;
        }
        voxels = stage->VoxelCount();
        state.PauseTiming();
        stage.reset();
        frames.Step();   // its nodes go at the end of the frame
        state.ResumeTiming();
    }
    state.counters["voxels"] = double(voxels);
}
BENCHMARK(BM_HouseVideoStageMake)->Unit(benchmark::kMillisecond);

// Each iteration is one frame at 60 per second of the 15-second video; a
// finished video starts again outside the timing.
void BM_HouseVideoFrame(benchmark::State& state) {
    Log::Capture quiet;
    RegisterCoreComponents();
    test::FrameHarness frames;
    std::unique_ptr<HouseVideoStage> stage;
    int frame = kVideoFrames;
    double worst = 0.0;
    for (auto _ : state) {
        if (frame == kVideoFrames) {
            stage.reset();
            frames.Step();
            stage = HouseVideoStage::Make(frames.GetScene(), kBundle, kId, 410, 410);
            if (!stage) {
                state.SkipWithError("the castle's bundle gives no stage");
                return;
            }
            frame = 0;
        }
        const auto t0 = std::chrono::steady_clock::now();
        stage->Step(float(++frame) / float(kVideoFrames));
        frames.Step();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_HouseVideoFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3 * kVideoFrames);

// The same frames with no stage: the engine's frame alone, to take away.
void BM_HouseVideoFrameWithoutStage(benchmark::State& state) {
    Log::Capture quiet;
    test::FrameHarness frames;
    for (auto _ : state) frames.Step();
}
BENCHMARK(BM_HouseVideoFrameWithoutStage)->Unit(benchmark::kMicrosecond);

}  // namespace
