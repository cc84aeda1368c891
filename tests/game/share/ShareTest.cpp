// The share panel: the recording sizes, the crop and the watermark's place,
// the order of a capture (nothing in the first half second, nothing during
// the flash), the hashtag, and the clean-up after a recording.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeadlessWindow.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiComponents.h"
#include "game/share/RecorderHelper.h"
#include "game/share/ShareComponents.h"
#include "game/share/ScreenshotSwitch.h"
#include "game/share/ShareSubLayer.h"
#include "game/share/Watermark.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "ui/ResourceManager.h"
#include "ui/SceneScripts.h"
#include "ui/shell/LocalizationUI.h"

namespace kubrin {
namespace {

namespace fs = std::filesystem;

// [SECTION] Sizes and layout

TEST(ShareVideoSize, ShortSideAtMost720AndEven) {
    struct Case {
        int w, h, ew, eh;
    };
    const Case cases[] = {
        {1080, 2340, 720, 1560}, {1440, 3120, 720, 1560}, {2340, 1080, 1560, 720}, {720, 1280, 720, 1280},
        {540, 960, 540, 960},    {1081, 2001, 720, 1332},  // 2001 * 720 / 1081 = 1332.7: down, then even
        {2001, 1081, 1332, 720}, {1000, 1000, 720, 720},
    };
    for (const Case& c : cases) {
        const Vector2Int s = ShareSubLayer::VideoSize(c.w, c.h);
        EXPECT_EQ(s.x, c.ew) << c.w << " x " << c.h;
        EXPECT_EQ(s.y, c.eh) << c.w << " x " << c.h;
    }
}

// Where the watermark lands in the output, in output pixels, from the shader vector.
struct MarkBox {
    float left, right, bottom, top;
};
MarkBox MarkIn(const WatermarkLayout& l) {
    const Vector4 v = l.watermarkOffsetAndScale;
    const float left = -v.x * float(l.outputWidth), bottom = -v.y * float(l.outputHeight);
    return {left, left + float(l.outputWidth) / v.z, bottom, bottom + float(l.outputHeight) / v.w};
}

TEST(WatermarkLayoutTest, SquareCropIsCentredOnTheFrame) {
    WatermarkLayout l;
    ASSERT_TRUE(WatermarkLayout::Compute(Rect(100, 50, 600, 800), {0, 0}, {0, 0}, 1080, 1920, true, true, l));
    EXPECT_EQ(l.outputWidth, 600);
    EXPECT_EQ(l.outputHeight, 600);
    // The crop is y 150..750: the frame's centre (400) +- 300.
    EXPECT_FLOAT_EQ(l.imageScaleAndOffset.x, 600.0f / 1080);
    EXPECT_FLOAT_EQ(l.imageScaleAndOffset.y, 600.0f / 1920);
    EXPECT_FLOAT_EQ(l.imageScaleAndOffset.z, 100.0f / 1080);
    EXPECT_FLOAT_EQ(l.imageScaleAndOffset.w, 150.0f / 1920);
    EXPECT_EQ(l.watermarkOffsetAndScale, Vector4(0, 0, 0, 0)) << "transparent: crop only";

    ASSERT_TRUE(WatermarkLayout::Compute(Rect(100, 50, 600, 800), {0, 0}, {0, 0}, 1080, 1920, false, true, l));
    EXPECT_EQ(l.outputHeight, 800) << "not square: the whole frame";
    EXPECT_FALSE(WatermarkLayout::Compute(Rect(0, 0, 0, 100), {}, {}, 1080, 1920, true, false, l));
    EXPECT_FALSE(WatermarkLayout::Compute(Rect(0, 0, 100, 100), {}, {}, 0, 0, true, false, l));
}

TEST(WatermarkLayoutTest, TheMarkKeepsItsDistanceFromTheNearerEdges) {
    struct Case {
        const char* what;
        Rect frame;
        Vector2 min, max;
        MarkBox expected;   // in the square output
    };
    const Case cases[] = {
        // A landscape frame 800 x 600 cropped to x 100..700: 10 px from the right and 20 from the bottom stay so.
        {"right, bottom", Rect(0, 0, 800, 600), {690, 20}, {790, 60}, {490, 590, 20, 60}},
        // Near the left and top of a portrait frame cropped to y 100..700.
        {"left, top", Rect(0, 0, 600, 800), {30, 740}, {130, 780}, {30, 130, 540, 580}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatermarkLayout l;
        ASSERT_TRUE(WatermarkLayout::Compute(c.frame, c.min, c.max, 1080, 1920, true, false, l));
        ASSERT_EQ(l.outputWidth, 600);
        const MarkBox b = MarkIn(l);
        EXPECT_NEAR(b.left, c.expected.left, 1e-3);
        EXPECT_NEAR(b.right, c.expected.right, 1e-3);
        EXPECT_NEAR(b.bottom, c.expected.bottom, 1e-3);
        EXPECT_NEAR(b.top, c.expected.top, 1e-3);
    }
}

// [SECTION] Old recordings

TEST(RecorderHelperTest, RemovesOlderRecordingsButNeverTheNewOne) {
    kubrin::testing::TestDir dir;
    const auto now = fs::file_time_type::clock::now();
    struct File {
        const char* name;
        int minutesAgo;
        bool kept;
    };
    const File files[] = {
        {"recording_new.mp4", 30, true},   // the new video itself, however old its stamp
        {"recording_old.mp4", 6, false},
        {"recording_recent.mp4", 4, true},
        {"holiday.mp4", 60, true},         // not ours
    };
    for (const File& f : files) {
        kubrin::testing::WriteText(dir / f.name, "x");
        fs::last_write_time(dir / f.name, now - std::chrono::minutes(f.minutesAgo));
    }
    fs::create_directories(dir / "recording_folder");
    fs::last_write_time(dir / "recording_folder", now - std::chrono::minutes(60));

    // A recording that failed (no file) clears nothing away.
    {
        Log::Capture quiet;
        RecorderHelper::OnRecordingComplete((dir / "recording_missing.mp4").string());
        RecorderHelper::OnRecordingComplete("");
    }
    EXPECT_TRUE(fs::exists(dir / "recording_old.mp4"));

    RecorderHelper::DeleteOldRecordingVideos(dir / "recording_new.mp4", RecorderHelper::DELETE_FILES_OLDER_THAN_MINUTES);
    for (const File& f : files) EXPECT_EQ(fs::exists(dir / f.name), f.kept) << f.name;
    EXPECT_TRUE(fs::exists(dir / "recording_folder"));
}


// [SECTION] A capture from tap to host

// A camera "PlaybackCamera" under the game scene node, drawing one flat
// colour, and the panel from its template (its frame left out: the capture
// is then the whole camera picture).
class ShareFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sDevice.Open(96, 128); }
    static void TearDownTestSuite() { sDevice.Close(); }
    void SetUp() override {
        if (!sDevice) GTEST_SKIP() << sDevice.SkipReason();
        Paths::Set(dir / "data", dir / "cache", Paths::ResourcePath());
        AppUtils::SetHost(&host);
        RegisterUiComponents();
        RegisterSceneScripts();
        RegisterLocalizationScripts();
        RegisterShareComponents();
        RenderSettings::Reset();
        RenderPipeline::Attach(engine);
        Scene& scene = engine.GetScene();
        game = scene.CreateNode("VoxelGameScene");
        Node* camNode = scene.CreateNode("PlaybackCamera");
        camNode->SetParent(game, false);
        Camera* camera = camNode->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(Color(0.2f, 0.4f, 0.6f, 1));
        Node* node = ResourceManager::LoadTemplate(ShareSubLayer::TEMPLATE, true)->Instantiate(scene);
        node->SetActive(false);
        share = node->GetComponent<ShareSubLayer>();
        ASSERT_NE(share, nullptr);
        share->m_WatermarkFrame = nullptr;
        // As the game screen does it: the panel shows first, then learns its scene.
        node->SetActive(true);
        share->SetGameScreen(game, false, 1001);
    }
    void TearDown() override {
        AppUtils::SetHost(nullptr);
        RecorderHelper::Shutdown();
    }
    void Seconds(float s) {
        for (int i = 0, n = int(s * 60 + 0.5f); i < n; ++i) engine.Step(1.0f / 60);
    }
    void Tap(const char* button) { share->OnClick(share->GetNode().FindDescendant(button)); }
    size_t Count(const char* call) const { return host.Named(call).size(); }

    static inline test::SuiteDevice sDevice;
    kubrin::testing::TestDir dir;
    RecordingHost host;
    Engine engine;
    Node* game = nullptr;
    ShareSubLayer* share = nullptr;
};

TEST_F(ShareFlow, TapsCountOnlyAfterHalfASecondAndNotDuringTheFlash) {
    Seconds(0.3f);
    Tap("share_download");
    Seconds(0.1f);
    EXPECT_EQ(Count("SaveImageToGallery"), 0u) << "the panel's first half second";

    Seconds(0.3f);
    Tap("share_instagram");
    Seconds(0.1f);
    ASSERT_TRUE(share->mFlashEffect && share->mFlashEffect->ActiveSelf()) << "the flash shows the capture";
    Tap("share_download");   // during the flash
    Tap("share_facebook");
    Seconds(1.0f);
    EXPECT_FALSE(share->mFlashEffect->ActiveSelf());
    EXPECT_EQ(Count("SaveImageToGallery"), 0u);
    const auto shares = host.Named("ShareImage");
    ASSERT_EQ(shares.size(), 1u);
    const std::string raw = (dir / "data" / "share[raw].jpg").string();
    EXPECT_EQ(shares[0].args, (std::vector<std::string>{raw, "96", "128", "false", "com.instagram.android"}));
    // Bottom-up RGB, no header: the camera's flat colour in every pixel.
    const std::string bytes = kubrin::testing::ReadText(raw);
    ASSERT_EQ(bytes.size(), 96u * 128u * 3u);
    EXPECT_NEAR(uint8_t(bytes[0]), 51, 2);
    EXPECT_NEAR(uint8_t(bytes[1]), 102, 2);
    EXPECT_NEAR(uint8_t(bytes[2]), 153, 2);
    EXPECT_EQ(share->GetNode().GetComponentsInChildren<Watermark>().size(), 0u);
    EXPECT_FALSE(game->FindChild("PlaybackCamera")->GetComponent<Watermark>()->IsActiveAndEnabled())
        << "the watermark step is off again after the capture";

    // After the flash: a gallery save, with its statistic; the chooser gets its title.
    Tap("share_download");
    Seconds(1.0f);
    const auto saves = host.Named("SaveImageToGallery");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].args, (std::vector<std::string>{raw, "96", "128", "false", "Save Screenshot", "", ""}));
    Tap("share_other");
    Seconds(1.0f);
    ASSERT_EQ(Count("ShareImage"), 2u);
    EXPECT_EQ(host.Named("ShareImage")[1].args.back(), "Share via");
    const auto stats = host.Named("Upload101Statistics");
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats.back().args, (std::vector<std::string>{"voxel_save_other", "", "2", "1001", "true"}));
}

TEST_F(ShareFlow, TheHashtagLinkCopiesTheTextWithItsToast) {
    share->OnHrefClick("elsewhere");
    EXPECT_EQ(Count("CopyToClipboard"), 0u);
    share->OnHrefClick("hash_tag");
    const auto copies = host.Named("CopyToClipboard");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].args[0], std::string("#Kubrin ") + ShareSubLayer::ShareTips + " " + ShareSubLayer::DownloadLink + " ");
    EXPECT_EQ(copies[0].args[1], "Hashtag copied to clipboard.");
}

TEST_F(ShareFlow, ARawFileThatCannotBeWrittenIsNotHandedOn) {
    // The raw picture's path is a folder: the write fails, and the host is not
    // asked to save or share the previous capture's file in its place.
    fs::create_directories(dir / "data" / "share[raw].jpg" / "blocked");
    Seconds(0.6f);
    {
        Log::Capture quiet;
        Tap("share_download");
        Seconds(1.0f);
    }
    EXPECT_EQ(Count("SaveImageToGallery"), 0u);
    EXPECT_FALSE(share->mIsCapturing) << "the panel takes the next tap";
}

TEST_F(ShareFlow, RecordingSlowsTheGameAndStoppingRestoresIt) {
    Clock& clock = engine.GetClock();
    clock.SetTargetFrameRate(60);
    ScreenRecorder::SetVideosFolder(dir / "Videos");
    Seconds(0.6f);
    share->StartRecordingVideo();
    EXPECT_TRUE(RecorderHelper::IsRecording());
    EXPECT_EQ(clock.TargetFrameRate(), 15);
    EXPECT_FLOAT_EQ(clock.TimeScale(), 0.25f);
    Tap("share_download");   // one thing at a time
    Seconds(0.5f);
    share->StopRecordingVideo();
    EXPECT_FALSE(RecorderHelper::IsRecording());
    EXPECT_EQ(clock.TargetFrameRate(), 60);
    EXPECT_FLOAT_EQ(clock.TimeScale(), 1.0f);
    EXPECT_EQ(Count("SaveImageToGallery"), 0u);

    // The panel destroyed while it records: the recording ends and the game's pace comes back.
    Seconds(0.6f);
    share->StartRecordingVideo();
    Seconds(0.5f);
    ASSERT_FLOAT_EQ(clock.TimeScale(), 0.25f);
    DestroyImmediate(&share->GetNode());
    EXPECT_FALSE(RecorderHelper::IsRecording());
    EXPECT_FLOAT_EQ(clock.TimeScale(), 1.0f);
    EXPECT_EQ(clock.TargetFrameRate(), 60);
    ScreenRecorder::SetVideosFolder({});
    ASSERT_EQ(std::distance(fs::directory_iterator(dir / "Videos"), fs::directory_iterator()), 2);
}

TEST_F(ShareFlow, TheWhiteSwitchFillsOnceThenRemovesItself) {
    int fills = 0;
    ScreenshotSwitch* s = ScreenshotSwitch::Show(game);
    ASSERT_NE(s, nullptr);
    s->onAlphaFill = [&] { ++fills; };
    const Ref<Node> node(&s->GetNode());
    Seconds(0.1f);
    EXPECT_EQ(fills, 0) << "still fading in";
    Seconds(0.1f);
    EXPECT_EQ(fills, 1);
    Seconds(0.5f);
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(node) << "gone at the end of its fade";
}

}  // namespace
}  // namespace kubrin
