/*
 * Covers the CPU side of a mesh without any GL context: channel storage, version counters, range
 * writes, validation, index width and bounds. Most tests start from the same four-vertex quad,
 * write to it, and read it back through views. Setters report success as a bool, and refusals must
 * leave the earlier data whole.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include "engine/runtime/Log.h"

namespace kubrin {
namespace {

// One unit quad in the z = 0 plane facing -z (towards a camera at -z).
std::unique_ptr<Mesh> Quad() {
    auto m = std::make_unique<Mesh>();
    // The corners go bottom left, top left, bottom right, top right. Both triangles share the edge
    // between 1 and 2 and wind the same way, so they face the same side.
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    m->SetUVs(0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    m->SetUVs(1, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
    m->SetTriangles({0, 1, 2, 2, 1, 3}, IndexFormat::UInt16);
    return m;
}

TEST(Mesh, ViewsShareStorageAndCopiesDoNot) {
    auto m = Quad();
    auto view = m->UV(1);
    EXPECT_EQ(view.data(), m->UV(1).data());   // no copy per call
    // A view would follow later writes to the mesh, while GetUVs returns a vector the caller owns
    // and can hand back with SetUVs.
    auto copy = m->GetUVs(1);
    copy[2] = Vector2(9, 9);
    EXPECT_EQ(m->UV(1)[2], Vector2(0.5f, 0.5f));   // editing the copy leaves the mesh alone
    ASSERT_TRUE(m->SetUVs(1, std::move(copy)));
    EXPECT_EQ(m->UV(1)[2], Vector2(9, 9));
    // A channel number that does not exist reads as empty rather than failing.
    EXPECT_TRUE(m->UV(5).empty());
    EXPECT_EQ(m->Triangles().size(), 6u);
    EXPECT_EQ(m->TriangleCount(), 2);
}

TEST(Mesh, GeometryVersionIgnoresUVAndNormalWrites) {
    auto m = Quad();
    const uint64_t g = m->GeometryVersion();
    const uint64_t uv = m->UVVersion(1);
    // The first argument is the channel and the second the first vertex, so this writes vertices 2
    // and 3.
    m->SetUVs(1, 2, std::vector<Vector2>{{1, 1}, {2, 2}});
    m->SetUVs(1, m->GetUVs(1));
    m->RecalculateNormals();
    EXPECT_EQ(m->GeometryVersion(), g);
    EXPECT_GT(m->UVVersion(1), uv);
    m->SetTriangles({0, 2, 1});
    EXPECT_GT(m->GeometryVersion(), g);
    const uint64_t g2 = m->GeometryVersion();
    // The same positions go back in and the version still rises: it counts writes, not
    // differences.
    m->SetVertices(m->GetVertices());
    EXPECT_GT(m->GeometryVersion(), g2);
}

TEST(Mesh, SubRangeWriteChangesOnlyThatRange) {
    auto m = Quad();
    const std::vector<Vector2> two = {{3, 3}, {4, 4}};
    ASSERT_TRUE(m->SetUVs(1, 1, two));
    EXPECT_EQ(m->UV(1)[0], Vector2(0.5f, 0.5f));
    EXPECT_EQ(m->UV(1)[1], Vector2(3, 3));
    EXPECT_EQ(m->UV(1)[2], Vector2(4, 4));
    EXPECT_EQ(m->UV(1)[3], Vector2(0.5f, 0.5f));
}

TEST(Mesh, RangeWritersOverwriteInPlaceAndRefuseWhatDoesNotFit) {
    auto m = Quad();
    m->SetNormals(std::vector<Vector3>(4, Vector3(0, 0, -1)));
    const uint64_t g = m->GeometryVersion();
    // Vertices 2 and 3 are replaced. With (0, 0, 0) and (0, 1, 0) left in place, the y range
    // becomes -3 to 1, x reaches 5 and z reaches 2.
    ASSERT_TRUE(m->SetVertices(2, std::vector<Vector3>{{5, 0, 0}, {5, -3, 2}}));
    EXPECT_EQ(m->Vertices()[1], Vector3(0, 1, 0));
    EXPECT_EQ(m->Vertices()[3], Vector3(5, -3, 2));
    EXPECT_GT(m->GeometryVersion(), g);
    EXPECT_EQ(m->GetBounds().Min(), Vector3(0, -3, 0)) << "bounds widen to take the new points";
    EXPECT_EQ(m->GetBounds().Max(), Vector3(5, 1, 2));
    ASSERT_TRUE(m->SetNormals(0, std::vector<Vector3>{{1, 0, 0}}));
    EXPECT_EQ(m->Normals()[0], Vector3(1, 0, 0));
    EXPECT_EQ(m->Normals()[1], Vector3(0, 0, -1));
    // Only the second triangle is replaced, leaving 0, 1, 2, 3, 3, 3.
    ASSERT_TRUE(m->SetTriangles(3, std::vector<uint32_t>{3, 3, 3}));
    EXPECT_EQ(m->Triangles()[2], 2u);
    EXPECT_EQ(m->Triangles()[5], 3u);

    // The capture has to exist before the table, because the writes run while the table is being
    // filled, not in the loop.
    Log::Capture capture;
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"vertices past the end", m->SetVertices(3, std::vector<Vector3>(2))},
        {"normals past the end", m->SetNormals(5, std::vector<Vector3>(1))},
        {"indices past the end", m->SetTriangles(4, std::vector<uint32_t>{0, 1, 2})},
        {"index past the vertices", m->SetTriangles(0, std::vector<uint32_t>{0, 1, 4})},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.ok) << c.name;
    EXPECT_EQ(m->Triangles()[0], 0u) << "a refused write changes nothing";
    // The last refused write would have put 4 here, so the indices must be checked before any of
    // them is stored.
    EXPECT_EQ(m->Triangles()[2], 2u);
    EXPECT_TRUE(capture.Contains("SetTriangles"));

    Mesh big;
    big.SetVertices(std::vector<Vector3>(70000));
    // 70000 vertices are accepted with 16-bit indices as long as the indices themselves fit; here
    // all of them are 0.
    ASSERT_TRUE(big.SetTriangles(std::vector<uint32_t>(6, 0u), IndexFormat::UInt16));
    EXPECT_FALSE(big.SetTriangles(0, std::vector<uint32_t>{0, 1, 69999})) << "does not fit 16 bits";
    // Widening keeps the stored indices and lets the write refused above succeed.
    ASSERT_TRUE(big.SetIndexFormat(IndexFormat::UInt32));
    EXPECT_TRUE(big.SetTriangles(0, std::vector<uint32_t>{0, 1, 69999}));
}

TEST(Mesh, RefusesInconsistentData) {
    auto m = Quad();
    Log::Capture capture;
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"normals too short", m->SetNormals({{0, 0, 1}})},
        {"uv too long", m->SetUVs(0, std::vector<Vector2>(5))},
        {"bad uv channel", m->SetUVs(2, std::vector<Vector2>(4))},
        {"uv range past end", m->SetUVs(1, 3, std::vector<Vector2>(2))},
        {"index past vertices", m->SetTriangles({0, 1, 4})},
        {"not a multiple of three", m->SetTriangles({0, 1})},
    };
    // Each case breaks one rule: per-vertex channels need exactly 4 entries here, a range must end
    // by vertex 4, indices must stay below 4 and come in threes.
    for (const auto& c : cases) EXPECT_FALSE(c.ok) << c.name;
    EXPECT_EQ(m->Triangles().size(), 6u);
    EXPECT_EQ(m->UV(0).size(), 4u);
    EXPECT_TRUE(capture.Contains("SetTriangles"));
}

TEST(Mesh, IndexFormatLimits) {
    Mesh m;
    m.SetVertices(std::vector<Vector3>(70000));
    Log::Capture capture;
    EXPECT_FALSE(m.SetTriangles({0, 1, 69999}, IndexFormat::UInt16));
    EXPECT_TRUE(m.SetTriangles({0, 1, 69999}, IndexFormat::UInt32));
    // Index 69999 is in use and exceeds 65535, so narrowing is refused and the format stays as it
    // was.
    EXPECT_FALSE(m.SetIndexFormat(IndexFormat::UInt16));
    EXPECT_EQ(m.GetIndexFormat(), IndexFormat::UInt32);
    Mesh small;
    small.SetVertices(std::vector<Vector3>(3));
    ASSERT_TRUE(small.SetTriangles({0, 1, 2}));
    EXPECT_TRUE(small.SetIndexFormat(IndexFormat::UInt32));
    EXPECT_TRUE(small.IndexIs32Bit());
}

TEST(Mesh, ReleaseKeepsEverythingWithoutAContext) {
    // Headless logic and tests read the channels as ever: with no GL context
    // no upload happens, so nothing is given up.
    auto m = Quad();
    m->SetNormals(std::vector<Vector3>(4, Vector3(0, 0, -1)));
    m->ReleaseAfterUpload(Mesh::ChannelBit(Mesh::kNormal) | Mesh::ChannelBit(Mesh::kUV0));
    // Binding fails without a context, so the release requested above never takes effect.
    EXPECT_FALSE(m->BindForDraw());
    EXPECT_EQ(m->Normals().size(), 4u);
    EXPECT_EQ(m->UV(0).size(), 4u);
    EXPECT_FALSE(m->IsReleased(Mesh::kNormal));
    EXPECT_EQ(m->ReleasedElements(Mesh::kUV0), 0u);
    Log::Capture log;
    m->ReleaseAfterUpload(Mesh::ChannelBit(Mesh::kPosition));
    EXPECT_TRUE(log.Contains("positions and indices stay")) << "positions are never released";
}

TEST(Mesh, NewVertexCountResizesOtherChannels) {
    auto m = Quad();
    m->SetVertices(std::vector<Vector3>(6, Vector3(1, 2, 3)));
    // The UV sets grow from 4 to 6 entries to keep one per vertex.
    EXPECT_EQ(m->UV(0).size(), 6u);
    EXPECT_EQ(m->UV(1).size(), 6u);
    EXPECT_TRUE(m->Normals().empty());   // never set, stays absent
}

TEST(Mesh, BoundsFollowVertices) {
    Mesh m;
    m.SetVertices({{-1, 2, 3}, {3, -2, 5}});
    const Bounds& b = m.GetBounds();
    // The centre is the midpoint of each range, such as (-1 + 3) / 2 = 1 for x, and the extents
    // are half the size, (3 + 1) / 2 = 2.
    EXPECT_EQ(b.center, Vector3(1, 0, 4));
    EXPECT_EQ(b.extents, Vector3(2, 2, 1));
    m.Clear();
    EXPECT_EQ(m.VertexCount(), 0);
    EXPECT_TRUE(m.Triangles().empty());
}

TEST(Mesh, RecalculatedNormalsPointToTheFront) {
    auto m = Quad();   // cross(b - a, c - a) = cross((0,1,0), (1,0,0)) = (0,0,-1)
    m->RecalculateNormals();
    ASSERT_EQ(m->Normals().size(), 4u);
    // Vertices 1 and 2 belong to both triangles, but the two face the same way, so all four
    // normals can be compared exactly.
    for (const Vector3& n : m->Normals()) EXPECT_EQ(n, Vector3(0, 0, -1));
}

}  // namespace
}  // namespace kubrin
