/*
 * Checks how a triangle mesh is broken into voxels, palettes and number UVs, and which meshes are
 * refused. The tests build meshes, run Decompose on a grid of 4 x 8 number cells and compare the
 * result with values worked out by hand. Palette numbers start at 1 and follow the order in which
 * colours first appear, so they differ from the colour numbers given to the mesh. Failures arrive
 * as runtime_error, which ErrorOf turns into text, with an empty string for success.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

#include "core/VoxelBuilder.h"
#include "CubeMesh.h"

using namespace kubrin;
using kubrin::test::CubeMesh;

namespace {

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(VoxelBuilder, GroupsTrianglesIntoVoxelsNumberedByFirstAppearance) {
    // Colours appear in the order 2, 0, 1 in the triangle list.
    CubeMesh mesh(3);
    // The last argument is a mask of the faces to add: 0x3F is all six, and clearing 0x02 leaves
    // out +x, giving 0x3D.
    mesh.AddCube({0.5f, 0.5f, 0.5f}, 2, 0x3F & ~0x02);   // touches the next cube at +x
    mesh.AddCube({1.5f, 0.5f, 0.5f}, 0, 0x3F & ~0x01);
    mesh.AddCube({1.5f, 1.5f, 0.5f}, 2, 0x08 | 0x20);     // top and front faces only
    mesh.AddCube({-0.5f, 0.5f, 0.5f}, 1, 0x01);
    VoxelDecomposition out;
    VoxelBuilder::Decompose(mesh.Arrays(), mesh.Palette(), 4, 8, out);

    ASSERT_EQ(out.voxelMap.Count(), 4u);
    std::vector<int32_t> palettes, flags;
    for (const Voxel& v : out.voxels) {
        palettes.push_back(v.Palette);
        flags.push_back(v.FaceFlags);
    }
    // Colour 2 comes first and becomes palette 1, colour 0 becomes 2, the third cube reuses 1 and
    // colour 1 becomes 3.
    EXPECT_EQ(palettes, (std::vector<int32_t>{1, 2, 1, 3}));
    EXPECT_EQ(flags, (std::vector<int32_t>{0x3D, 0x3E, 0x28, 0x01}));
    ASSERT_EQ(out.paletteUVs.size(), 3u);
    EXPECT_EQ(out.paletteUVs[0], mesh.ColourUV(2));

    // One colour per palette index, read from its block of the texture.
    ASSERT_EQ(out.palettes.size(), 4u);
    // Index 0 belongs to no colour and is black; the three colours follow it.
    EXPECT_EQ(out.palettes[0], Color(0, 0, 0, 1));
    EXPECT_EQ(out.palettes[1], CubeMesh::ColourOf(2));
    EXPECT_EQ(out.palettes[2], CubeMesh::ColourOf(0));
    EXPECT_EQ(out.palettes[3], CubeMesh::ColourOf(1));

    // The bounds reach to the faces, not the cube centres: the cube centred at x = -0.5 extends to
    // -1.
    EXPECT_EQ(out.voxelMin, Vector3(-1, 0, 0));
    EXPECT_EQ(out.voxelMax, Vector3(2, 2, 1));

    const int32_t second = out.voxelMap.Find(out.voxels[1].OriginHash);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(out.voxels[1].Origin, Vector3(1.5f, 0.5f, 0.5f));
    // in mesh order: the second cube's five faces follow the first cube's five
    EXPECT_EQ(out.voxels[1].GetTriangleIndex3s().front(), 30);
    // A hash that is not in the map gives -1, so a result has to be checked before it is used as
    // an index.
    EXPECT_EQ(out.voxelMap.Find(12345), -1);
}

TEST(VoxelBuilder, NumberUVsLandInTheCellOfTheirPalette) {
    CubeMesh mesh(12);
    for (int colour = 0; colour < 12; ++colour) mesh.AddFace({colour + 0.5f, 0.5f, 0.5f}, 4, colour);
    VoxelDecomposition out;
    const int rows = 4, cols = 8;
    VoxelBuilder::Decompose(mesh.Arrays(), mesh.Palette(), rows, cols, out);
    ASSERT_EQ(out.uv2.size(), mesh.vertices.size());
    for (size_t vertex = 0; vertex < mesh.vertices.size(); ++vertex) {
        const int p = static_cast<int>(vertex / 4) + 1;   // four vertices per face, palettes from 1
        // UV rows count from the bottom while palettes fill the grid from the top: palette 8 has
        // column 0 and row 4 - 1 - 1 = 2.
        const int column = p % cols, rowFromBottom = rows - 1 - p / cols;
        const Vector2 uv = out.uv2[vertex];
        EXPECT_GE(uv.x, column / float(cols));
        EXPECT_LE(uv.x, (column + 1) / float(cols));
        EXPECT_GE(uv.y, rowFromBottom / float(rows));
        EXPECT_LE(uv.y, (rowFromBottom + 1) / float(rows));
    }
    // palette 1 sits right of the top-left cell, palette 8 starts the second row
    EXPECT_EQ(VoxelBuilder::NumberCell(1, rows, cols), Vector2(1, 3));
    EXPECT_EQ(VoxelBuilder::NumberCell(8, rows, cols), Vector2(0, 2));
    // Corner plus cell, times the cell size: (1 + 1) * 0.125 = 0.25 and (0 + 3) * 0.25 = 0.75.
    EXPECT_EQ(VoxelBuilder::GetCellUV({1, 0}, {1, 3}, {0.125f, 0.25f}), Vector2(0.25f, 0.75f));
}

TEST(VoxelBuilder, TwoColoursOnOneCubeStopTheBuildKeepingWhatWasBuilt) {
    CubeMesh mesh(2);
    mesh.AddFace({0.5f, 0.5f, 0.5f}, 0, 0);
    mesh.AddFace({0.5f, 0.5f, 0.5f}, 1, 1);
    VoxelDecomposition out;
    EXPECT_EQ(ErrorOf([&] { VoxelBuilder::Decompose(mesh.Arrays(), mesh.Palette(), 4, 8, out); }),
              "voxel palette is not matched: 1 -> 2");
    EXPECT_EQ(out.voxelMap.Count(), 1u);
    // The second colour was registered before the mismatch stopped the build, so both UVs are
    // there.
    EXPECT_EQ(out.paletteUVs.size(), 2u);
}

TEST(VoxelBuilder, RefusesMeshesItCannotNumber) {
    VoxelDecomposition out;
    CubeMesh empty;
    EXPECT_EQ(ErrorOf([&] { VoxelBuilder::Decompose(empty.Arrays(), empty.Palette(), 4, 8, out); }),
              "model mesh has no triangles.");

    CubeMesh noUVs;
    noUVs.AddFace({0.5f, 0.5f, 0.5f}, 0, 0);
    noUVs.uvs.clear();
    EXPECT_NE(ErrorOf([&] { VoxelBuilder::Decompose(noUVs.Arrays(), noUVs.Palette(), 4, 8, out); })
                  .find("model mesh has no normals or UVs"),
              std::string::npos);

    CubeMesh tooFar;
    tooFar.AddFace({0.5f, 0.5f, 0.5f}, 0, 0);
    tooFar.AddFace({256.5f, 0.5f, 0.5f}, 0, 0);   // doubled centre 513
    // Each face has two triangles, so the second face starts at triangle 2.
    EXPECT_EQ(ErrorOf([&] { VoxelBuilder::Decompose(tooFar.Arrays(), tooFar.Palette(), 4, 8, out); }),
              "voxel is outside the model size limit: triangle=2");
}

TEST(VoxelBuilder, PaletteSizeLimits) {
    struct Case {
        int paletteSize, rows, cols;
        const char* error;
    };
    // paletteSize includes palette 0, so 30 colours give 31. A 3 x 8 grid has 24 cells: size 24
    // just fits and 25 does not.
    const Case cases[] = {
        {31, 4, 8, ""},   // 30 colours
        {32, 4, 8, "paletteSize=32 is not less than 32."},
        {25, 3, 8, "numbers map is too small: paletteSize=25"},
        {24, 3, 8, ""},
        {1, 4, 8, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { VoxelBuilder::CheckPaletteSize(c.paletteSize, c.rows, c.cols); }), c.error)
            << c.paletteSize;
}

TEST(VoxelBuilder, ListsVoxelsByPaletteInKeyOrder) {
    CubeMesh mesh(3);
    const int colours[] = {1, 0, 1, 2, 0, 1};
    // The faces lie two units apart, so no two share a cube and six voxels come out.
    for (int i = 0; i < 6; ++i) mesh.AddFace({i * 2 + 0.5f, 0.5f, 0.5f}, 3, colours[i]);
    VoxelDecomposition out;
    VoxelBuilder::Decompose(mesh.Arrays(), mesh.Palette(), 4, 8, out);
    std::vector<Voxel>& voxels = out.voxels;
    std::vector<std::vector<int32_t>> byPalette;
    std::vector<int32_t> rest;
    VoxelBuilder::ListByPalette(voxels, static_cast<int32_t>(out.paletteUVs.size()) + 1, byPalette, rest);
    ASSERT_EQ(voxels.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(voxels[i].Index, i);
    // Colours 1, 0 and 2 become palettes 1, 2 and 3 with 3, 2 and 1 voxels; palette 0 has none.
    EXPECT_EQ(rest, (std::vector<int32_t>{0, 3, 2, 1}));
    EXPECT_EQ(std::accumulate(rest.begin(), rest.end(), 0), 6);
    ASSERT_EQ(byPalette[1].size(), 3u);
    // Palette 1 holds voxels 0, 2 and 5, in that order.
    EXPECT_EQ(byPalette[1][2], 5);
    // A voxel also stores its position in its palette's list, and the two must agree.
    for (size_t p = 0; p < byPalette.size(); ++p)
        for (size_t slot = 0; slot < byPalette[p].size(); ++slot)
            EXPECT_EQ(voxels[static_cast<size_t>(byPalette[p][slot])].mPaletteSlot, static_cast<int32_t>(slot));
}

TEST(VoxelBuilder, ASmallerModelAfterABigOneGivesTheStorageBack) {
    const CubeMesh big = CubeMesh::Ball(12, 3), small = CubeMesh::Ball(2, 3);
    VoxelDecomposition out;
    VoxelBuilder::Decompose(big.Arrays(), big.Palette(), 4, 8, out);
    const size_t bigVoxels = out.voxels.size();
    VoxelBuilder::Decompose(small.Arrays(), small.Palette(), 4, 8, out);
    // The second model must be less than a tenth of the first, so that storage kept from the first
    // run would break the capacity limits below.
    ASSERT_LT(out.voxels.size() * 10, bigVoxels);
    EXPECT_LE(out.voxels.capacity(), out.voxels.size() + out.voxels.size() / 4);
    EXPECT_LE(out.triangleVoxels.capacity(), out.triangleVoxels.size() + out.triangleVoxels.size() / 4);
    EXPECT_LE(out.uv2.capacity(), out.uv2.size() + out.uv2.size() / 4);
    // and the result is the small model's own
    VoxelDecomposition fresh;
    // A new output object gives the expected values; leftovers of the big model in the reused one
    // would show as differences.
    VoxelBuilder::Decompose(small.Arrays(), small.Palette(), 4, 8, fresh);
    ASSERT_EQ(out.voxels.size(), fresh.voxels.size());
    EXPECT_EQ(out.triangleVoxels, fresh.triangleVoxels);
    EXPECT_EQ(out.uv2, fresh.uv2);
    for (size_t i = 0; i < fresh.voxels.size(); ++i) EXPECT_EQ(out.voxels[i].OriginHash, fresh.voxels[i].OriginHash);
}
