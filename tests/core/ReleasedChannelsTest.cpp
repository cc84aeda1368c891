// The colouring on a model whose normals and first UVs went to the GPU only
// after its reset: painting, highlights, resets of the same mesh and the
// replay work as on a model that kept them. Needs the headless GL device
// (skipped without), since only a real upload gives the channels up.
#include <gtest/gtest.h>

#include <numeric>

#include "VoxelScene.h"
#include "core/VoxelBuilder.h"
#include "core/VoxelPlayback.h"
#include "engine/HeadlessWindow.h"
#include "engine/physics/MeshCollider.h"
#include "engine/runtime/Log.h"

using namespace kubrin;
using test::CubeMesh;

namespace {

// Three colours, two of them sharing faces with others, and cubes with one to five faces.
CubeMesh Model() {
    CubeMesh cubes = test::Wall(4, 3, 3);
    cubes.AddCube({1.5f, 1.5f, -0.5f}, 1, 0x1F);
    cubes.AddCube({5.5f, 0.5f, 0.5f}, 2);
    return cubes;
}

struct VoxelFacts {
    int32_t palette, index, key, faces;
    std::vector<int32_t> triangles;
    friend bool operator==(const VoxelFacts&, const VoxelFacts&) = default;
};

struct ResetFacts {
    std::vector<VoxelFacts> voxels;
    std::vector<Vector2> uv2;
    std::vector<int32_t> triangleVoxels;
    std::vector<Color32> palettes;
    int32_t paletteSize = 0;
    Vector3 min, max;
};

ResetFacts Facts(const VoxelGameBase& game) {
    ResetFacts f;
    for (const Voxel& v : game.mVoxels)
        f.voxels.push_back({v.Palette, v.Index, v.OriginHash, v.FaceFlags,
                            std::vector<int32_t>(v.mTriangleIndex3s.begin(), v.mTriangleIndex3s.end())});
    f.uv2 = game.mUV2;
    f.triangleVoxels = game.mTriangleVoxels;
    for (const Color& c : game.mPalettes) f.palettes.push_back(Color32(c));
    f.paletteSize = game.mPaletteSize;
    f.min = game.mVoxelMin;
    f.max = game.mVoxelMax;
    return f;
}

void ExpectSame(const ResetFacts& a, const ResetFacts& b) {
    EXPECT_EQ(a.voxels, b.voxels);
    EXPECT_EQ(a.uv2, b.uv2);
    EXPECT_EQ(a.triangleVoxels, b.triangleVoxels);
    EXPECT_EQ(a.palettes, b.palettes);
    EXPECT_EQ(a.paletteSize, b.paletteSize);
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.max, b.max);
}

class ReleasedChannels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sWindow = test::CreateHeadlessWindow(16, 16, sError).release(); }
    static void TearDownTestSuite() {
        delete sWindow;
        sWindow = nullptr;
    }
    void SetUp() override {
        if (!sWindow) GTEST_SKIP() << "no headless EGL device could be created: " << sError;
    }

    // Resets, then draws once: what the first frame after a reset does.
    static Node* ResetAndDraw(test::VoxelScene<>& s, const CubeMesh& cubes) {
        Node* model = s.Reset(cubes);
        EXPECT_TRUE(s.mesh->BindForDraw());
        return model;
    }

    static Window* sWindow;
    static std::string sError;
};
Window* ReleasedChannels::sWindow = nullptr;
std::string ReleasedChannels::sError;

TEST_F(ReleasedChannels, TheFirstDrawGivesThemUpAndResetsOfTheMeshBuildTheSameState) {
    const CubeMesh cubes = Model();
    test::VoxelScene<> kept;   // never drawn: keeps its channels
    kept.Reset(cubes);
    const ResetFacts reference = Facts(*kept.game);
    ASSERT_EQ(kept.mesh->Normals().size(), cubes.vertices.size());

    test::VoxelScene<> s;
    Node* model = ResetAndDraw(s, cubes);
    EXPECT_TRUE(s.mesh->Normals().empty());
    EXPECT_TRUE(s.mesh->UV(0).empty());
    EXPECT_EQ(s.mesh->ReleasedElements(Mesh::kUV0), cubes.vertices.size());
    EXPECT_EQ(s.mesh->UV(1).size(), cubes.vertices.size()) << "the numbers stay editable";
    EXPECT_EQ(s.mesh->Vertices().size(), cubes.vertices.size()) << "picking reads the positions";
    ExpectSame(Facts(*s.game), reference);

    // A cleared model: the same node again, from the codes.
    s.game->mVoxels[0].Filled = true;
    s.game->ResetGame(model, s.target);
    ExpectSame(Facts(*s.game), reference);
    for (const Voxel& v : s.game->mVoxels) EXPECT_FALSE(v.Filled);
    EXPECT_EQ(std::vector<Vector2>(s.mesh->UV(1).begin(), s.mesh->UV(1).end()), reference.uv2);

    // Another node on the same mesh object, as a bundle hands out for a model opened again.
    Node* again = s.frames.GetScene().CreateNode("again", s.target);
    again->AddComponent<MeshFilter>(s.mesh);
    again->AddComponent<MeshRenderer>(std::make_shared<Material>(*model->GetComponent<MeshRenderer>()->SharedMaterial()));
    s.game->ResetGame(again, s.target);
    ExpectSame(Facts(*s.game), reference);

    // Channels set again are read as they are: a new colour shows in the new state.
    std::vector<Vector2> uvs = cubes.uvs;
    for (Vector2& uv : uvs)
        if (uv == cubes.ColourUV(2)) uv = cubes.ColourUV(0);
    ASSERT_TRUE(s.mesh->SetUVs(0, uvs));
    s.game->ResetGame(again, s.target);
    EXPECT_EQ(s.game->mPaletteSize, 3);
}

TEST_F(ReleasedChannels, ChangedGeometryIsNotDecomposedFromStaleCodes) {
    test::VoxelScene<> s;
    Node* model = ResetAndDraw(s, Model());
    ASSERT_TRUE(s.mesh->UV(0).empty());
    s.mesh->SetTriangles(s.mesh->GetTriangles());   // same indices, a new geometry version
    EXPECT_THROW(s.game->ResetGame(model, s.target), std::runtime_error);
}

TEST_F(ReleasedChannels, PaintingAndHighlightsWriteTheNumbersAsBefore) {
    test::VoxelScene<> s;
    ResetAndDraw(s, Model());
    VoxelGameBase& g = *s.game;
    ASSERT_TRUE(s.mesh->Normals().empty());

    // A tap finds its voxel by the collider and the triangle table.
    s.trackball->SetScale(1.21f);
    s.trackball->SaveTransformValues();
    const Voxel& front = g.mVoxels[static_cast<size_t>(g.mTriangleVoxels[0])];
    s.Tap(s.ScreenPointOf(front));
    EXPECT_TRUE(front.Filled);
    EXPECT_EQ(g.mTotalRestCount, static_cast<int32_t>(g.mVoxels.size()) - 1);

    EXPECT_TRUE(g.SetPalette(2, true));
    const auto uv = s.mesh->UV(1);
    const auto triangles = s.mesh->Triangles();
    for (const Voxel& voxel : g.mVoxels) {
        for (int32_t t : voxel.GetTriangleIndex3s()) {
            const uint32_t vertex = triangles[static_cast<size_t>(t)];
            Vector2 expected = g.mUV2[vertex];
            if (voxel.Filled) expected = g.mTransparentNumberUV;
            else if (voxel.Palette == 2) expected = g.mUV2[vertex] + VoxelGameBase::UvHightLightOffset;
            EXPECT_EQ(uv[vertex], expected) << voxel.Index;
        }
    }
    EXPECT_TRUE(s.mesh->BindForDraw());
    EXPECT_EQ(s.mesh->PendingUploadElements(Mesh::kUV1), 0u);
}

TEST_F(ReleasedChannels, TheReplayColoursEachVoxelAsFromTheFirstUVs) {
    const CubeMesh cubes = Model();
    auto replay = [](test::VoxelScene<>& s, Node* model) {
        Node* node = s.frames.GetScene().CreateNode("replay");
        Node* meshNode = s.frames.GetScene().CreateNode("replayMesh", node);
        auto* playback = node->AddComponent<VoxelPlayback>();
        playback->m_MeshTransform = meshNode;
        std::vector<uint16_t> order(s.game->mVoxels.size());
        std::iota(order.begin(), order.end(), uint16_t(0));
        playback->StartPlayback(s.game->mVoxels, std::move(order), model, s.trackball);
        playback->AdvanceTo(INT32_MAX);
        const auto uvs = playback->CurrentMesh()->UV(0);
        return std::vector<Vector2>(uvs.begin(), uvs.end());
    };
    test::VoxelScene<> kept;
    const std::vector<Vector2> reference = replay(kept, kept.Reset(cubes));
    ASSERT_FALSE(reference.empty());

    test::VoxelScene<> s;
    Node* model = ResetAndDraw(s, cubes);
    ASSERT_TRUE(s.mesh->UV(0).empty());
    EXPECT_EQ(replay(s, model), reference);
}

}  // namespace
