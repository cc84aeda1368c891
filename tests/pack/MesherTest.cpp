// The mesh builder: outer faces only (none into sealed hollows), the template's corners and winding,
// the orientation (upright, facing the camera, not mirrored), palette
// numbering and the palette blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>

#include "Mesher.h"
#include "PackTestUtil.h"
#include "engine/render/Texture2D.h"

namespace kubrin::pack {
namespace {

FrameMesh MeshOf(const VoxelSource& src, PaletteLayout* layout = nullptr) {
    PreparedFrame f;
    std::string error;
    EXPECT_TRUE(PrepareFrame(src.frames[0], f, error)) << error;
    PaletteLayout palette(NumberColours(f.ColourCounts()));
    const Int3 s = f.CentringShift();
    FrameMesh m = BuildMesh(f, {}, palette, Vector3(float(s[0]), float(s[1]), float(s[2])));
    if (layout) *layout = palette;
    return m;
}

// The 2x template's corner of face k, corner c (n -/+ U -/+ V), halved.
Vector3 TemplateCorner(int k, int c) {
    const int axis = k / 2;
    const float sign = (k % 2) ? 1.0f : -1.0f;
    Vector3 n, u, v;
    n[axis] = sign;
    u[(axis + 1) % 3] = 1;
    v[(axis + 2) % 3] = 1;
    if (sign < 0) std::swap(u, v);
    const float su = (c & 1) ? 1.0f : -1.0f, sv = (c & 2) ? 1.0f : -1.0f;
    return (n + u * su + v * sv) * 0.5f;
}

int FaceIndex(const Vector3& n) {
    for (int a = 0; a < 3; ++a) {
        if (n[a] < -0.5f) return 2 * a;
        if (n[a] > 0.5f) return 2 * a + 1;
    }
    return -1;
}

TEST(Mesher, TwoCubesMakeTenFacesInTheTemplatesLayout) {
    const FrameMesh m = MeshOf(test::SourceOf({{0, 0, 0, 0xFF0000}, {1, 0, 0, 0xFF0000}}));
    EXPECT_EQ(m.visibleVoxels, 2);
    ASSERT_EQ(m.faces, 10);
    ASSERT_EQ(m.positions.size(), 40u);
    ASSERT_EQ(m.indices.size(), 60u);
    for (int f = 0; f < m.faces; ++f) {
        const uint32_t base = uint32_t(4 * f);
        // Four vertices of its own, triangles 1,2,0 and 2,1,3.
        const uint32_t expected[6] = {base + 1, base + 2, base, base + 2, base + 1, base + 3};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m.indices[size_t(6 * f + i)], expected[i]) << "face " << f;
        const Vector3 n = m.normals[base];
        const int k = FaceIndex(n);
        ASSERT_GE(k, 0);
        // The cube centre is the face centre minus half the normal; the corners follow the template.
        const Vector3 centre = (m.positions[base] + m.positions[base + 3]) * 0.5f - n * 0.5f;
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m.normals[base + uint32_t(c)], n);
            EXPECT_EQ(m.positions[base + uint32_t(c)], centre + TemplateCorner(k, c)) << "face " << f << " corner " << c;
            EXPECT_EQ(m.uvs[base + uint32_t(c)], m.uvs[base]);
        }
        // Both triangles face outwards (the renderer's front: cross(b - a, c - a)).
        for (int t = 0; t < 2; ++t) {
            const Vector3& a = m.positions[m.indices[size_t(6 * f + 3 * t)]];
            const Vector3& b = m.positions[m.indices[size_t(6 * f + 3 * t + 1)]];
            const Vector3& c = m.positions[m.indices[size_t(6 * f + 3 * t + 2)]];
            EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), n), 0.0f) << "face " << f;
        }
        // Corners on whole numbers.
        for (int c = 0; c < 4; ++c)
            for (int a = 0; a < 3; ++a) EXPECT_EQ(m.positions[base + uint32_t(c)][a], std::round(m.positions[base + uint32_t(c)][a]));
    }
    // The touching faces are gone: no x-facing face on the plane between them (x = 0 after centring).
    for (size_t i = 0; i < m.positions.size(); ++i)
        if (std::abs(m.normals[i].x) > 0.5f) {
            EXPECT_NE(m.positions[i].x, 0.0f);
        }
    // Centred by whole units: a 2 x 1 x 1 box from (-1, -1, -1) to (1, 0, 0).
    EXPECT_EQ(m.boundsMin, Vector3(-1, -1, -1));
    EXPECT_EQ(m.boundsMax, Vector3(1, 0, 0));
}

TEST(Mesher, ALetterFFacesTheCameraUnmirrored) {
    // "F" drawn on the front (y = 0) in x (right) and z (up); one voxel behind it.
    constexpr Rgb kStem = 0x102030, kTop = 0x405060, kMiddle = 0x708090, kBack = 0xA0B0C0;
    std::vector<SourceVoxel> v;
    for (int z = 0; z < 5; ++z) v.push_back({0, 0, z, kStem});
    for (int x = 1; x < 4; ++x) v.push_back({x, 0, 4, kTop});
    for (int x = 1; x < 3; ++x) v.push_back({x, 0, 2, kMiddle});
    v.push_back({0, 1, 0, kBack});
    PaletteLayout palette({});
    const FrameMesh m = MeshOf(test::SourceOf(v), &palette);
    // What the game camera sees: the model turned 180 degrees about y, the
    // camera on -z looking along +z, x to the right, y up.
    std::map<Rgb, Vector3> centre;
    std::map<Rgb, int> count;
    bool frontFacesCamera = false;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vector3 p = m.positions[i], n = m.normals[i];
        const Vector3 world(-p.x, p.y, -p.z), worldNormal(-n.x, n.y, -n.z);
        Rgb colour = 0;
        for (Rgb c : palette.Colours())
            if (palette.UV(palette.IndexOf(c)) == m.uvs[i]) colour = c;
        centre[colour] = centre[colour] + world;
        ++count[colour];
        if (colour == kTop && worldNormal == Vector3(0, 0, -1)) frontFacesCamera = true;
    }
    for (auto& [c, p] : centre) p = p / float(count[c]);
    EXPECT_TRUE(frontFacesCamera);
    EXPECT_GT(centre[kTop].x, centre[kStem].x + 1.0f);      // the bars reach to the right
    EXPECT_GT(centre[kTop].y, centre[kMiddle].y + 1.0f);    // the long bar is on top
    EXPECT_GT(centre[kTop].y, centre[kStem].y + 1.0f);
    EXPECT_GT(centre[kBack].z, centre[kStem].z + 0.5f);     // the back voxel is further from the camera
    EXPECT_LT(centre[kBack].y, centre[kStem].y);
}

TEST(Mesher, OnlyVoxelsWithAnOpenFaceCountAndTheirColours) {
    std::vector<SourceVoxel> v;
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) v.push_back({x, y, z, (x == 1 && y == 1 && z == 1) ? Rgb(0x00FF00) : Rgb(0xFF0000)});
    PreparedFrame f;
    std::string error;
    ASSERT_TRUE(PrepareFrame(test::SourceOf(v).frames[0], f, error));
    EXPECT_EQ(f.allVoxels, 27);
    EXPECT_EQ(f.visibleVoxels, 26);
    EXPECT_EQ(f.ColourCounts(), (std::map<Rgb, int>{{0xFF0000, 26}}));
    const Int3 s = f.CentringShift();
    const FrameMesh m = BuildMesh(f, {}, PaletteLayout({0xFF0000}), Vector3(float(s[0]), float(s[1]), float(s[2])));
    EXPECT_EQ(m.faces, 54);
}

// A 5 x 5 x 5 block whose centre cell is air: the six voxels around it have
// their own colour, so what is left of the model shows in the palette too.
std::vector<SourceVoxel> BlockAroundAHollow(std::initializer_list<Int3> alsoEmpty = {}) {
    auto empty = [&](int x, int y, int z) {
        if (x == 2 && y == 2 && z == 2) return true;
        for (const Int3& e : alsoEmpty)
            if (e == Int3{x, y, z}) return true;
        return false;
    };
    std::vector<SourceVoxel> v;
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                if (empty(x, y, z)) continue;
                const bool lining = std::abs(x - 2) + std::abs(y - 2) + std::abs(z - 2) == 1;
                v.push_back({x, y, z, lining ? Rgb(0x00FF00) : Rgb(0xFF0000)});
            }
    return v;
}

TEST(Mesher, OnlyFacesOnAirReachedFromOutsideTheModelCount) {
    // A wall across the whole box with a voxel on either side: the air on both
    // sides touches the box only on its faces, so the fill has to go around.
    std::vector<SourceVoxel> wall{{0, 2, 2, 0x0000FF}, {4, 2, 2, 0x0000FF}};
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 5; ++y) wall.push_back({2, y, z, 0xFF0000});
    struct Case {
        const char* name;
        std::vector<SourceVoxel> voxels;
        int allVoxels, outsideVoxels, faces;
        std::map<Rgb, int> colours;
        bool onlyOuterSurface;   // every face on the outside of the 5 x 5 x 5 block
    } cases[] = {
        // The sealed cell's six faces and the lining voxels go; the lining's colour with them.
        {"sealed hollow", BlockAroundAHollow(), 124, 98, 150, {{0xFF0000, 98}}, true},
        // A tunnel out along +x keeps every face around the hollow and the tunnel.
        {"hollow open through one hole", BlockAroundAHollow({{3, 2, 2}, {4, 2, 2}}), 122, 106, 162,
         {{0xFF0000, 101}, {0x00FF00, 5}}, false},
        // A notch cut from an edge of the block meets a hollow cell only along an edge: air
        // passes through faces, so that cell stays sealed; the notch itself adds four faces.
        {"hollow touching a notch along an edge", BlockAroundAHollow({{0, 0, 2}, {1, 1, 2}}), 122, 97, 152,
         {{0xFF0000, 97}}, false},
        {"wall across the box", wall, 27, 27, 2 * 25 + 4 * 5 + 2 * 6, {{0xFF0000, 25}, {0x0000FF, 2}}, false},
    };
    for (const Case& c : cases) {
        PreparedFrame f;
        std::string error;
        ASSERT_TRUE(PrepareFrame(test::SourceOf(c.voxels).frames[0], f, error)) << c.name << ": " << error;
        EXPECT_EQ(f.allVoxels, c.allVoxels) << c.name;
        EXPECT_EQ(f.visibleVoxels, c.outsideVoxels) << c.name;
        EXPECT_EQ(f.ColourCounts(), c.colours) << c.name;
        PaletteLayout palette(NumberColours(f.ColourCounts()));
        const FrameMesh m = BuildMesh(f, {}, palette, Vector3());
        EXPECT_EQ(m.visibleVoxels, c.outsideVoxels) << c.name;
        EXPECT_EQ(m.faces, c.faces) << c.name;
        if (!c.onlyOuterSurface) continue;
        for (const Vector3& p : m.positions) {
            const bool onSurface = p.x == m.boundsMin.x || p.x == m.boundsMax.x || p.y == m.boundsMin.y ||
                                   p.y == m.boundsMax.y || p.z == m.boundsMin.z || p.z == m.boundsMax.z;
            EXPECT_TRUE(onSurface) << c.name << ": corner " << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST(Mesher, PaletteNumbersFollowFrequencyThenRgbAndFacesComeInThatOrder) {
    std::vector<SourceVoxel> v;
    for (int x = 0; x < 5; ++x) v.push_back({x, 0, 0, 0x0000FF});
    for (int x = 0; x < 3; ++x) v.push_back({x, 0, 1, 0xFF0000});
    for (int x = 0; x < 3; ++x) v.push_back({x, 0, 2, 0x00FF00});
    PaletteLayout palette({});
    const FrameMesh m = MeshOf(test::SourceOf(v), &palette);
    EXPECT_EQ(palette.Colours(), (std::vector<Rgb>{0x0000FF, 0x00FF00, 0xFF0000}));
    // Colours first appear in the triangle list in that order, each in one run.
    std::vector<Vector2> runs;
    for (uint32_t i : m.indices)
        if (runs.empty() || !(runs.back() == m.uvs[i])) runs.push_back(m.uvs[i]);
    ASSERT_EQ(runs.size(), 3u);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(runs[size_t(p)], palette.UV(p));
}

TEST(Mesher, PaletteLookupLandsInsideEachColoursBlock) {
    for (int n : {1, 8, 9, 17, 30}) {
        std::vector<Rgb> colours;
        for (int i = 0; i < n; ++i) colours.push_back(MakeRgb(uint8_t(10 + 7 * i), uint8_t(200 - 5 * i), uint8_t(3 * i)));
        const PaletteLayout layout(colours);
        Texture2D texture(layout.Width(), layout.Height(), TextureFormat::RGBA32, false);
        ASSERT_TRUE(texture.LoadRawTextureData(layout.Pixels()));
        texture.SetWrapMode(TextureWrapMode::Clamp);
        for (int i = 0; i < n; ++i) {
            const Vector2 uv = layout.UV(i);
            // The colouring core's lookup: nint with ties to even.
            const int x = int(std::nearbyint(uv.x * float(layout.Width())));
            const int y = int(std::nearbyint(uv.y * float(layout.Height())));
            EXPECT_EQ(x / 2, i % PaletteLayout::kColumns) << n << " colours, index " << i;
            EXPECT_EQ(y / 2, i / PaletteLayout::kColumns) << n << " colours, index " << i;
            const Color32 expected(RedOf(colours[size_t(i)]), GreenOf(colours[size_t(i)]), BlueOf(colours[size_t(i)]), 255);
            EXPECT_EQ(texture.GetPixel32(x, y), expected);
            // Bilinear sampling at the block centre reads only that block.
            EXPECT_EQ(Color32(texture.GetPixelBilinear(uv.x, uv.y)), expected) << n << " colours, index " << i;
        }
    }
}

TEST(Mesher, ReductionKeepsTheMostUsedColourOfEachMergedGroup) {
    std::map<Rgb, int> counts;
    // Ten near-identical reds (one used most), a blue and a green.
    for (int i = 0; i < 10; ++i) counts[MakeRgb(uint8_t(240 + i), 10, 10)] = (i == 3) ? 50 : 5;
    counts[0x0000FF] = 20;
    counts[0x00FF00] = 20;
    const auto mapping = ReduceColours(counts, 3);
    EXPECT_EQ(mapping.size(), counts.size());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(mapping.at(MakeRgb(uint8_t(240 + i), 10, 10)), MakeRgb(243, 10, 10));
    EXPECT_EQ(mapping.at(0x0000FF), Rgb(0x0000FF));
    EXPECT_EQ(mapping.at(0x00FF00), Rgb(0x00FF00));
}

TEST(Mesher, DeltaE76IsTheCielabDistanceFromSrgbD65) {
    struct Case {
        Rgb a, b;
        double expected;
    };
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 100.0},                 // L* 100 to 0
        {0xFF0000, 0x000000, 117.327},               // red: L* 53.24, a* 80.09, b* 67.20
        {0x777777, 0x000000, 50.034},                // grey 119: L* 50
        {MakeRgb(120, 80, 60), MakeRgb(120, 83, 60), 2.226},
        {MakeRgb(120, 80, 60), MakeRgb(120, 80, 64), 2.381},
        {0x336699, 0x336699, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DeltaE76(c.a, c.b), c.expected, 1e-3) << std::hex << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(DeltaE76(c.a, c.b), DeltaE76(c.b, c.a));
    }
}

// Colours below a just-noticeable difference of a kept one join it, the most
// used first; just above it they stay; and a colour near only a merged one
// stays (no chain of small steps).
TEST(Mesher, NearColoursMergeIntoTheMostUsedWithinAJustNoticeableDifference) {
    const Rgb base = MakeRgb(120, 80, 60);
    const std::map<Rgb, int> counts = {
        {base, 50},
        {MakeRgb(124, 80, 60), 10},   // 2.01 from base: merges
        {MakeRgb(120, 83, 60), 5},    // 2.23 from base: merges
        {MakeRgb(120, 80, 64), 5},    // 2.38 from base: stays
        {MakeRgb(120, 84, 60), 5},    // 2.97 from base: stays
        {MakeRgb(125, 80, 60), 5},    // 2.51 from base, 0.50 from the merged (124, 80, 60): stays
        {0x0000FF, 5},
    };
    const std::map<Rgb, Rgb> mapping = MergeNearColours(counts);
    EXPECT_EQ(mapping, (std::map<Rgb, Rgb>{{MakeRgb(124, 80, 60), base}, {MakeRgb(120, 83, 60), base}}));

    // The most used of a near pair is the one kept, whichever comes first by value.
    EXPECT_EQ(MergeNearColours({{MakeRgb(10, 10, 10), 1}, {MakeRgb(11, 11, 11), 9}}),
              (std::map<Rgb, Rgb>{{MakeRgb(10, 10, 10), MakeRgb(11, 11, 11)}}));
    EXPECT_TRUE(MergeNearColours({}).empty());
}

}  // namespace
}  // namespace kubrin::pack
