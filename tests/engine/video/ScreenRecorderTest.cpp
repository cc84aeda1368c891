/*
 * Records a camera's picture to disk through ScreenRecorder, then reads the file back with
 * ProbeMp4 to check its size, frame count, duration and orientation. The Recording fixture gives
 * each test a fresh engine, target camera and temporary videos folder, while one device serves the
 * whole suite. Tests start a recorder, step rendered frames, and must call Stop before probing,
 * because the path reaches the handler only then. Expected counts follow from rendered time
 * multiplied by frameTimeScale, sampled at the video frame rate.
 */
#include "engine/video/ScreenRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/HeadlessWindow.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/Mp4Probe.h"

namespace kubrin {
namespace {

namespace fs = std::filesystem;

// A 64 x 96 camera target: dark red background, a bright green quad over the
// top half, so a picture stored upside down shows in the luma of its rows.
class Recording : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sDevice.Open(64, 96); }
    static void TearDownTestSuite() { sDevice.Close(); }
    void SetUp() override {
        if (!sDevice) GTEST_SKIP() << sDevice.SkipReason();
        // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable string. dir is
        // assigned only after it succeeds.
        std::string pattern = (fs::temp_directory_path() / "kubrin-rec-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ScreenRecorder::SetVideosFolder(dir / "Videos");
        RenderSettings::Reset();
        RenderPipeline::Attach(engine);
        target = std::make_shared<RenderTexture>(64, 96, 24);
        camera = test::AddTargetCamera(engine.GetScene(), target, 1, Color(0.3f, 0, 0, 1));
        test::AddFlatQuad(engine.GetScene(), {-2, 0}, {2, 2}, Color(0, 1, 0, 1));
    }
    void TearDown() override {
        // The folder is a static setting that outlives the test, so it is cleared before the
        // directory behind it goes.
        ScreenRecorder::SetVideosFolder({});
        std::error_code ec;
        // GoogleTest runs TearDown even after a skipped SetUp, when dir is still empty. The error
        // code keeps a failed removal from throwing.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // The game's recording mode: 15 rendered frames a second at a quarter of the speed.
    void Frames(int count) { engine.StepFrames(count, 1.0f / 15.0f); }

    // With Frames, each rendered frame is worth 1/15 x 0.25 = 1/60 s of video, so at 30 fps every
    // second one fills a video frame.
    static RecorderConfiguration Config() {
        RecorderConfiguration c;
        c.width = 64;
        c.height = 96;
        c.frameRate = 30;
        c.frameTimeScale = 0.25f;
        return c;
    }

    static inline test::SuiteDevice sDevice;
    fs::path dir;
    Engine engine;
    // Not owned here: it belongs to its scene node and dangles once a test destroys that node.
    Camera* camera = nullptr;
    std::shared_ptr<RenderTexture> target;
};

TEST_F(Recording, StoresAnUprightH264Mp4OfTheScaledVideoTime) {
    ScreenRecorder recorder;
    std::optional<std::string> reported;
    ASSERT_TRUE(recorder.Start(*camera, Config(), [&](const std::string& path) { reported = path; }));
    EXPECT_TRUE(recorder.IsRecording());
    // The first of 120 rendered frames is video time 0, each later one adds
    // 1/15 s x 0.25: 119/60 s, so frames 0..59 at 30 fps.
    Frames(120);
    EXPECT_FALSE(reported.has_value()) << "the handler runs only when the recording stops";
    recorder.Stop();
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(fs::path(*reported), recorder.OutputPath());
    EXPECT_EQ(recorder.OutputPath().parent_path(), dir / "Videos");
    // rfind limited to position 0 is a prefix test.
    EXPECT_EQ(recorder.OutputPath().filename().string().rfind("recording_", 0), 0u);

    const test::Mp4Facts mp4 = test::ProbeMp4(*reported);
    ASSERT_EQ(mp4.error, "");
    EXPECT_EQ(mp4.codec, "h264");
    EXPECT_NE(mp4.container.find("mp4"), std::string::npos);
    EXPECT_EQ(mp4.width, 64);
    EXPECT_EQ(mp4.height, 96);
    EXPECT_EQ(mp4.packets, 60);
    EXPECT_EQ(mp4.decodedFrames, 60);
    // 60 frames at 30 fps last 2 s; the tolerance is slightly more than one frame (0.033 s).
    EXPECT_NEAR(mp4.durationSeconds, 2.0, 0.04);
    EXPECT_NEAR(mp4.frameRate, 30.0, 0.5);
    EXPECT_GT(mp4.topLuma, mp4.bottomLuma + 40) << "the green half belongs at the top";
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(camera->GetNode().GetComponents<ImageEffect>().size(), 1u) << "removed at the end of the frame";
    Frames(1);
    EXPECT_TRUE(camera->GetNode().GetComponents<ImageEffect>().empty());
}

TEST_F(Recording, APauseLeavesItsStretchOutAndFastFramesRepeat) {
    ScreenRecorder recorder;
    std::string path;
    ASSERT_TRUE(recorder.Start(*camera, Config(), [&](const std::string& p) { path = p; }, /*paused=*/true));
    Frames(20);   // started paused: nothing yet
    recorder.Resume();
    Frames(40);   // 40 x 1/60 s of video: frames 0..19
    recorder.Pause();
    EXPECT_TRUE(recorder.IsPaused());
    Frames(40);
    recorder.Resume();
    Frames(41);   // the first frame after a pause adds no time: 40 x 1/60 s more, frames 20..39
    // A rendered frame longer than a video frame stores its picture for each slot it spans.
    engine.StepFrames(1, 0.4f);   // 0.1 s of video: frames 40..42
    recorder.Stop();
    const test::Mp4Facts mp4 = test::ProbeMp4(path);
    ASSERT_EQ(mp4.error, "");
    // 20 + 20 + 3. Had the first frame after the pause added its 1/60 s, the video time would end
    // at 86/60 s instead of 85/60 s and a 44th frame would be stored.
    EXPECT_EQ(mp4.packets, 43);
    EXPECT_EQ(recorder.FramesStored(), 43);
}

// Each case breaks one precondition and keeps the rest valid, so a refusal can be traced to it.
TEST_F(Recording, RefusedStartsReportNothing) {
    struct Case {
        const char* what;
        RecorderConfiguration config;
        bool folder;
    };
    RecorderConfiguration zero = Config();
    zero.width = 0;
    RecorderConfiguration noRate = Config();
    noRate.frameRate = 0;
    RecorderConfiguration noScale = Config();
    noScale.frameTimeScale = 0.0f;
    const Case cases[] = {
        {"no videos folder", Config(), false},
        {"a zero width", zero, true},
        {"no frame rate", noRate, true},
        {"no time scale", noScale, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRecorder::SetVideosFolder(c.folder ? dir / "Videos" : fs::path());
        ScreenRecorder recorder;
        bool called = false;
        Log::Capture quiet;
        EXPECT_FALSE(recorder.Start(*camera, c.config, [&](const std::string&) { called = true; }));
        EXPECT_FALSE(recorder.IsRecording());
        // Stopping a recorder that never started must not call the handler either.
        recorder.Stop();
        EXPECT_FALSE(called);
        EXPECT_TRUE(camera->GetNode().GetComponents<ImageEffect>().empty());
    }
    std::error_code ec;
    // is_empty throws on a missing path, so exists has to be tested first. The folder may have
    // been created, but no file may be left in it.
    EXPECT_TRUE(!fs::exists(dir / "Videos", ec) || fs::is_empty(dir / "Videos"));
}

TEST_F(Recording, OddSizesRoundDownAndARecordingWithoutFramesIsAFailure) {
    ScreenRecorder recorder;
    // Optional, to tell a handler that was never called from one called with an empty path.
    std::optional<std::string> path;
    RecorderConfiguration odd = Config();
    odd.width = 63;
    odd.height = 95;
    ASSERT_TRUE(recorder.Start(*camera, odd, [&](const std::string& p) { path = p; }));
    Frames(10);
    recorder.Stop();
    ASSERT_TRUE(path.has_value());
    const test::Mp4Facts mp4 = test::ProbeMp4(*path);
    EXPECT_EQ(mp4.width, 62);
    EXPECT_EQ(mp4.height, 94);

    // Stopped before any frame was rendered: no video, and the handler hears so.
    path.reset();
    Log::Capture quiet;
    // The same recorder starts again before any frame has run since its last Stop.
    ASSERT_TRUE(recorder.Start(*camera, Config(), [&](const std::string& p) { path = p; }));
    // Taken before Stop, since the handler will report an empty path and could not name the file
    // to look for.
    const fs::path file = recorder.OutputPath();
    recorder.Stop();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, "");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Recording, TheCameraGoingAwayKeepsTheFramesSoFar) {
    ScreenRecorder recorder;
    std::string path;
    ASSERT_TRUE(recorder.Start(*camera, Config(), [&](const std::string& p) { path = p; }));
    Frames(8);   // frames 0..3 (8 x 1/60 s; one every 2 rendered frames)
    DestroyImmediate(&camera->GetNode());
    // Without a camera these add nothing; counted, they would bring the video time to 11/60 s and
    // the total to 6 frames.
    Frames(4);
    EXPECT_TRUE(recorder.IsRecording());
    recorder.Stop();
    EXPECT_EQ(test::ProbeMp4(path).packets, 4);
}

// Needs no device, so it runs even where the fixture's tests skip.
TEST(RecordingNames, CarryTheLocalStartTime) {
    setenv("TZ", "UTC", 1);
    // Makes the C library reread TZ, so local time is UTC and the expected name does not depend on
    // the machine's zone.
    tzset();
    EXPECT_EQ(ScreenRecorder::FileNameFor(1'799'075'105), "recording_20270104_150505.mp4");
}

}  // namespace
}  // namespace kubrin
