/*
 * Checks the voxel arithmetic the colouring rests on: packing a triangle into the key of its voxel
 * and back, finding face directions, collecting palette colours, laying out number UVs and the
 * doubled cube template. The triangles mostly come from CubeMesh, while expected keys come from
 * the local Key function, so packing is compared with a second, independent formula. GetVoxelHash
 * finds the diagonal of a face, and the faces of one cube meet in one key through it. The last
 * test covers the tolerance and angle helpers of MathUtil.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/MathUtil.h"
#include "core/Voxel.h"
#include "CubeMesh.h"

using namespace kubrin;
using kubrin::test::CubeMesh;

namespace {
// Takes doubled coordinates, since voxel centres lie on halves. Each is shifted by 512 and given
// ten bits, x highest: Key(3, 1, -5) packs 515, 513 and 507.
int32_t Key(int x2, int y2, int z2) { return ((x2 + 512) << 20) | ((y2 + 512) << 10) | (z2 + 512); }
}  // namespace

TEST(Voxel, KeyPacksTheDoubledCentreAndDecodesBack) {
    CubeMesh mesh;
    mesh.AddFace({1.5f, 0.5f, -2.5f}, 5, 0);
    // The two corners on a face's diagonal add up to twice the face centre, which is twice the
    // voxel centre plus the normal. Taking the normal off leaves (3, 1, -5), so the key does not
    // depend on which face the triangle is from.
    const int32_t key = Voxel::GetVoxelHash(mesh.vertices[0], mesh.vertices[1], mesh.vertices[2], mesh.normals[0]);
    EXPECT_EQ(key, Key(3, 1, -5));
    Voxel voxel(key);
    EXPECT_EQ(voxel.OriginHash, key);
    // Decoding reverses the packing: (515 - 512) / 2 = 1.5.
    EXPECT_EQ(voxel.Origin.x, 1.5f);
    EXPECT_EQ(voxel.Origin.y, 0.5f);
    EXPECT_EQ(voxel.Origin.z, -2.5f);
    EXPECT_EQ(voxel.ToString(), "Voxel:(1.5, 0.5, -2.5)");
}

TEST(Voxel, AllTwelveTrianglesOfACubeShareOneKeyAndSetEveryFaceFlag) {
    CubeMesh mesh;
    const Vector3 centre(-3.5f, 10.5f, 0.5f);
    mesh.AddCube(centre, 0);
    ASSERT_EQ(mesh.triangles.size(), 36u);
    // The centre (-3.5, 10.5, 0.5) doubled. The voxel starts with its key only and gets its faces
    // from the loop.
    Voxel voxel(Key(-7, 21, 1));
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const auto& t = mesh.triangles;
        const Vector3& n = mesh.normals[t[i]];
        EXPECT_EQ(Voxel::GetVoxelHash(mesh.vertices[t[i]], mesh.vertices[t[i + 1]], mesh.vertices[t[i + 2]], n),
                  voxel.OriginHash)
            << "triangle " << i / 3;
        // A triangle is recorded by the position of its first index, a multiple of 3, so the
        // twelfth entry is 33. The normal picks the face flag to set, and two triangles set the
        // same one.
        voxel.AddTriangleIndex3(static_cast<int32_t>(i), n);
    }
    EXPECT_EQ(voxel.FaceFlags, 0x3F);
    EXPECT_EQ(voxel.GetTriangleIndex3s().size(), 12u);
    EXPECT_EQ(voxel.GetTriangleIndex3s()[11], 33);
}

TEST(Voxel, KeyRoundsTiesToEvenAndFlagsMissingDiagonals) {
    struct Case {
        Vector3 a, b, c, normal;
        int32_t key;
    };
    // On a unit face the edges are 1 long and the diagonal is 2 by the sum of differences, so a
    // limit of 1.5 tells them apart. The limit is strict: in the fourth case b and c are exactly
    // 1.5 apart and do not count. In the last, x is 300 + 300 - 1 = 599, and 599 + 512 = 1111 is
    // above the 1023 that ten bits hold.
    const Case cases[] = {
        // a + b - normal = (2.5, 0, 0): rounds to 2
        {{0, 0, 0}, {2.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, Key(2, 0, 0)},
        // (3.5, 0, 0) rounds to 4
        {{0, 0, 0}, {3.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, Key(4, 0, 0)},
        // the diagonal is the pair (b, c): (0, 3, 0) - (0, 1, 0)
        {{0, 0, 0}, {0, 0.5f, 0}, {0, 2.5f, 0}, {0, 1, 0}, Key(0, 2, 0)},
        // no pair more than 1.5 apart (L1)
        {{0, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, -1},
        // beyond the key's range
        {{300, 0, 0}, {300, 1, 1}, {300, 0, 1}, {1, 0, 0}, Voxel::OutOfRangeHash},
    };
    for (const Case& c : cases) EXPECT_EQ(Voxel::GetVoxelHash(c.a, c.b, c.c, c.normal), c.key);

    // The key -1 has all bits set, so each field reads 1023 and decodes to (1023 - 512) / 2 =
    // 255.5. For x this holds only if the sign bits are masked off after the shift.
    const Vector3 origin = Voxel(-1).Origin;
    EXPECT_EQ(origin.x, 255.5f);
    EXPECT_EQ(origin.y, 255.5f);
    EXPECT_EQ(origin.z, 255.5f);
}

TEST(Voxel, NormalIndexTakesTheFirstDominantAxis) {
    struct Case {
        Vector3 normal;
        int32_t index;
    };
    // Even indices are the negative directions and odd ones the positive, in the order x, y, z.
    // With 0.7 on both x and y the earlier axis wins, while 0.5 is not enough to dominate and
    // gives -1.
    const Case cases[] = {
        {{-1, 0, 0}, 0}, {{1, 0, 0}, 1},       {{0, -1, 0}, 2},       {{0, 1, 0}, 3},
        {{0, 0, -1}, 4}, {{0, 0, 1}, 5},       {{0.7f, 0.7f, 0}, 1},  {{-0.5f, 0.5f, 0.4f}, -1},
        {{0, 0, 0}, -1}, {{0.1f, -0.9f, 0}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Voxel::GetNormalIndex(c.normal), c.index);
    // The two directions of an axis differ only in the lowest bit, so flipping it gives the
    // opposite face: 2 (-y) and 3 (+y).
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Voxel::GetNegNormalIndex(k), k ^ 1);
}

TEST(Voxel, PaletteUVIsTheSharedCornerElseTheCentroid) {
    // Starts empty and is filled by the calls. The number returned counts from 1, so palette 1 is
    // the entry at index 0.
    std::vector<Vector2> palette;
    // two equal UVs: that UV
    EXPECT_EQ(Voxel::GetPalette({0.25f, 0.5f}, {0.9f, 0.9f}, {0.25f, 0.5f}, palette), 1);
    EXPECT_EQ(palette.back().x, 0.25f);
    EXPECT_EQ(palette.back().y, 0.5f);
    // all different: the centroid (0.5, 0.25)
    EXPECT_EQ(Voxel::GetPalette({0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.75f}, palette), 2);
    EXPECT_FLOAT_EQ(palette.back().x, 0.5f);
    EXPECT_FLOAT_EQ(palette.back().y, 0.25f);
    // within 1e-6 (sum of both differences) of a known palette: the same one
    EXPECT_EQ(Voxel::GetPalette({0.2500004f, 0.5000004f}, {0.2500004f, 0.5000004f}, {0, 0}, palette), 1);
    // 1.2e-6 away: a new one, numbered in order of appearance
    EXPECT_EQ(Voxel::GetPalette({0.2500006f, 0.5000006f}, {0.2500006f, 0.5000006f}, {0, 0}, palette), 3);
    // Four calls leave three entries, because the third call matched the first palette.
    EXPECT_EQ(palette.size(), 3u);
}

TEST(Voxel, NumberUVsTurnPerFaceAsTheAtlasExpects) {
    // The cell-local (u, v) of a corner on face k maps to these atlas-cell coordinates.
    using Map = std::function<Vector2(float, float)>;
    const Map expected[6] = {
        [](float u, float v) { return Vector2(1 - v, u); },     [](float u, float v) { return Vector2(v, u); },
        [](float u, float v) { return Vector2(1 - v, u); },     [](float u, float v) { return Vector2(1 - v, 1 - u); },
        [](float u, float v) { return Vector2(u, v); },         [](float u, float v) { return Vector2(1 - u, v); },
    };
    const Vector3 centre(2.5f, -1.5f, 0.5f);
    for (int face = 0; face < 6; ++face) {
        CubeMesh mesh;
        mesh.AddFace(centre, face, 0);
        // The face lies across axis, and u and v run along the next two axes in cyclic order. Face
        // 3 (+y) has axis 1, so u follows z and v follows x.
        const int axis = face / 2, s = (axis + 1) % 3, t = (axis + 2) % 3;
        const Vector3 faceCentre = centre + Voxel::Normals[face] * 0.5f;
        // Both triangles of the quad are tested, since each holds a different three of the four
        // corners.
        for (size_t tri = 0; tri < 6; tri += 3) {
            const auto& ix = mesh.triangles;
            std::array<Vector2, 3> uv;
            Voxel::GetUV2(mesh.vertices[ix[tri]], mesh.vertices[ix[tri + 1]], mesh.vertices[ix[tri + 2]],
                          Voxel::Normals[face], uv);
            for (int v = 0; v < 3; ++v) {
                const Vector3 offset = mesh.vertices[ix[tri + v]] - faceCentre;
                // Only the sign of each offset matters. On face 1 (+x), a corner at y = -0.5 and z
                // = +0.5 is (u, v) = (0, 1), which the map turns into (1, 0).
                const Vector2 want = expected[face](offset[s] < 0 ? 0.0f : 1.0f, offset[t] < 0 ? 0.0f : 1.0f);
                // exact: the corners of the unit cell, no rounding noise
                EXPECT_EQ(uv[v].x, want.x) << "face " << face;
                EXPECT_EQ(uv[v].y, want.y) << "face " << face;
            }
        }
    }
}

TEST(Voxel, NumberUVsOfAFaceWithoutDiagonalUseTheOriginAsCentre) {
    std::array<Vector2, 3> uv;
    // no pair more than 1.5 apart; offsets from (0, 0, 0) along y and z
    // (face +x): (-, -), (+, -), (-, +)
    const Vector3 a(5, -0.5f, -0.5f), b(5, 0.25f, -0.5f), c(5, -0.5f, 0.25f);
    // Makes sure the triangle really lacks a diagonal: b and c are 0.75 + 0.75 = 1.5 apart, which
    // is not above the limit.
    ASSERT_EQ(Voxel::GetVoxelHash(a, b, c, {1, 0, 0}), -1);
    Voxel::GetUV2(a, b, c, {1, 0, 0}, uv);
    EXPECT_EQ(uv[0], Vector2(0, 0));   // (v, u) of (0, 0)
    EXPECT_EQ(uv[1], Vector2(0, 1));   // of (1, 0)
    EXPECT_EQ(uv[2], Vector2(1, 0));   // of (0, 1)
    // A normal with no dominant axis keeps the cell corner instead of failing.
    Voxel::GetUV2({0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, uv);
    EXPECT_EQ(uv[0], Vector2(0, 0));
}

TEST(Voxel, CubeTemplateFacesPointOutwardWithTheirNormals) {
    Voxel::CreateCube2x();
    Voxel::CreateCube2x();   // built once; a second call changes nothing
    for (int face = 0; face < 6; ++face) {
        const Vector3 n = Voxel::Normals[face];
        for (const Vector3& corner : Voxel::sCube2xVertices[face]) {
            // The template is centred on the origin with corners at -1 or +1 on each axis. A
            // corner of the face therefore lies 1 along the normal, and its absolute coordinates
            // add up to 3.
            EXPECT_EQ(Vector3::Dot(corner, n), 1.0f);
            EXPECT_EQ(std::fabs(corner.x) + std::fabs(corner.y) + std::fabs(corner.z), 3.0f);
        }
        for (const Vector3& normal : Voxel::sCube2xNormals[face]) EXPECT_EQ(normal, n);
        const auto& tri = Voxel::sCube2xTriangles[face];
        // The two triangles share the edge between corners 1 and 2 and run along it in opposite
        // directions, which gives both the same front.
        EXPECT_EQ(tri, (std::array<int32_t, 6>{1, 2, 0, 2, 1, 3}));
        for (int i = 0; i < 6; i += 3) {
            const auto& v = Voxel::sCube2xVertices[face];
            const Vector3 front = Vector3::Cross(v[tri[i + 1]] - v[tri[i]], v[tri[i + 2]] - v[tri[i]]);
            EXPECT_GT(Vector3::Dot(front, n), 0.0f) << "face " << face;
        }
    }
}

TEST(MathUtil, ToleranceAndAngleReduction) {
    EXPECT_TRUE(MathUtil::IsEqual(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(MathUtil::IsEqual(1.0f, 1.000002f));
    EXPECT_TRUE(MathUtil::IsZero(-9e-7f));
    // The tolerance of 1e-6 is itself outside: a value must be below it to count as zero.
    EXPECT_FALSE(MathUtil::IsZero(1e-6f));
    struct Case {
        float in, out;
    };
    // Whole turns are removed until the angle lies in -180..180. Both ends stay as they are, so
    // 180 and -180 are kept apart; 725 loses two turns and gives 5.
    const Case cases[] = {{340, -20}, {-340, 20}, {180, 180}, {-180, -180}, {540, 180},
                          {-190, 170}, {725, 5},  {0, 0},     {190, -170}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MathUtil::ReduceAngle(c.in), c.out) << c.in;
}
