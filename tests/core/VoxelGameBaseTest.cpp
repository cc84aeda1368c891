/*
 * Plays the colouring rules from model reset to completion and checks what they leave in the
 * voxels, the mesh and the trackball. RecordingGame logs the hooks that the rules call, while the
 * scene supplies the camera, the trackball and the frame loop. Input reaches the rules either as
 * injected touches through the trackball or by direct calls. A fill changes the voxel, the counts
 * and the mesh's second UV set at once, but moving to the next palette and reporting completion
 * wait for CheckVoxelFilledJustNow. ExpectConsistent checks the bookkeeping that these steps
 * share.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

#include "engine/physics/MeshCollider.h"
#include "engine/runtime/Log.h"
#include "VoxelScene.h"

using namespace kubrin;
using test::CubeMesh;
using test::FrameHarness;
using test::Wall;

namespace {

// Records the hooks the colouring rules call.
class RecordingGame : public VoxelGameBase {
public:
    struct RestCount {
        int32_t palette, count;
        bool isCurrent;
        friend bool operator==(const RestCount&, const RestCount&) = default;
    };
    std::vector<RestCount> restCounts;
    std::vector<int32_t> views;       // masks given to UpdatePaletteViews
    std::vector<int32_t> clicked;     // voxel indices given to OnVoxelClick
    std::vector<int32_t> filled;      // voxel indices given to OnFilledVoxel
    int completed = 0;
    int fillCalls = 0;                // every FillVoxel call, painted or not

    void UpdatePaletteRestCount(int32_t palette, int32_t count, bool isCurrent) override {
        restCounts.push_back({palette, count, isCurrent});
    }
    // The base version still runs, so recording the mask does not replace its work.
    void UpdatePaletteViews(int32_t mask) override {
        views.push_back(mask);
        VoxelGameBase::UpdatePaletteViews(mask);
    }
    void OnVoxelClick(Voxel* voxel) override { clicked.push_back(voxel->Index); }
    void OnFilledVoxel(Voxel* voxel, bool) override { filled.push_back(voxel->Index); }
    void OnGameCompleted() override { ++completed; }
    // Counted before the base decides, so refused and repeated fills count too; the subdivision
    // test relies on this.
    bool FillVoxel(Voxel* voxel, bool fromTouch, MeshTriangles& triangles, MeshUVs& uv2) override {
        ++fillCalls;
        return VoxelGameBase::FillVoxel(voxel, fromTouch, triangles, uv2);
    }
};

using Scene = test::VoxelScene<RecordingGame>;

// Gives the message of the error thrown by the reset, or an empty string when it succeeds.
std::string ResetError(Scene& s, const CubeMesh& cubes) {
    try {
        s.Reset(cubes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Paints without a touch. The counts change here, but CheckVoxelFilledJustNow is left to the
// caller, so neither the next palette nor completion follows yet. The UV buffer used by FillVoxel
// is handed back to the game afterwards.
void Fill(VoxelGameBase& game, Voxel* voxel) {
    MeshTriangles triangles;
    MeshUVs uv2;
    game.FillVoxel(voxel, true, triangles, uv2);
    game.GiveBackUV2(uv2);
}

// The invariants the colouring rules keep after every change.
void ExpectConsistent(const VoxelGameBase& game) {
    // The total must equal the sum of the palette counts, and palette 0 has nothing to paint.
    EXPECT_EQ(std::accumulate(game.mPaletteRestCount.begin(), game.mPaletteRestCount.end(), 0), game.mTotalRestCount);
    EXPECT_EQ(game.mPaletteRestCount[0], 0);
    for (size_t p = 0; p < game.mPaletteVoxels.size(); ++p) {
        const auto& list = game.mPaletteVoxels[p];
        for (size_t i = 0; i < list.size(); ++i) {
            const Voxel& voxel = game.mVoxels[static_cast<size_t>(list[i])];
            EXPECT_EQ(static_cast<int32_t>(p), voxel.Palette);
            // Each list is split at its rest count, unfilled voxels first and filled ones behind.
            // With 8 voxels and a count of 7, slots 0 to 6 are unfilled and slot 7 is filled.
            EXPECT_EQ(voxel.Filled, static_cast<int32_t>(i) >= game.mPaletteRestCount[p]) << "palette " << p;
        }
    }
}

TEST(VoxelGameBaseCreation, TakesTheHostDensityAndListensToTheTrackball) {
    // The capture must start before the scene, because the density is logged while the scene is
    // being set up.
    Log::Capture log;
    Scene s;   // the recording host answers density 3
    EXPECT_EQ(s.game->m_ScreenDensity, 3.0f);
    EXPECT_EQ(s.game->TouchSlop(), 24.0f);
    EXPECT_EQ(s.trackball->Listener(), s.game);
    EXPECT_EQ(s.trackball->TouchSlop(), 24.0f);
    EXPECT_TRUE(log.Contains("VoxelGameBase.TryGetScreenDensity: 3"));
}

TEST(VoxelGameBaseReset, BuildsVoxelsPalettesNumbersAndTheFit) {
    Scene s;
    // 6 x 4 voxels in 3 colours, so 8 voxels for each of the palettes 1 to 3.
    const CubeMesh cubes = Wall(6, 4, 3);
    Node* model = s.Reset(cubes);
    RecordingGame& g = *s.game;

    EXPECT_EQ(g.mVoxels.size(), 24u);
    EXPECT_EQ(g.mPaletteSize, 4);
    EXPECT_EQ(g.mPaletteRestCount, (std::vector<int32_t>{0, 8, 8, 8}));
    EXPECT_EQ(g.mTotalRestCount, 24);
    EXPECT_EQ(g.mCurPalette, 0);
    EXPECT_EQ(g.restCounts, (std::vector<RecordingGame::RestCount>{{0, 0, true}}));
    ExpectConsistent(g);
    EXPECT_EQ(g.mPalettes[2], CubeMesh::ColourOf(1));
    // The middle of cell 0, at the top left of the 4 x 8 grid: 0.5 / 8 = 0.0625 and 3.5 / 4 =
    // 0.875.
    EXPECT_EQ(g.mTransparentNumberUV, Vector2(0.0625f, 0.875f));

    // The collider was added with the model's mesh; its second UV set holds the numbers.
    ASSERT_NE(model->GetComponent<MeshCollider>(), nullptr);
    EXPECT_EQ(g.mMesh, s.mesh);
    ASSERT_EQ(s.mesh->UV(1).size(), s.mesh->Vertices().size());
    // Palette 0 is current, so no voxel is highlighted and the mesh shows the plain number UVs.
    EXPECT_EQ(s.mesh->UV(1)[0], g.mUV2[0]);
    EXPECT_EQ(g.mMaterial->GetShader() ? g.mMaterial->GetShader()->Name() : "Custom/VoxelCompositing",
              "Custom/VoxelCompositing");
    EXPECT_EQ(g.mMaterial->GetTexture("_SecondTex"), g.m_NumbersAtlas);
    EXPECT_EQ(g.mMaterial->GetVector("_NumbersGrid"), Vector4(8, 4, 0, 0));

    // Fit: 540 x 960 screen, orthographic size 5, half extents (3, 2, 0).
    const float base = std::min(0.75f * (5.0f / 960.0f * 540.0f) / 3.0f, 0.5f * 5.0f / 2.0f);
    // The width decides here: 0.75 * 2.8125 / 3 = 0.703125, against 0.5 * 5 / 2 = 1.25 for the
    // height.
    EXPECT_FLOAT_EQ(g.mVoxelBaseScale, base);
    EXPECT_EQ(model->LocalScale(), Vector3(base, base, base));
    // The centre of the faces (3, 2, 1) sits at the target's origin, the model turned half about y.
    const Vector3 centre = model->LocalToWorldMatrix().MultiplyPoint({3, 2, 1});
    const Vector3 right = model->LocalToWorldMatrix().MultiplyVector({1, 0, 0});
    // The half turn about y points the model's x axis the other way, hence -base, before the
    // target's own rotation is applied.
    const Vector3 expectedRight = s.target->LocalRotation() * Vector3(-base, 0, 0);
    EXPECT_NEAR(right.x, expectedRight.x, 1e-5f);
    EXPECT_NEAR(right.z, expectedRight.z, 1e-5f);
    EXPECT_NEAR(centre.x, 0, 1e-5f);
    EXPECT_NEAR(centre.y, 0, 1e-5f);
    EXPECT_NEAR(centre.z, 0, 1e-5f);
    // Orthographic size 5 is half the view height, so 10 units are spread over 960 pixels.
    EXPECT_FLOAT_EQ(g.ScreenToWorld(), 10.0f / 960.0f);
    // At this scale one voxel covers 3 * 40 = 120 pixels. Here that is 1.25 / 0.703125, about
    // 1.78.
    EXPECT_FLOAT_EQ(g.MaxScale(), g.ScreenToWorld() * (3.0f * 40.0f) / base);
    EXPECT_EQ(s.trackball->MaxScale(), g.MaxScale());
    EXPECT_EQ(s.trackball->ScreenToWorld(), g.ScreenToWorld());
    EXPECT_EQ(s.trackball->ScreenDensity(), 3.0f);
    EXPECT_EQ(s.trackball->TargetTransform(), s.target);
    EXPECT_EQ(s.trackball->Yaw(), -45.0f);
}

TEST(VoxelGameBaseReset, RefusesWithTheFixedMessages) {
    struct Case {
        const char* what;
        int colours;
        int rows;
        const char* error;
    };
    const Case cases[] = {
        {"30 colours", 30, 4, ""},
        {"31 colours", 31, 4, "paletteSize=32 is not less than 32."},
        {"24 colours on a 3 x 8 atlas", 24, 3, "numbers map is too small: paletteSize=25"},
        {"23 colours on a 3 x 8 atlas", 23, 3, ""},
    };
    for (const Case& c : cases) {
        Scene s;
        // The reset checks the palette size against the atlas rows, so they are set before it.
        s.game->m_NumbersMapRow = c.rows;
        // A wall one voxel high with as many colours as voxels, so each colour appears once.
        EXPECT_EQ(ResetError(s, Wall(c.colours, 1, c.colours)), c.error) << c.what;
    }

    Scene perspective;
    perspective.camera->SetOrthographic(false);
    EXPECT_EQ(ResetError(perspective, Wall(2, 2, 1)), "Only orthographic camera supported.");

    Scene mismatch;
    CubeMesh twoColours(2);
    twoColours.AddFace({0.5f, 0.5f, 0.5f}, 5, 0);
    twoColours.AddFace({0.5f, 0.5f, 0.5f}, 3, 1);
    EXPECT_EQ(ResetError(mismatch, twoColours), "voxel palette is not matched: 1 -> 2");
    EXPECT_EQ(mismatch.game->mVoxelMap.Count(), 1u);   // what was built stays

    Scene noPalette;
    Node* model = noPalette.AddModel(Wall(2, 2, 1));
    // The texture is taken away between adding the model and resetting the game, which is why this
    // case calls ResetGame itself.
    model->GetComponent<MeshRenderer>()->GetMaterial()->SetTexture("_MainTex", nullptr);
    try {
        noPalette.game->ResetGame(model, noPalette.target);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "model has no readable palette texture: model");
    }
}

TEST(VoxelGameBaseReset, RunningAgainStartsEveryVoxelUnfilled) {
    Scene s;
    Node* model = s.Reset(Wall(3, 2, 3));
    Fill(*s.game, &s.game->mVoxels[0]);
    s.game->ResetGame(model, s.target);
    EXPECT_EQ(s.game->mTotalRestCount, 6);
    for (const Voxel& v : s.game->mVoxels) EXPECT_FALSE(v.Filled);
    // Voxel 0 had been painted, so its UVs held the transparent cell; the second reset has to
    // write the number back.
    EXPECT_EQ(s.mesh->UV(1)[0], s.game->mUV2[0]);
}

TEST(VoxelGameBaseTap, PaintsOnlyAboveTheNumberScaleAndReportsAtTouchEnd) {
    Scene s;
    s.Reset(Wall(6, 4, 3));
    RecordingGame& g = *s.game;
    g.SetPalette(1, true);
    // SetPalette reports counts as well; clearing them leaves just the reports caused by the taps.
    g.restCounts.clear();
    // Points into mVoxels and stays valid below, where the trackball is reset but the game is not.
    Voxel* voxel = &g.mVoxels[static_cast<size_t>(g.mPaletteVoxels[1][0])];

    // At scale 1 (and at exactly 1.2) a tap is not used: the trackball zooms in instead.
    for (float scale : {1.0f, 1.2f}) {
        // The game's own limit for this wall is about 1.78, too low for the zoom to 2 expected
        // below.
        s.trackball->SetMaxScale(4.0f);
        s.trackball->SetScale(scale);
        s.trackball->SaveTransformValues();
        s.Tap(s.ScreenPointOf(*voxel));
        EXPECT_FALSE(voxel->Filled) << scale;
        EXPECT_TRUE(g.clicked.empty());
        // Two seconds of frames give the zoom time to finish before the scale is read.
        s.frames.Steps(120);
        EXPECT_NEAR(s.trackball->Scale(), 2.0f, 1e-3f);
        // This reset does not go through the game, so the limits that the game had given the
        // trackball are put back by hand.
        s.trackball->Reset(s.target);
        s.trackball->SetMaxScale(g.MaxScale());
        s.trackball->SetScreenToWorld(g.ScreenToWorld());
    }

    // Just above the 1.2 that was still refused in the loop.
    s.trackball->SetScale(1.21f);
    s.trackball->SaveTransformValues();
    const Vector3 at = s.ScreenPointOf(*voxel);
    FrameHarness::Down(1, at);
    s.frames.Step();
    FrameHarness::Up(1, at);
    s.frames.Step();
    EXPECT_TRUE(voxel->Filled);   // painted in the lift frame...
    EXPECT_EQ(g.clicked, std::vector<int32_t>{voxel->Index});
    EXPECT_TRUE(g.views.empty());   // ...reported one frame later
    s.frames.Step();
    // The mask has one bit for each palette, so a change in palette 1 gives 1 << 1.
    EXPECT_EQ(g.views, std::vector<int32_t>{1 << 1});
    EXPECT_EQ(g.restCounts, (std::vector<RecordingGame::RestCount>{{1, 7, true}}));
    EXPECT_NEAR(s.trackball->Scale(), 1.21f, 1e-6f);   // a used tap does not zoom
    ExpectConsistent(g);
    // the filled voxel shows cell 0 on every vertex
    for (int32_t i : voxel->GetTriangleIndex3s())
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s.mesh->UV(1)[s.mesh->Triangles()[i + k]], g.mTransparentNumberUV);

    // A voxel of another palette is hit and reported but not painted.
    Voxel* other = &g.mVoxels[static_cast<size_t>(g.mPaletteVoxels[2][0])];
    // Palette 1 is still current and this voxel has palette 2, so the click hook runs but the fill
    // is refused.
    s.Tap(s.ScreenPointOf(*other));
    EXPECT_FALSE(other->Filled);
    EXPECT_EQ(g.clicked.back(), other->Index);
}

TEST(VoxelGameBaseTouch, FillsAnyPaletteWithoutACurrentOneAndNothingTwice) {
    Scene s;
    s.Reset(Wall(6, 4, 3));
    RecordingGame& g = *s.game;
    MeshTriangles t;
    MeshVertices v;
    MeshNormals n;
    MeshUVs uv2;
    Voxel* a = &g.mVoxels[static_cast<size_t>(g.mPaletteVoxels[3][2])];
    // No palette was chosen after the reset, so the current one is 0 and a voxel of palette 3 may
    // be filled.
    EXPECT_EQ(g.TouchVoxel(s.ScreenPointOf(*a), t, v, n, uv2), a);
    EXPECT_TRUE(a->Filled);
    EXPECT_EQ(g.mPaletteRestCountChangedFlag, 1 << 3);
    // Clears the changed flag, so that the zero expected after the second touch shows that it
    // changed nothing.
    g.CheckVoxelFilledJustNow(false);
    EXPECT_EQ(g.TouchVoxel(s.ScreenPointOf(*a), t, v, n, uv2), a);   // again: returned, nothing changes
    EXPECT_EQ(g.mPaletteRestCountChangedFlag, 0);
    EXPECT_EQ(g.mPaletteRestCount[3], 7);
    EXPECT_EQ(g.filled, std::vector<int32_t>{a->Index});
    EXPECT_EQ(g.TouchVoxel(Vector3(2, 2, 0), t, v, n, uv2), nullptr);   // off the model
    g.GiveBackUV2(uv2);
    EXPECT_TRUE(uv2.empty());
    EXPECT_EQ(s.mesh->UV(1)[s.mesh->Triangles()[a->GetTriangleIndex3s()[0]]], g.mTransparentNumberUV);
    ExpectConsistent(g);
}

TEST(VoxelGameBasePalettes, NextPaletteLooksAboveThenWrapsPastZero) {
    Scene s;
    s.Reset(Wall(4, 2, 4));   // palettes 1 to 4, two voxels each
    RecordingGame& g = *s.game;
    // Loops over a copy of the list, because filling moves voxels within mPaletteVoxels to keep
    // the filled ones at the end.
    for (int32_t v : std::vector<int32_t>(g.mPaletteVoxels[4])) Fill(g, &g.mVoxels[static_cast<size_t>(v)]);
    g.SetPalette(3, true);
    for (int32_t v : std::vector<int32_t>(g.mPaletteVoxels[3])) Fill(g, &g.mVoxels[static_cast<size_t>(v)]);
    g.restCounts.clear();
    // The search starts above palette 3: palette 4 is already finished, so it wraps, passes over 0
    // and stops at 1, which still has its two voxels.
    g.CheckVoxelFilledJustNow(true);
    EXPECT_EQ(g.mCurPalette, 1);
    EXPECT_EQ(g.restCounts.back(), (RecordingGame::RestCount{1, 2, true}));
    EXPECT_FALSE(g.CheckNextPalette());   // palette 1 still has voxels
    EXPECT_EQ(g.completed, 0);
    ExpectConsistent(g);
}

TEST(VoxelGameBasePalettes, CompletionIsReportedOnceByTheCheckAfterTheLastFill) {
    Scene s;
    s.Reset(Wall(2, 1, 2));
    RecordingGame& g = *s.game;
    g.SetPalette(1, true);
    Fill(g, &g.mVoxels[0]);
    g.CheckVoxelFilledJustNow(true);
    // Palette 1 had a single voxel, so the check after its fill moves on to palette 2.
    EXPECT_EQ(g.mCurPalette, 2);
    Fill(g, &g.mVoxels[1]);
    // The last voxel is filled, but completion waits for the check that follows.
    EXPECT_EQ(g.completed, 0);
    g.CheckVoxelFilledJustNow(true);
    EXPECT_EQ(g.completed, 1);
    EXPECT_EQ(g.mCurPalette, 2);   // nothing left to move to
    g.CheckVoxelFilledJustNow(true);
    EXPECT_EQ(g.completed, 1);
    EXPECT_EQ(g.mTotalRestCount, 0);
}

TEST(VoxelGameBasePalettes, SetPaletteMovesTheHighlight) {
    Scene s;
    s.Reset(Wall(3, 2, 3));
    RecordingGame& g = *s.game;
    Fill(g, &g.mVoxels[static_cast<size_t>(g.mPaletteVoxels[1][0])]);
    EXPECT_TRUE(g.SetPalette(1, true));
    EXPECT_FALSE(g.SetPalette(2, false));   // done, but the feedback asked for is false
    EXPECT_EQ(g.mCurPalette, 2);
    // Refused calls must not report counts either, so the number of reports is compared before and
    // after them.
    const size_t before = g.restCounts.size();
    EXPECT_FALSE(g.SetPalette(2, true));   // already current
    // Valid palettes run from 0 to 3 here, since mPaletteSize counts palette 0 along with the 3
    // colours.
    EXPECT_FALSE(g.SetPalette(4, true));   // == mPaletteSize
    EXPECT_FALSE(g.SetPalette(-1, true));
    EXPECT_EQ(g.mCurPalette, 2);
    EXPECT_EQ(g.restCounts.size(), before);

    const auto uv = s.mesh->UV(1);
    const auto triangles = s.mesh->Triangles();
    for (const Voxel& voxel : g.mVoxels) {
        // GetTriangleIndex3s gives positions in the index list, so one more lookup is needed to
        // reach a vertex.
        const uint32_t vertex = triangles[voxel.GetTriangleIndex3s()[0]];
        // Filled wins over highlighted: a filled voxel shows the transparent cell, an unfilled one
        // of the current palette the shifted number, and the others the plain number.
        Vector2 expected = g.mUV2[vertex];
        if (voxel.Filled) expected = g.mTransparentNumberUV;
        else if (voxel.Palette == 2) expected = g.mUV2[vertex] + VoxelGameBase::UvHightLightOffset;
        EXPECT_EQ(uv[vertex], expected) << voxel.Index;
    }
}

TEST(VoxelGameBaseSwipe, LongPressThenDragPaintsTheVoxelsAlongThePath) {
    Scene s;
    // A single colour, so the whole row belongs to the current palette and no fill is refused for
    // its colour.
    s.Reset(Wall(6, 4, 1));
    RecordingGame& g = *s.game;
    g.SetPalette(1, true);
    // a row of six voxels; the finger goes from the first to the last in one step
    Voxel* first = nullptr;
    Voxel* last = nullptr;
    for (Voxel& v : g.mVoxels) {
        // Centres lie at half units: y = 1.5 is the second row, and x = 0.5 and x = 5.5 are its
        // two ends.
        if (v.Origin.y != 1.5f) continue;
        if (v.Origin.x == 0.5f) first = &v;
        if (v.Origin.x == 5.5f) last = &v;
    }
    const Vector3 from = s.ScreenPointOf(*first), to = s.ScreenPointOf(*last);
    FrameHarness::Down(1, from);
    s.frames.Step();
    // 25 frames of 1/60 s are about 0.42 s, long enough for the long press to fire.
    s.frames.Steps(25);   // held: the long press paints the voxel under the finger
    EXPECT_TRUE(first->Filled);
    EXPECT_TRUE(s.trackball->DisableListeningSwipe());
    FrameHarness::Move(1, to);
    // The finger crosses the whole row within one frame, so the four voxels between the ends are
    // reached by subdividing the path.
    s.frames.Step();
    FrameHarness::Up(1, to);
    s.frames.Steps(2);
    for (const Voxel& v : g.mVoxels)
        if (v.Origin.y == 1.5f) {
            EXPECT_TRUE(v.Filled) << v.ToString();
        }
    EXPECT_FLOAT_EQ(s.trackball->Yaw(), -45.0f);   // swiping does not turn the model
    ExpectConsistent(g);

    // The next touch turns the model again.
    FrameHarness::Down(1, from);
    s.frames.Step();
    EXPECT_FALSE(s.trackball->DisableListeningSwipe());
    EXPECT_FALSE(g.mSwiping);
}

TEST(VoxelGameBaseSwipe, SubdividesOnlyBetweenDifferentVoxelsFartherThanAPixel) {
    Scene s;
    s.Reset(Wall(6, 4, 1));
    RecordingGame& g = *s.game;
    MeshTriangles t;
    MeshVertices v;
    MeshNormals n;
    MeshUVs uv2;
    Voxel* a = &g.mVoxels[0];
    // Voxels 0 to 5 form one row of the wall, so the path between these two crosses the four
    // others.
    Voxel* b = &g.mVoxels[5];
    const Vector3 pa = s.ScreenPointOf(*a), pb = s.ScreenPointOf(*b);

    g.Swipe(pa, pa + Vector3(10, 0, 0), a, a, 0, t, v, n, uv2);   // same voxel
    g.Swipe(pa, pa + Vector3(0.5f, 0.5f, 0), a, nullptr, 0, t, v, n, uv2);   // within a pixel
    // The fifth argument is the depth of subdivision; at 11 the call returns without touching
    // anything, even though the voxels differ.
    g.Swipe(pa, pb, a, b, 11, t, v, n, uv2);   // too deep
    EXPECT_EQ(g.fillCalls, 0);

    g.Swipe(pa, pb, a, b, 0, t, v, n, uv2);
    // More than 17 calls means that the path was split more than once.
    EXPECT_GT(g.fillCalls, 17);
    EXPECT_EQ(g.fillCalls % 17, 0);   // each subdivision touches its midpoint and 16 around it
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(g.mVoxels[static_cast<size_t>(i)].Filled) << i;
    g.GiveBackUV2(uv2);
    ExpectConsistent(g);
}

TEST(VoxelGameBaseZoom, ModelEnlargeRisesFromOneToTheNumberScale) {
    Scene s;
    s.Reset(Wall(2, 2, 1));
    RecordingGame& g = *s.game;
    struct Case {
        float scale, enlarge;
    };
    // 0.20000005f is what 1.2f - 1.0f gives in float, so 1.1 lands at about 0.5 and the exact
    // comparisons below hold. Scales outside 1 to 1.2 are clamped to 0 or 1.
    const Case cases[] = {{1.0f, 0.0f}, {1.1f, (1.1f - 1.0f) / 0.20000005f}, {1.2f, 1.0f}, {3.0f, 1.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases) {
        g.OnTrackballScale(c.scale);
        EXPECT_EQ(g.mMaterialArgModelEnlarge, c.enlarge) << c.scale;
        EXPECT_EQ(g.mMaterial->GetFloat("_ModelEnlarge"), c.enlarge) << c.scale;
    }
    // A marker value that the game did not write. The last case left the enlarge value at 0, and
    // scale 0.9 gives 0 again, so a needless write would replace the marker.
    g.mMaterial->SetFloat("_ModelEnlarge", 0.25f);
    g.OnTrackballScale(0.9f);   // the value did not change: the material is left alone
    EXPECT_EQ(g.mMaterial->GetFloat("_ModelEnlarge"), 0.25f);
}

TEST(VoxelGameBaseClear, RunsOnceAndEmptiesTheState) {
    Scene s;
    s.Reset(Wall(2, 2, 1));
    RecordingGame& g = *s.game;
    const Voxel kept = g.mVoxels[0];   // a copy outlives the game's array
    g.Clear();
    EXPECT_TRUE(g.mCleared);
    EXPECT_TRUE(g.mVoxels.empty());
    EXPECT_TRUE(g.mVoxelMap.Empty());
    EXPECT_TRUE(g.mPaletteVoxels.empty());
    EXPECT_TRUE(g.mPalettes.empty());
    EXPECT_TRUE(g.mUV2.empty());
    EXPECT_EQ(kept.Index, 0);
    // With no palettes left there is nothing to move to, and the call must still return.
    EXPECT_FALSE(g.CheckNextPalette());
    MeshTriangles triangles;
    MeshUVs uv2;
    // A voxel that lies outside the game's array, which the cleared game has to refuse.
    Voxel stray = kept;
    EXPECT_FALSE(g.FillVoxel(&stray, true, triangles, uv2));   // not of this game any more
    // The second call meets a state that is already empty and has to pass quietly.
    g.Clear();
}


TEST(VoxelGameBaseFill, WritesOnlyTheVerticesOfItsVoxelWhereverTheyLie) {
    // Voxel a's two faces are not neighbours in the vertex list: b's face
    // lies between them, and a third mesh triangle shares a's first face's
    // vertices from the far end of the index list.
    CubeMesh cubes(1);
    cubes.AddFace({0.5f, 0.5f, 0.5f}, 5, 0);   // a: vertices 0-3
    cubes.AddFace({1.5f, 0.5f, 0.5f}, 5, 0);   // b: vertices 4-7
    cubes.AddFace({0.5f, 0.5f, 0.5f}, 3, 0);   // a: vertices 8-11
    Scene s;
    s.Reset(cubes);
    RecordingGame& g = *s.game;
    // The first and third faces have the same cube centre and form one voxel, so three faces give
    // two voxels.
    ASSERT_EQ(g.mVoxels.size(), 2u);
    const Voxel& a = g.mVoxels[0];
    ASSERT_EQ(a.mVertexRanges.Ranges().size(), 2u);
    EXPECT_EQ(a.mVertexRanges.Ranges()[0], (VertexRange{0, 4}));
    EXPECT_EQ(a.mVertexRanges.Ranges()[1], (VertexRange{8, 4}));
    // Two triangles for each face, in mesh order: voxel a, voxel b, then a again.
    EXPECT_EQ(g.mTriangleVoxels, (std::vector<int32_t>{0, 0, 1, 1, 0, 0}));

    // Copied into a vector, so the fill cannot change the values it is compared with.
    const std::vector<Vector2> before(s.mesh->UV(1).begin(), s.mesh->UV(1).end());
    Fill(g, &g.mVoxels[0]);
    const auto after = s.mesh->UV(1);
    for (uint32_t v = 0; v < after.size(); ++v) {
        // The ranges {0, 4} and {8, 4} are start and count, so vertices 4 to 7 belong to b and
        // must keep their UVs.
        const bool ofA = v < 4 || v >= 8;
        EXPECT_EQ(after[v], ofA ? g.mTransparentNumberUV : before[v]) << "vertex " << v;
    }
}

}  // namespace
