// Sharing a finished model on a 720 x 1280 headless screen showing the
// turning demo island: the capture of a share picture (the watermark step's
// extra draw, the read-back into an RGB texture, and handing the raw bytes to
// the writer thread), and recording the screen at 30 frames per second (the
// main thread's read-back and hand-over per frame, and whether it ever had to
// wait for the encoder).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/engine/HeadlessWindow.h"
#include "app/DemoScene.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/video/ScreenRecorder.h"
#include "game/share/AsyncFileSaver.h"
#include "game/share/Watermark.h"

using namespace kubrin;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 720, kHeight = 1280;

struct Stage {
    std::unique_ptr<Window> window;
    Engine engine;
    fs::path dir;

    Stage() {
        Log::Capture quiet;
        std::string error;
        window = test::CreateHeadlessWindow(kWidth, kHeight, error);
        if (!window) return;
        RenderPipeline::Attach(engine);
        demo::CreateDemoScene(engine);
        dir = fs::temp_directory_path() / ("kubrin-bench-share-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        engine.StepFrames(10, 1.0f / 60);
    }
    ~Stage() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Stage& TheStage() {
    static Stage* stage = new Stage();
    return *stage;
}

void BM_ShareCaptureAndRawWrite(benchmark::State& state) {
    Stage& s = TheStage();
    Camera* camera = Camera::Main();
    if (!s.window || camera == nullptr) {
        state.SkipWithError("no headless rendering device");
        return;
    }
    Watermark* watermark = camera->GetNode().AddComponent<Watermark>();
    watermark->CreateMaterial(nullptr, nullptr, false);
    // A 660 px frame a little above the middle, the mark in its lower right corner.
    watermark->SetRects(Rect(30, 420, 660, 660), Vector2(500, 440), Vector2(670, 490));
    double frameSeconds = 0, plainSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // A frame without the capture, for the comparison.
        watermark->SetEnabled(false);
        auto t0 = std::chrono::steady_clock::now();
        s.engine.Step(1.0f / 60);
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        watermark->SetEnabled(true);
        std::shared_ptr<RenderTexture> shot;
        watermark->Screenshot(kWidth, kHeight, true, 1, [&](std::shared_ptr<RenderTexture> rt) { shot = rt; });
        t0 = std::chrono::steady_clock::now();
        s.engine.Step(1.0f / 60);
        auto picture = std::make_shared<Texture2D>(shot->Width(), shot->Height(), TextureFormat::RGB24, false);
        RenderTexture::SetActive(shot);
        picture->ReadPixels(Rect(0, 0, float(shot->Width()), float(shot->Height())), 0, 0);
        RenderTexture::SetActive(nullptr);
        RenderTexture::ReleaseTemporary(shot);
        AsyncFileSaver saver(s.dir / "share[raw].jpg", picture->GetRawTextureData());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        frameSeconds += seconds;
        ++frames;
        state.PauseTiming();
        while (saver.keepWaiting()) std::this_thread::yield();
        state.ResumeTiming();
    }
    DestroyImmediate(watermark);
    state.counters["side_px"] = 660;
    state.counters["frame_with_capture_ms"] = frameSeconds / double(frames) * 1e3;
    state.counters["frame_without_ms"] = plainSeconds / double(frames) * 1e3;
    state.counters["capture_extra_ms"] = (frameSeconds - plainSeconds) / double(frames) * 1e3;
}
BENCHMARK(BM_ShareCaptureAndRawWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// 300 rendered frames of 1/30 s at time scale 1: one video frame each, 10 s of video.
void BM_Recording720x1280At30(benchmark::State& state) {
    Stage& s = TheStage();
    Camera* camera = Camera::Main();
    if (!s.window || camera == nullptr) {
        state.SkipWithError("no headless rendering device");
        return;
    }
    ScreenRecorder::SetVideosFolder(s.dir / "Videos");
    constexpr int kFrames = 300;
    ScreenRecorder::Cost cost;
    int64_t stored = 0;
    double plain = 0, recorded = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.engine.StepFrames(kFrames, 1.0f / 30);
        plain += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        ScreenRecorder recorder;
        RecorderConfiguration c;
        c.width = kWidth;
        c.height = kHeight;
        c.frameRate = 30;
        {
            Log::Capture quiet;
            if (!recorder.Start(*camera, c, nullptr)) {
                state.SkipWithError("the recorder did not start");
                return;
            }
        }
        t0 = std::chrono::steady_clock::now();
        s.engine.StepFrames(kFrames, 1.0f / 30);
        recorded += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(recorded);
        {
            Log::Capture quiet;
            recorder.Stop();
        }
        cost = recorder.MainThreadCost();
        stored = recorder.FramesStored();
        s.engine.Step(1.0f / 30);   // the image step goes at the end of a frame
    }
    state.counters["video_frames"] = double(stored);
    state.counters["dropped"] = double(kFrames - stored);
    state.counters["capture_ms_per_frame"] = cost.captureSeconds / double(cost.captures) * 1e3;
    state.counters["waits_for_encoder"] = double(cost.waits);
    state.counters["wait_ms_total"] = cost.waitSeconds * 1e3;
    state.counters["frame_plain_ms"] = plain / kFrames * 1e3;
    state.counters["frame_recording_ms"] = recorded / kFrames * 1e3;
    // Rendering is faster than 30 fps here: each frame's spare time is what the encoder had.
    state.counters["realtime_fps_reached"] = kFrames / recorded;
}
BENCHMARK(BM_Recording720x1280At30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
