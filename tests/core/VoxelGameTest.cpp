/*
 * Drives a VoxelGame inside a small test scene and checks what ends up in its fields, in the
 * fill-order file on disk and in the stored ModelRecord. A test opens a wall or block of cubes as
 * model 42, paints by simulated taps or by calling the fill directly, then compares the three.
 * Values that must survive are read back through a fresh reader or a fresh record manager, which
 * tells saved data from data merely held in memory. Frames advance when a test steps them, so
 * motion, hints and sounds are checked at known moments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "core/GameSound.h"
#include "core/HintEffect.h"
#include "core/ModelInfo.h"
#include "core/VoxelGame.h"
#include "engine/platform/Screen.h"
#include "engine/render/Mesh.h"
#include "engine/runtime/Log.h"
#include "engine/ui/Text.h"
#include "game/records/RecordTestUtil.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecord.h"
#include "game/records/ModelRecordManager.h"
#include "player/SwitchSettings.h"
#include "VoxelScene.h"

using namespace kubrin;
using test::CubeMesh;
using test::FrameHarness;
using test::Wall;

namespace {

// A model node named after its numeric id, as the game screen names them.
constexpr const char* kModelId = "42";

// The authored values a model's ModelInfo gets.
using Authoring = std::function<void(ModelInfo&)>;

// The scene sits in an optional so that it is built after the record files' fixture is set up and
// destroyed before that fixture is torn down. The raw pointers below belong to the scene and are
// valid only in between.
class VoxelGameTest : public kubrin::testing::RecordFilesTest {
protected:
    using Scene = test::VoxelScene<VoxelGame>;

    void SetUp() override {
        RecordFilesTest::SetUp();
        s.emplace();
        game = s->game;
        // The hint marker: a node beside the model with a child at the voxel.
        Node* hint = s->frames.GetScene().CreateNode("_HintEffect", s->target);
        hintEffect = hint->AddComponent<HintEffect>();
        hintEffect->m_Child = s->frames.GetScene().CreateNode("child", hint);
        hint->SetActive(false);
        game->m_HintEffect = hintEffect;
    }
    void TearDown() override {
        s.reset();
        RecordFilesTest::TearDown();
    }

    std::shared_ptr<ModelRecord> OpenRecord() { return ModelRecordManager::GetInstance().GetRecord(42); }

    // Opens `cubes` as model 42 with its record, as the game screen does.
    Node* Open(const CubeMesh& cubes, const Authoring& author = nullptr) {
        Node* model = s->AddModel(cubes, kModelId);
        // The ModelInfo must be on the node before ResetGame, which applies the authored pose,
        // scale and pre-filled voxels. Without a callback none is added, and the game's default
        // pose applies.
        if (author) author(*model->AddComponent<ModelInfo>());
        // The record has to be in place before ResetGame, since restoring the voxels writes the
        // total and the filled count into it.
        game->Record = OpenRecord();
        game->ResetGame(model, s->target, nullptr);
        return model;
    }

    std::vector<int32_t> FileItems() {
        // The second argument must match the one in WriteItems. A new reader is made for each
        // call, so the result comes from disk and not from the recorder the game uses.
        IntegerFileRecorder reader(VoxelDir(), 2);
        reader.SetFileName(kModelId);
        return reader.Read();
    }
    void WriteItems(const std::vector<int32_t>& items) {
        IntegerFileRecorder writer(VoxelDir(), 2);
        writer.SetFileName(kModelId);
        ASSERT_TRUE(writer.Append(items));
    }

    // Paints voxels within one touch, as a swipe would.
    void PaintInOneTouch(const std::vector<int32_t>& indices) {
        game->OnTrackballTouchStart();
        // One pair of arrays serves the whole touch: FillVoxel receives it for each index, and the
        // UV2 array goes back to the game once, before the touch ends. The touch end then appends
        // the painted voxels to the file.
        MeshTriangles triangles;
        MeshUVs uv2;
        // This calls the fill directly and not through a tap, so neither the zoom threshold nor
        // the current palette stands in the way: a voxel of another palette is painted too.
        for (int32_t i : indices) game->FillVoxel(&game->mVoxels[static_cast<size_t>(i)], true, triangles, uv2);
        game->GiveBackUV2(uv2);
        game->OnTrackballTouchEnd();
    }

    std::vector<int32_t> Filled() const {
        std::vector<int32_t> out;
        for (const Voxel& v : game->mVoxels)
            if (v.Filled) out.push_back(v.Index);
        return out;
    }

    // Zooms past the number threshold so taps paint.
    void ZoomIn() {
        s->trackball->SetScale(2.0f);
        s->frames.Step();
    }
    // Runs until the springs rest. The limit of 600 frames, ten seconds at 60 frames a second,
    // ends the loop if they never do, and two extra frames let the game react to the resting
    // trackball.
    void Settle() {
        for (int i = 0; i < 600 && s->trackball->InMotion(); ++i) s->frames.Step();
        s->frames.Steps(2);
    }

    std::optional<Scene> s;
    VoxelGame* game = nullptr;
    HintEffect* hintEffect = nullptr;
};

// [SECTION] Restoring and recording

TEST_F(VoxelGameTest, RestoresTheFileSkippingRepeatsAndOutOfRangeThenThePreFilledVoxels) {
    // Of the five items only 5 and 2 count: the second 5 is a repeat, and 300 and 65535 lie beyond
    // the ten voxels. The pre-filled list then adds only 7, because 2 is already filled and -1 and
    // 10 are outside 0 to 9. That leaves 10 - 3 = 7 unpainted.
    WriteItems({5, 5, 300, 2, 65535});
    Open(Wall(5, 2, 2), [](ModelInfo& info) { info.m_PreFilledVoxelIndexes = {7, 2, -1, 10}; });   // 10 voxels

    EXPECT_EQ(Filled(), (std::vector<int32_t>{2, 5, 7}));
    EXPECT_EQ(game->mVoxelFillSequence, (std::vector<uint16_t>{5, 2, 7}));
    EXPECT_EQ(game->mTotalRestCount, 7);
    // The file is read, never rewritten by a restore.
    EXPECT_EQ(FileItems(), (std::vector<int32_t>{5, 5, 300, 2, 65535}));

    // The record learnt the totals and was written at once.
    ModelRecordManager::Destroy();
    // With the manager destroyed, this record has to be loaded again, so the checks below see
    // stored values and not the object the game still holds.
    const auto stored = OpenRecord();
    EXPECT_EQ(stored->voxelTotal, 10);
    EXPECT_EQ(stored->voxelFilled, 3);
    EXPECT_EQ(stored->Position(), 12);
}

TEST_F(VoxelGameTest, TouchEndAppendsThePaintedVoxelsInPaintingOrder) {
    Open(Wall(4, 4, 1));   // one colour: every voxel paints
    game->OnTrackballTouchStart();
    EXPECT_TRUE(FileItems().empty());

    PaintInOneTouch({7, 3, 12});
    EXPECT_EQ(FileItems(), (std::vector<int32_t>{7, 3, 12}));
    EXPECT_EQ(game->Record->voxelFilled, 3);
    EXPECT_TRUE(game->Record->dirty) << "painting marks the record; the screen saves it";
    EXPECT_TRUE(game->mFilledVoxelsOnTouch.empty());

    // Painting a filled voxel again adds nothing.
    PaintInOneTouch({3, 0});
    EXPECT_EQ(FileItems(), (std::vector<int32_t>{7, 3, 12, 0}));
    EXPECT_EQ(game->Record->voxelFilled, static_cast<int32_t>(game->mVoxelFillSequence.size()));
    EXPECT_EQ(game->mVoxelFillSequence, (std::vector<uint16_t>{7, 3, 12, 0}));
}

TEST_F(VoxelGameTest, ATapThroughTheTrackballIsRecordedWhenTheFingerLifts) {
    Open(Wall(24, 3, 1));
    ZoomIn();
    const Voxel& v = game->mVoxels[4];
    s->Tap(s->ScreenPointOf(v));
    EXPECT_TRUE(v.Filled);
    EXPECT_EQ(FileItems(), (std::vector<int32_t>{4}));
}

TEST_F(VoxelGameTest, ReopeningRestoresWhatWasPainted) {
    Open(Wall(4, 2, 2));
    PaintInOneTouch({0, 2, 4});
    game->Record->Save();
    s->target->GetChild(0)->SetName("old");
    Open(Wall(4, 2, 2));
    EXPECT_EQ(Filled(), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(game->mVoxelFillSequence, (std::vector<uint16_t>{0, 2, 4}));
}

// [SECTION] First palette

TEST_F(VoxelGameTest, AFreshModelStartsWithPaletteOne) {
    Open(Wall(4, 2, 3));
    EXPECT_EQ(game->mCurPalette, 1);
}

TEST_F(VoxelGameTest, AReopenedModelStartsWithTheFirstUnfinishedPalette) {
    // Wall(3, 2, 3): column x has palette x + 1; voxel index = y * 3 + x.
    WriteItems({0, 3});   // all of palette 1
    Open(Wall(3, 2, 3));
    // Indexes 0 and 3 are the two voxels of column 0, the whole of palette 1, so the choice moves
    // past the default palette.
    EXPECT_EQ(game->mPaletteRestCount[1], 0);
    EXPECT_EQ(game->mCurPalette, 2);
}

// [SECTION] Pose

TEST_F(VoxelGameTest, TheAuthoredPoseAndScale) {
    Open(Wall(24, 2, 1));
    const float maxScale = s->trackball->MaxScale();
    const float baseScale = game->mVoxelBaseScale;
    EXPECT_FLOAT_EQ(game->mInitPitch, -15.0f);
    EXPECT_FLOAT_EQ(game->mInitYaw, -45.0f);

    s->target->GetChild(0)->SetName("old");
    Node* model = Open(Wall(24, 2, 1), [](ModelInfo& info) {
        info.m_Scale = 2.0f;
        info.m_Pitch = 10.0f;
        info.m_Yaw = 30.0f;
        info.m_PosX = 0.5f;
        info.m_PosY = -0.25f;
    });
    // Doubling the model's scale halves the largest zoom, so the product of the two stays the
    // same: a model authored larger cannot be brought any closer on screen.
    EXPECT_FLOAT_EQ(s->trackball->MaxScale(), maxScale / 2.0f);
    EXPECT_FLOAT_EQ(game->mVoxelBaseScale, baseScale * 2.0f);
    EXPECT_FLOAT_EQ(model->LocalScale().x, baseScale * 2.0f);
    EXPECT_FLOAT_EQ(s->trackball->Pitch(), 10.0f);
    EXPECT_FLOAT_EQ(s->trackball->Yaw(), 30.0f);
    EXPECT_FLOAT_EQ(s->target->LocalPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(s->target->LocalPosition().y, -0.25f);

    // A window resized and back: refitted, the authored scale holds, and the pose stays.
    const int width = Screen::Width(), height = Screen::Height();
    Screen::SetSize(1280, 720);
    s->frames.Step();
    EXPECT_GT(game->mVoxelBaseScale, baseScale * 2.0f) << "a wide window has room for more of the wide wall";
    // Going back to the first size shows that a refit starts afresh: if the authored factor were
    // multiplied in again each time, the scale would not return to baseScale * 2.
    Screen::SetSize(width, height);
    s->frames.Step();
    EXPECT_FLOAT_EQ(s->trackball->MaxScale(), maxScale / 2.0f);
    EXPECT_FLOAT_EQ(game->mVoxelBaseScale, baseScale * 2.0f);
    EXPECT_FLOAT_EQ(model->LocalScale().x, baseScale * 2.0f);
    EXPECT_FLOAT_EQ(s->trackball->Pitch(), 10.0f);
    EXPECT_FLOAT_EQ(s->trackball->Yaw(), 30.0f);
}

TEST_F(VoxelGameTest, PoseCheckTellsWhetherTheModelIsInItsInitialPose) {
    Open(Wall(24, 2, 1));
    std::vector<bool> poses;
    game->OnTrackballPoseChanged = [&](bool isInitPose) { poses.push_back(isInitPose); };
    s->frames.Step();
    ASSERT_FALSE(poses.empty()) << "raised in frames in which the springs rest";
    EXPECT_TRUE(poses.back());

    // A drag turns the model: not the initial pose at touch end.
    const Vector2 a(270, 300), b(350, 330), c(420, 360);
    // Two moves are needed. The first, 80 along x and 30 along y, only gets past the slop and sets
    // a new anchor; the turn comes from the second, b to c.
    FrameHarness::Down(1, a);
    s->frames.Step();
    FrameHarness::Move(1, b);   // past the slop: re-anchors
    s->frames.Step();
    FrameHarness::Move(1, c);   // turns
    s->frames.Step();
    FrameHarness::Up(1, c);
    s->frames.Steps(2);
    EXPECT_FALSE(poses.back());
    Settle();
    EXPECT_FALSE(poses.back());

    game->OnCenterButtonClicked();
    EXPECT_TRUE(s->trackball->InMotion());
    Settle();
    EXPECT_TRUE(poses.back());
    EXPECT_FLOAT_EQ(s->trackball->Yaw(), -45.0f);
}

// [SECTION] Clear and fill all

TEST_F(VoxelGameTest, FillAllCompletesAndRecordsEveryVoxel) {
    Open(Wall(3, 2, 2));
    int completed = 0;
    game->OnVoxelGameCompleted = [&] { ++completed; };
    game->OnFillAllClicked();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(game->mTotalRestCount, 0);
    EXPECT_EQ(FileItems(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    ModelRecordManager::Destroy();
    const auto stored = OpenRecord();
    EXPECT_TRUE(stored->IsCompleted());
    EXPECT_EQ(stored->voxelFilled, 6);
}

TEST_F(VoxelGameTest, ClearingACompletedModelStartsOverFromItsPreFilledVoxels) {
    Open(Wall(3, 2, 3), [](ModelInfo& info) { info.m_PreFilledVoxelIndexes = {0, 3}; });   // all of palette 1
    game->OnFillAllClicked();
    game->Record->SetFlag(ModelRecord::FLAG_CHARGED, true);
    game->Record->Save();

    game->OnClearClicked();
    EXPECT_FALSE(std::filesystem::exists(VoxelDir() / kModelId));
    EXPECT_FALSE(game->Record->IsCompleted());
    EXPECT_FALSE(game->Record->IsCharged());
    EXPECT_EQ(Filled(), (std::vector<int32_t>{0, 3}));
    // The two pre-filled voxels finish palette 1 again, so the palette has to be chosen after they
    // are restored. Chosen before that, it would be 1 with nothing left to paint.
    EXPECT_EQ(game->mCurPalette, 2);
    EXPECT_EQ(game->Record->voxelFilled, 2);

    ModelRecordManager::Destroy();
    const auto stored = OpenRecord();
    EXPECT_EQ(stored->flags, 0);
    EXPECT_EQ(stored->voxelFilled, 2);
}

// [SECTION] Happy hour

TEST_F(VoxelGameTest, HappyHourPaintsAnyVoxelAndItsCountDownPaintsNone) {
    Node* textNode = s->frames.GetScene().CreateNode("rest");
    game->m_PaletteRestCountText = textNode->AddComponent<Text>();
    Open(Wall(24, 1, 3));   // 8 voxels of each palette
    ZoomIn();
    ASSERT_EQ(game->mCurPalette, 1);

    // The count-down before it: nothing paints, not even fill-all.
    game->IsHappyTimePrepare = true;
    // The palettes repeat along the row, so column 2 has palette 3. With palette 1 current, a tap
    // can paint this voxel only during happy hour.
    const Voxel& palette3 = game->mVoxels[2];
    s->Tap(s->ScreenPointOf(palette3));
    game->OnFillAllClicked();
    EXPECT_TRUE(Filled().empty());

    game->IsHappyTimePrepare = false;
    game->OnHappyHourButton();
    EXPECT_TRUE(game->IsHappyHour());
    EXPECT_EQ(game->mCurPalette, 0);
    EXPECT_EQ(game->Record->voxelFilled, 0);
    // The text counts seconds passed and voxels left, 8 x 3 = 24 at the start. After one painted
    // voxel and 61 more frames, just over a second at 60 frames a second, it reads 1s and 23.
    EXPECT_EQ(textNode->GetComponent<Text>()->GetText(), "Happy Hour: 0s / Rest: 24");
    EXPECT_FALSE(game->CanHint());

    s->Tap(s->ScreenPointOf(palette3));
    EXPECT_TRUE(palette3.Filled) << "any palette paints during happy hour";
    EXPECT_EQ(game->mCurPalette, 0) << "touch end does not switch palettes during happy hour";
    s->frames.Steps(61);
    EXPECT_EQ(textNode->GetComponent<Text>()->GetText(), "Happy Hour: 1s / Rest: 23");

    game->OnHappyHourButton();
    EXPECT_FALSE(game->IsHappyHour());
    EXPECT_EQ(game->mCurPalette, 1);
}

TEST_F(VoxelGameTest, CompletionEndsHappyHour) {
    Open(Wall(2, 1, 2));
    game->OnHappyHourButton();
    int completed = 0;
    // The check sits inside the callback because happy hour must already be over when completion
    // is announced, not just afterwards.
    game->OnVoxelGameCompleted = [&] {
        ++completed;
        EXPECT_FALSE(game->IsHappyHour());
    };
    PaintInOneTouch({0, 1});
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(game->mCurPalette, 1);
}

// [SECTION] Hints

TEST_F(VoxelGameTest, CanHintNeedsAnUnfilledVoxelAndNoHintShown) {
    Open(Wall(2, 1, 2));
    EXPECT_TRUE(game->CanHint());
    game->HintWithCurrentPalette();
    EXPECT_FALSE(game->CanHint()) << "a hint is shown";
    EXPECT_TRUE(hintEffect->IsShown());

    // Voxel 1 has palette 2 and is not the hinted one, yet painting it takes the marker away.
    // Voxel 0 of palette 1 is still open, so another hint is possible.
    PaintInOneTouch({1});   // any fill ends the hint
    EXPECT_FALSE(hintEffect->IsShown());
    EXPECT_TRUE(game->CanHint());

    PaintInOneTouch({0});   // palette 1 finished; the next one is current
    EXPECT_EQ(game->mCurPalette, 1) << "nothing left to switch to";
    EXPECT_FALSE(game->CanHint());
}

TEST_F(VoxelGameTest, AVoxelSeenFromTheFrontPresetIsHintedFromThere) {
    Open(Wall(24, 5, 1));
    Settle();
    Voxel* voxel = &game->mVoxels[29];
    // A voxel whose face shows all 16 samples is approached to half the largest scale only; a
    // poorly visible one is brought closer.
    const float half = s->trackball->MaxScale() * 0.5f;
    ASSERT_TRUE(game->GetVoxelHint(voxel, true, true));
    const HintResult& r = game->mHintResult;
    EXPECT_FLOAT_EQ(r.pitch, 0.0f);
    EXPECT_FLOAT_EQ(r.yaw, 0.0f);
    EXPECT_EQ(r.maxVisibleRayInFace, 16);
    EXPECT_EQ(r.collisionTestCount, 16) << "only the front preset sees its face well enough to cast";
    EXPECT_EQ(r.hintNormal, Vector3(0, 0, 1));
    EXPECT_TRUE(hintEffect->IsShown());
    EXPECT_EQ(hintEffect->m_Child->LocalPosition(), voxel->Origin);

    EXPECT_TRUE(s->trackball->InMotion());
    Settle();
    EXPECT_NEAR(s->trackball->Pitch(), 0.0f, 1e-3f);
    EXPECT_NEAR(std::fmod(s->trackball->Yaw() + 360.0f, 360.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(s->trackball->Scale(), half, 1e-3f);
    // The flight ends with the voxel in the middle of the view.
    const Vector3 p = s->ScreenPointOf(*voxel);
    EXPECT_NEAR(p.x, 270.0f, 1.0f);
    EXPECT_NEAR(p.y, 480.0f, 1.0f);
}

TEST_F(VoxelGameTest, TheFlightCentresTheVoxelAlsoWhenZoomedAndMoved) {
    Open(Wall(24, 5, 1));
    // Leaves the trackball moved, turned and zoomed, so the flight has to find the voxel's place
    // from there and not from the opening pose. Settling first keeps the two motions apart.
    s->trackball->MotionTo(Vector3(0.7f, -0.4f, 0), 20.0f, 70.0f, 3.0f, 0.0f, 80.0f);
    Settle();
    Voxel* voxel = &game->mVoxels[13];
    ASSERT_TRUE(game->GetVoxelHint(voxel, true, false));
    Settle();
    const Vector3 p = s->ScreenPointOf(*voxel);
    EXPECT_NEAR(p.x, 270.0f, 1.0f);
    EXPECT_NEAR(p.y, 480.0f, 1.0f);
}

TEST_F(VoxelGameTest, AVoxelVisibleFromNowhereFailsButStillShowsTheMarker) {
    // A solid 5 x 5 x 5 block whose centre cell is hollow: the six cells
    // around the hole have one face each, into the closed cavity.
    CubeMesh cubes(1);
    cubes.AddSolid(
        3, [](int x, int y, int z) { return std::abs(x) <= 2 && std::abs(y) <= 2 && std::abs(z) <= 2 && (x || y || z); },
        [](int, int, int) { return 0; });
    Open(cubes);
    Settle();
    Voxel* inner = nullptr;
    // Cells have their centres at half units, so this looks for cell (1, 0, 0), the neighbour of
    // the hole on the +x side. Its open face points back along -x, which is bit 0 of FaceFlags.
    for (Voxel& v : game->mVoxels)
        if (v.Origin == Vector3(1.5f, 0.5f, 0.5f)) inner = &v;
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->FaceFlags, 1) << "its only face looks into the cavity";
    const float pitch = s->trackball->Pitch(), yaw = s->trackball->Yaw(), scale = s->trackball->Scale();

    EXPECT_FALSE(game->GetVoxelHint(inner, true, true));
    EXPECT_TRUE(hintEffect->IsShown());
    EXPECT_EQ(game->mHintResult.hintNormal, Vector3(-1, 0, 0));
    // At 16 samples for the one face, more than 16000 casts mean over a thousand viewpoints were
    // tried before the hint gave up.
    EXPECT_GT(game->mHintResult.collisionTestCount, 16 * 1000) << "the coarse search ran";
    EXPECT_FALSE(s->trackball->InMotion());
    s->frames.Steps(5);
    EXPECT_EQ(s->trackball->Pitch(), pitch);
    EXPECT_EQ(s->trackball->Yaw(), yaw);
    EXPECT_EQ(s->trackball->Scale(), scale);
}

TEST_F(VoxelGameTest, APoorlyVisibleVoxelIsHintedCloser) {
    // A 3 x 3 column on a floor with a pit of depth 6 down its middle: from
    // 85 degrees the pit's bottom face shows half its samples (total area
    // about 0.25), so the hint comes twice as close: the largest scale.
    CubeMesh cubes(1);
    cubes.AddSolid(
        8,
        [](int x, int y, int z) {
            // The pit takes out column (0, 0) from y = 1 to y = 6, which leaves the cell at y = 0
            // as its bottom. Seen 5 degrees off the vertical, the walls cover about 6 x tan 5 =
            // 0.52 of its width, hence 8 of 16 samples.
            const bool inBlock = x >= -1 && x <= 1 && z >= -1 && z <= 1 && y >= -1 && y <= 6;
            return inBlock && !(x == 0 && z == 0 && y >= 1);
        },
        [](int, int, int) { return 0; });
    Open(cubes);
    Settle();
    Voxel* bottom = nullptr;
    for (Voxel& v : game->mVoxels)
        if (v.Origin == Vector3(0.5f, 0.5f, 0.5f)) bottom = &v;
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(bottom->FaceFlags, 1 << 3) << "only its top face is open";

    ASSERT_TRUE(game->GetVoxelHint(bottom, true, false));
    const HintResult& r = game->mHintResult;
    EXPECT_EQ(r.maxVisibleRayInFace, 8);
    // A view from 85 degrees is 5 degrees off the face's normal, so the area shrinks by that
    // cosine: 0.25 x 0.9962 = 0.2490.
    EXPECT_NEAR(r.totalVisibleProjectionArea, 0.25f * std::cos(5.0f * 3.14159265f / 180.0f), 1e-4f);
    Settle();
    EXPECT_NEAR(s->trackball->Scale(), s->trackball->MaxScale(), 1e-3f);
}

TEST_F(VoxelGameTest, BetterHintResultsCompareCountThenAreaThenTotal) {
    HintResult best;
    best.maxVisibleRayInFace = 8;
    best.maxVisibleProjectionArea = 0.5f;
    best.totalVisibleProjectionArea = 0.25f;
    struct Case {
        int32_t count;
        float maxArea, total;
        bool better;
    };
    for (const Case& c : {Case{9, 0.1f, 0.1f, true}, Case{7, 1.0f, 1.0f, false}, Case{8, 0.6f, 0.1f, true},
                          Case{8, 0.4f, 1.0f, false}, Case{8, 0.5f, 0.3f, true}, Case{8, 0.5f, 0.25f, false}}) {
        // The first difference decides: 9 rays beat 8 although both areas are smaller, 7 lose even
        // with areas of 1, and at 8 rays a largest area of 0.6 beats 0.5. A complete tie counts as
        // not better.
        EXPECT_EQ(VoxelGame::IsBetterHintResult(best, c.count, c.maxArea, c.total), c.better)
            << c.count << " " << c.maxArea << " " << c.total;
    }
}

// A long press vibrates unless the player turned vibration off in the settings.
TEST_F(VoxelGameTest, ALongPressVibratesWhenTheSwitchIsOn) {
    Open(Wall(24, 3, 1));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        SwitchSettings::SetSwitchState(SwitchSettings::VIBRATIONAL, on);
        s->host.Clear();
        FrameHarness::Down(1, Vector2(270, 480));
        s->frames.Steps(30);   // 0.5 s
        FrameHarness::Up(1, Vector2(270, 480));
        s->frames.Steps(2);
        const auto calls = s->host.Named("Vibrate");
        ASSERT_EQ(calls.size(), on ? 1u : 0u);
        if (on) {
            EXPECT_EQ(calls[0].args, std::vector<std::string>{"20"});
        }
    }
}

// The colouring's sounds, each at most once a frame however many voxels a
// step paints, and none with the sound switch off or when a finished model
// is only reopened.
TEST_F(VoxelGameTest, ColouringSoundsFollowTheGameAndTheSwitch) {
    std::vector<GameSound::Id> heard;
    // The hook is shared by the whole program and captures the local list by reference, so it has
    // to be cleared before the test returns.
    GameSound::Played() = [&](GameSound::Id id) { heard.push_back(id); };
    Open(Wall(24, 1, 3));   // 8 voxels of each palette
    ZoomIn();
    // Looks at the voxels anew on each call and leaves out painted ones, so palette 1 gives 8
    // indexes before the first tap and 7 after it.
    auto ofPalette = [&](int32_t palette) {
        std::vector<int32_t> out;
        for (const Voxel& v : game->mVoxels)
            if (v.Palette == palette && !v.Filled) out.push_back(v.Index);
        return out;
    };
    using G = GameSound;
    const std::vector<int32_t> first = ofPalette(1);
    s->Tap(s->ScreenPointOf(game->mVoxels[static_cast<size_t>(first[0])]));
    EXPECT_EQ(heard, (std::vector<G::Id>{G::VoxelFill}));
    s->Tap(s->ScreenPointOf(game->mVoxels[static_cast<size_t>(ofPalette(3)[0])]));
    EXPECT_EQ(heard, (std::vector<G::Id>{G::VoxelFill, G::WrongTap}));

    heard.clear();
    s->frames.Step();
    PaintInOneTouch(ofPalette(1));
    EXPECT_EQ(heard, (std::vector<G::Id>{G::VoxelFill, G::PaletteComplete}));

    SwitchSettings::SetSwitchState(SwitchSettings::SOUND, false);
    heard.clear();
    s->frames.Step();
    PaintInOneTouch({ofPalette(2)[0]});
    EXPECT_TRUE(heard.empty());
    SwitchSettings::SetSwitchState(SwitchSettings::SOUND, true);

    s->frames.Step();
    game->OnFillAllClicked();
    // Palettes 2 and 3 both finish in this one call, 7 + 8 = 15 voxels, yet each sound is heard
    // once.
    EXPECT_EQ(heard, (std::vector<G::Id>{G::VoxelFill, G::PaletteComplete, G::ModelComplete}));
    game->Record->Save();

    heard.clear();
    s->target->GetChild(0)->SetName("old");
    s->frames.Step();
    Open(Wall(24, 1, 3));
    EXPECT_TRUE(heard.empty()) << "reopening a finished model is silent";
    GameSound::Played() = nullptr;
}

}  // namespace
