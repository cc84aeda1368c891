// The rewarded house video's live picture: a catalog model's colouring
// replayed on a stage of its own and drawn into the video card, filling and
// turning with the count-down, and gone with everything it made once the
// video closes; a model that cannot be had leaves the still preview.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppRun.h"
#include "app/HouseVideoStage.h"
#include "core/CoreComponents.h"
#include "core/VoxelPlayback.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

using namespace kubrin;
using kubrin::testing::AppRun;

namespace {

namespace fs = std::filesystem;

const fs::path kServed = fs::path(KUBRIN_SOURCE_DIR) / "content" / "served";
const std::string kFox = "2001.fox";

// Null for a missing node as well as for a node without a filter, so callers can pass a
// FindDescendant result straight in. The pointer it returns shares ownership: a test that wants to
// see the mesh freed must keep only a weak_ptr made from it.
std::shared_ptr<Mesh> MeshOf(const Node* node) {
    const MeshFilter* filter = node ? node->GetComponent<MeshFilter>() : nullptr;
    return filter ? filter->SharedMesh() : nullptr;
}

// Share of the model coloured so far.
float Coloured(const HouseVideoStage& stage) {
    // Both counts are cast before the division; as integers the share would stay 0 until the last
    // voxel.
    return float(stage.Playback()->CurrentVoxel()) / float(stage.VoxelCount());
}

// [SECTION] The stage alone

TEST(HouseVideoStageTest, TheReplayColoursTheWholeModelOverTheVideoAndTurnsWithIt) {
    Log::Capture log;
    RegisterCoreComponents();
    test::FrameHarness frames;
    auto stage = HouseVideoStage::Make(frames.GetScene(), kServed / "bundles" / (kFox + ".bundle"), kFox, 300, 200);
    ASSERT_NE(stage, nullptr);
    // With more than 100 voxels one voxel is under 1% of the model, so the bands checked below,
    // some only 0.02 wide, can be hit whatever the rounding.
    ASSERT_GT(stage->VoxelCount(), 100);
    const auto texture = std::dynamic_pointer_cast<RenderTexture>(stage->Picture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 300);
    EXPECT_EQ(texture->Height(), 200);

    // The stage's own camera draws into that texture, and only the stage's layer.
    const Node* cameraNode = stage->Root()->FindDescendant("Camera");
    const Camera* camera = cameraNode ? cameraNode->GetComponent<Camera>() : nullptr;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->TargetTexture(), texture);
    EXPECT_EQ(camera->CullingMask(), 1 << HouseVideoStage::LAYER);
    EXPECT_EQ(stage->Root()->FindDescendant("Model")->Layer(), HouseVideoStage::LAYER);
    EXPECT_EQ(stage->Root()->FindDescendant("Mesh")->Layer(), HouseVideoStage::LAYER);

    // Frames pass without the video moving on: the replay keeps to the video's
    // clock, not to the frames' (its own would colour the model in 10 s).
    stage->Step(0.0f);
    // 720 frames are 12 s at 60 a second, longer than the 10 s a replay on frame time would need,
    // so a voxel count still at 0 proves that only Step moves it.
    frames.Steps(12 * 60);
    EXPECT_EQ(stage->Playback()->CurrentVoxel(), 0);
    EXPECT_EQ(stage->Yaw(), 0.0f);

    struct Moment {
        float done;
        float colouredMin, colouredMax;
    };
    // The fill is complete at nine tenths of the video, so each share is done / 0.9: 0.1 gives
    // 0.111, 0.4 gives 0.444, 0.8 gives 0.889, and from 0.9 on it stays at 1.
    const Moment moments[] = {{0.1f, 0.10f, 0.12f}, {0.4f, 0.43f, 0.46f}, {0.8f, 0.87f, 0.9f}, {0.9f, 1.0f, 1.0f},
                              {1.0f, 1.0f, 1.0f}};
    const Node* target = stage->Root()->FindDescendant("Target");
    ASSERT_NE(target, nullptr);
    // Starting from 0 makes the first moment prove that a mesh exists at all; later ones are
    // compared with the moment before.
    int32_t triangles = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.done);
        // Taken as a copy before Step, since the same node is turned in place.
        const Quaternion before = target->LocalRotation();
        stage->Step(m.done);
        frames.Step();
        EXPECT_GE(Coloured(*stage), m.colouredMin);
        EXPECT_LE(Coloured(*stage), m.colouredMax);
        // The dot product of two unit quaternions is the cosine of half the angle between them,
        // and its sign means nothing, hence the abs. Below 0.9999 the target has turned by more
        // than about 1.6 degrees. A step of exactly whole turns would read as no turn, which
        // matters when choosing other moments.
        EXPECT_LT(std::abs(Quaternion::Dot(before, target->LocalRotation())), 0.9999f) << "the model turns";
        // The last moment is left out because the model is already whole at 0.9 and its mesh has
        // nothing more to gain.
        if (m.done < 1.0f) {
            EXPECT_GT(stage->Playback()->MeshTriangleCount(), triangles) << "the coloured mesh grows";
        }
        triangles = stage->Playback()->MeshTriangleCount();
    }
    // The yaw is compared as a running total in degrees, not wrapped at 360, and comes out the
    // same however unevenly the steps were spaced.
    EXPECT_NEAR(stage->Yaw(), HouseVideoStage::TURNS * 360.0f, 0.01f);
}

struct Unshowable {
    const char* what;
    // A function rather than a path, because each case gets its own temporary directory inside the
    // loop, and a case may have to write its file there first.
    std::function<fs::path(const kubrin::testing::TestDir&)> bundle;
    std::string id;
};

TEST(HouseVideoStageTest, AModelThatCannotBeShownGivesNoStageAndAWarning) {
    RegisterCoreComponents();
    const std::vector<Unshowable> cases = {
        {"no such file", [](const auto& dir) { return dir / "2001.fox.bundle"; }, kFox},
        {"not a bundle",
         [](const auto& dir) {
             kubrin::testing::WriteText(dir / "2001.fox.bundle", "not a bundle at all");
             return dir / "2001.fox.bundle";
         },
         kFox},
        {"another model's bundle", [](const auto&) { return kServed / "bundles" / "2002.owl.bundle"; }, kFox},
    };
    for (const Unshowable& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so a warning logged by an earlier one cannot satisfy the
        // checks of this one.
        Log::Capture log;
        kubrin::testing::TestDir dir;
        test::FrameHarness frames;
        const fs::path bundle = c.bundle(dir);
        EXPECT_EQ(HouseVideoStage::Make(frames.GetScene(), bundle, c.id, 300, 300), nullptr);
        EXPECT_TRUE(log.Contains("no live replay of " + c.id + " (" + bundle.string() + ")")) << log.Lines().size();
        EXPECT_TRUE(log.Contains("the video shows the still picture"));
        frames.Step();
        EXPECT_EQ(frames.GetScene().Find("/HouseVideoStage", true), nullptr) << "nothing of it is left";
    }
    // A preview whose model is in none of the folders.
    Log::Capture log;
    kubrin::testing::TestDir empty;
    test::FrameHarness frames;
    // Only the preview's path is passed, no model id: the id in the warning below has to come from
    // the picture's file name.
    EXPECT_EQ(HouseVideoStage::ForPreview(frames.GetScene(), kServed / "previews" / (kFox + ".png"),
                                          {empty.Path(), empty / "models"}, 300, 300),
              nullptr);
    EXPECT_TRUE(log.Contains("no bundle of " + kFox + " in " + empty.Path().string()));
}

// [SECTION] In the app's video

RawImage* VideoPicture(Scene& scene) {
    Node* picture = scene.Find("/HouseVideo(Clone)/column/stage/picture");
    return picture ? picture->GetComponent<RawImage>() : nullptr;
}

TEST(HouseVideoTest, TheVideoShowsTheLiveReplayFillingWithTheCountDownAndFreesItWhenItCloses) {
    // Both ways for a video to end must free the same things, so they share every check before and
    // after the closing.
    for (const bool closeEarly : {true, false}) {
        SCOPED_TRACE(closeEarly ? "closed early" : "watched to the end");
        AppRun app(HouseAdMode::House);
        app.StartVideo();
        // A fatal assertion inside a helper returns from that helper alone; without this line the
        // test would carry on with no video open.
        if (HasFatalFailure()) return;
        Scene& scene = app.frames.GetScene();
        HouseAdService& ads = app.host->Ads();

        // A Ref and not a plain pointer, because it is tested again after the node is destroyed,
        // when it must read as empty.
        Ref<Node> root = scene.Find("/HouseVideoStage");
        ASSERT_TRUE(root);
        RawImage* picture = VideoPicture(scene);
        ASSERT_NE(picture, nullptr);
        // Held weakly, or the test itself would keep the texture alive and the expiry check at the
        // end would fail.
        const std::weak_ptr<Texture> texture = picture->GetTexture();
        EXPECT_NE(std::dynamic_pointer_cast<RenderTexture>(texture.lock()), nullptr) << "the card shows the live picture";
        EXPECT_TRUE(picture->GetNode().ActiveInHierarchy());
        auto* playback = root->GetComponentInChildren<VoxelPlayback>(true);
        ASSERT_NE(playback, nullptr);
        EXPECT_FALSE(app.log.Contains("no live replay"));

        // The colouring keeps to the count-down: 6 s into the 15, two fifths
        // of the video and four ninths of the fill.
        app.frames.Steps(6 * 60);
        EXPECT_EQ(ads.VideoSecondsLeft(), 9);
        // 6 s of 15 is 0.4 of the video, and 0.4 / 0.9 is 0.444 of the fill. The bounds correspond
        // to about 5.4 s and 6.5 s, which leaves room for a few frames' difference in when the
        // count-down starts.
        const float coloured = float(playback->CurrentVoxel()) / float(playback->VoxelCount());
        EXPECT_GT(coloured, 0.40f);
        EXPECT_LT(coloured, 0.48f);

        const std::weak_ptr<Mesh> built = MeshOf(root->FindDescendant("Mesh"));
        const std::weak_ptr<Mesh> model = MeshOf(root->FindDescendant("Model"));
        // A weak_ptr made from a null mesh counts as expired from the start, so without these two
        // checks the final ones could pass with no mesh ever built.
        ASSERT_FALSE(built.expired());
        ASSERT_FALSE(model.expired());
        if (closeEarly) {
            ads.CloseVideo();
        } else {
            // This brings the video to 14 s; the fill ends at 13.5 s (0.9 of 15), so the model is
            // whole while the video still plays and its playback can still be read. The last 60
            // frames then reach the end.
            app.frames.Steps(8 * 60);
            EXPECT_EQ(playback->CurrentVoxel(), playback->VoxelCount()) << "whole before the end";
            app.frames.Steps(60);
        }
        ASSERT_FALSE(ads.IsVideoPlaying());
        // Frames for the removal to take effect. From here on the picture and playback pointers
        // must not be used, as their nodes are gone.
        app.frames.Steps(2);
        EXPECT_FALSE(root) << "the stage's nodes are gone";
        EXPECT_EQ(scene.Find("/HouseVideo(Clone)", true), nullptr);
        EXPECT_TRUE(texture.expired()) << "its texture is freed";
        EXPECT_TRUE(built.expired()) << "the replay's mesh is freed";
        EXPECT_TRUE(model.expired()) << "the model's mesh is freed";
    }
}

TEST(HouseVideoTest, AVideoWhoseModelCannotBeHadShowsThePreviewComingCloser) {
    AppRun app(HouseAdMode::House);
    HouseAdService& ads = app.host->Ads();
    kubrin::testing::TestDir empty;
    const fs::path preview = kServed / "previews" / (kFox + ".png");
    Scene& scene = app.frames.GetScene();
    ads.SetContentSource([&](int32_t, int32_t) {
        HouseAdContent content;
        content.picture = preview;
        // This function outlives the call that creates it, so it may refer to the test's own
        // variables but not to the local content.
        content.stage = [&](int width, int height) -> std::unique_ptr<HouseAdStage> {
            return HouseVideoStage::ForPreview(scene, preview, {empty.Path()}, width, height);
        };
        return content;
    });
    ads.Begin();
    // Milliseconds to frames at 60 a second. The division rounds down, so one frame is added: 1010
    // ms would give 60, which is just short, and 61 is enough.
    app.frames.Steps(int(HouseAdService::VIDEO_LOAD_MS * 60 / 1000) + 1);
    ASSERT_TRUE(ads.IsVideoReady());
    ads.Handle(4304, 1, 0, "");
    app.frames.Step();
    ASSERT_TRUE(ads.IsVideoPlaying());
    EXPECT_TRUE(app.log.Contains("no bundle of " + kFox));
    EXPECT_EQ(scene.Find("/HouseVideoStage", true), nullptr);

    RawImage* picture = VideoPicture(scene);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetNode().ActiveInHierarchy());
    // The cast tells the two pictures apart: the live one is a RenderTexture and would give null
    // here.
    const auto still = std::dynamic_pointer_cast<Texture2D>(picture->GetTexture());
    ASSERT_NE(still, nullptr) << "the preview picture";
    EXPECT_EQ(still->Width(), 256);
    app.frames.Steps(5 * 60);
    EXPECT_GT(picture->GetNode().LocalScale().x, 1.02f) << "it comes closer as the video plays";
}

}  // namespace
