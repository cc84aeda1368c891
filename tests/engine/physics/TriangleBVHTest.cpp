#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/VoxelSphere.h"
#include "engine/physics/TriangleBVH.h"

using namespace kubrin;

namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();

// The kernels this processor runs; each must pass every test on its own.
std::vector<TriangleBVH::Kernel> Kernels() {
    std::vector<TriangleBVH::Kernel> kernels = {TriangleBVH::Kernel::Baseline};
    if (TriangleBVH::Supports(TriangleBVH::Kernel::Avx2)) kernels.push_back(TriangleBVH::Kernel::Avx2);
    return kernels;
}

const char* Name(TriangleBVH::Kernel kernel) {
    return kernel == TriangleBVH::Kernel::Avx2 ? "avx2" : "baseline";
}

// Exactly the same hit, to the last bit.
::testing::AssertionResult SameHit(const TriangleHit& a, const TriangleHit& b) {
    if (a.triangle == b.triangle && a.t == b.t && a.u == b.u && a.v == b.v) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "triangle " << a.triangle << " / " << b.triangle << ", t " << a.t
                                         << " / " << b.t << ", u " << a.u << " / " << b.u << ", v " << a.v << " / "
                                         << b.v;
}

// Two triangles facing -z (toward a viewer at negative z): the quad
// x, y in [0, 1] at z = 2 split along its diagonal, and a bigger one at z = 4.
struct Fixture {
    std::vector<Vector3> positions = {
        {0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2},       // quad: (0,1,2) and (0,2,3)
        {-5, -5, 4}, {-5, 15, 4}, {15, -5, 4},            // far triangle, under the quad too
    };
    std::vector<uint32_t> indices = {4, 5, 6, 0, 1, 2, 0, 2, 3};  // far one listed first
};

}  // namespace

TEST(TriangleBVH, CastsAgainstHandBuiltTriangles) {
    Fixture f;
    TriangleBVH bvh;
    bvh.Build(f.positions, f.indices);
    ASSERT_TRUE(bvh.IsBuilt());
    EXPECT_EQ(bvh.TriangleCount(), 3u);

    struct Case {
        const char* what;
        Vector3 origin, direction;
        float maxT;
        bool hit;
        uint32_t triangle;
        float t;
    };
    const Case cases[] = {
        {"front of the near quad, upper triangle", {0.2f, 0.7f, 0}, {0, 0, 1}, kFar, true, 1, 2},
        {"front of the near quad, lower triangle", {0.7f, 0.2f, 0}, {0, 0, 1}, kFar, true, 2, 2},
        {"exactly on the shared diagonal: never slips through", {0.5f, 0.5f, 0}, {0, 0, 1}, kFar, true, 1, 2},
        {"beside the quad: the far triangle", {-2, -2, 0}, {0, 0, 1}, kFar, true, 0, 4},
        {"nearest of two, whatever the order", {0.5f, 0.25f, -10}, {0, 0, 1}, kFar, true, 2, 12},
        {"miss", {7, 7, 0}, {0, 0, 1}, kFar, false, 0, 0},
        {"back faces are not hit", {0.5f, 0.25f, 10}, {0, 0, -1}, kFar, false, 0, 0},
        {"travelling away", {0.5f, 0.25f, 0}, {0, 0, -1}, kFar, false, 0, 0},
        {"max distance short of the hit", {0.5f, 0.25f, 0}, {0, 0, 1}, 1.5f, false, 0, 0},
        {"max distance just reaching it", {0.5f, 0.25f, 0}, {0, 0, 1}, 2.0f, true, 2, 2},
        {"origin between the two: only the far one ahead", {0.5f, 0.25f, 3}, {0, 0, 1}, kFar, true, 0, 1},
        {"t in units of an unnormalised direction", {0.5f, 0.25f, 0}, {0, 0, 4}, kFar, true, 2, 0.5f},
        {"oblique", {0, 0, 0}, Vector3(0.25f, 0.5f, 1), kFar, true, 1, 2},
        {"parallel to the plane", {0.5f, 0.5f, 2}, {1, 0, 0}, kFar, false, 0, 0},
    };
    for (const Case& c : cases) {
        for (TriangleBVH::Kernel kernel : Kernels()) {
            for (bool brute : {false, true}) {
                TriangleHit hit;
                const bool got = brute ? bvh.CastBruteForce(kernel, c.origin, c.direction, c.maxT, hit)
                                       : bvh.Cast(kernel, c.origin, c.direction, c.maxT, hit);
                ASSERT_EQ(got, c.hit) << c.what << (brute ? " (brute force, " : " (") << Name(kernel) << ")";
                if (!got) continue;
                EXPECT_EQ(hit.triangle, c.triangle) << c.what << " (" << Name(kernel) << ")";
                EXPECT_NEAR(hit.t, c.t, 1e-5f) << c.what << " (" << Name(kernel) << ")";
            }
        }
    }
}

TEST(TriangleBVH, BarycentricsLocateTheHitPoint) {
    Fixture f;
    TriangleBVH bvh;
    bvh.Build(f.positions, f.indices);
    TriangleHit hit;
    ASSERT_TRUE(bvh.Cast({0.75f, 0.25f, 0}, {0, 0, 1}, kFar, hit));
    ASSERT_EQ(hit.triangle, 2u);  // (0, 2, 3): a + u (b - a) + v (c - a)
    const Vector3 a = f.positions[0], b = f.positions[2], c = f.positions[3];
    const Vector3 p = a + (b - a) * hit.u + (c - a) * hit.v;
    EXPECT_NEAR(p.x, 0.75f, 1e-6f);
    EXPECT_NEAR(p.y, 0.25f, 1e-6f);
}

// Neighbouring triangles that share an edge are tested as one quad; each
// must still report its own index and barycentrics in its own vertex order,
// whichever of its edges is shared and wherever its vertex list starts.
TEST(TriangleBVH, TrianglesSharingAnEdgeKeepTheirOwnVertexOrder) {
    // Unit squares side by side at z = 2, facing -z. Triangle (0, 3, 2) and
    // (0, 2, 1) of each share the edge 0-2 in opposite directions.
    const uint32_t first[3] = {0, 3, 2}, second[3] = {0, 2, 1};
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    auto square = [&](float x) {
        const uint32_t base = uint32_t(positions.size());
        for (const Vector3& c : {Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(1, 1, 2), Vector3(0, 1, 2)})
            positions.push_back(c + Vector3(x, 0, 0));
        return base;
    };
    for (int r1 = 0; r1 < 3; ++r1)
        for (int r2 = 0; r2 < 3; ++r2) {
            const uint32_t base = square(2.0f * float(3 * r1 + r2));
            for (int k = 0; k < 3; ++k) indices.push_back(base + first[(k + r1) % 3]);
            for (int k = 0; k < 3; ++k) indices.push_back(base + second[(k + r2) % 3]);
        }
    // The same edge in the same direction: the second triangle faces +z.
    const uint32_t base = square(-4);
    for (uint32_t i : {0u, 3u, 2u, 0u, 1u, 2u}) indices.push_back(base + i);

    TriangleBVH bvh;
    bvh.Build(positions, indices);
    ASSERT_EQ(bvh.TriangleCount(), indices.size() / 3);
    const float w[3] = {0.2f, 0.3f, 0.5f};  // a point inside each triangle
    for (uint32_t t = 0; t < indices.size() / 3; ++t) {
        const Vector3 a = positions[indices[3 * t]], b = positions[indices[3 * t + 1]], c = positions[indices[3 * t + 2]];
        const Vector3 p = a * w[0] + b * w[1] + c * w[2];
        const bool facesMinusZ = Vector3::Cross(b - a, c - a).z < 0;
        const Vector3 origin(p.x, p.y, facesMinusZ ? -5.0f : 9.0f);
        const Vector3 direction(0, 0, facesMinusZ ? 1.0f : -1.0f);
        for (bool brute : {false, true}) {
            TriangleHit hit;
            ASSERT_TRUE(brute ? bvh.CastBruteForce(origin, direction, kFar, hit) : bvh.Cast(origin, direction, kFar, hit))
                << "triangle " << t;
            EXPECT_EQ(hit.triangle, t);
            EXPECT_NEAR(hit.u, w[1], 1e-5f) << "triangle " << t;
            EXPECT_NEAR(hit.v, w[2], 1e-5f) << "triangle " << t;
            EXPECT_FALSE(bvh.Cast(origin + direction * 14, -direction, kFar, hit)) << "back of triangle " << t;
        }
    }
}

TEST(TriangleBVH, BadTrianglesAreNeverHit) {
    const std::vector<Vector3> positions = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {2, 2, 1}};
    // A degenerate triangle, one with an index past the vertices, a good
    // one, and a trailing partial triangle.
    const std::vector<uint32_t> indices = {0, 0, 1, 0, 1, 9, 0, 1, 2, 3, 3};
    TriangleBVH bvh;
    bvh.Build(positions, indices);
    EXPECT_EQ(bvh.TriangleCount(), 1u);
    TriangleHit hit;
    ASSERT_TRUE(bvh.Cast({0.2f, 0.2f, 0}, {0, 0, 1}, kFar, hit));
    EXPECT_EQ(hit.triangle, 2u) << "indices keep their place in the original list";

    TriangleBVH empty;
    empty.Build(positions, {});
    EXPECT_TRUE(empty.IsBuilt());
    EXPECT_FALSE(empty.Cast({0.2f, 0.2f, 0}, {0, 0, 1}, kFar, hit));
}

// The hierarchy must find exactly what testing every triangle finds.
TEST(TriangleBVH, AgreesWithBruteForceOnRandomRays) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(-1, 1);

    struct Scene {
        const char* name;
        std::vector<Vector3> positions;
        std::vector<uint32_t> indices;
        float extent;
        int rays;
    };
    std::vector<Scene> scenes;
    {
        const test::VoxelSphere ball = test::VoxelSphere::Make(9);
        scenes.push_back({"voxel ball", ball.positions, ball.indices, 12, 4000});
    }
    {
        // A deep tree, with leaves of every size.
        const test::VoxelSphere ball = test::VoxelSphere::Make(30);
        ASSERT_GT(ball.indices.size() / 3, 30000u);
        scenes.push_back({"large voxel ball", ball.positions, ball.indices, 36, 1000});
    }
    {
        Scene soup{"triangle soup", {}, {}, 12, 4000};
        for (int i = 0; i < 3000; ++i) {
            const Vector3 centre(unit(rng) * 10, unit(rng) * 10, unit(rng) * 10);
            for (int k = 0; k < 3; ++k) {
                soup.positions.push_back(centre + Vector3(unit(rng), unit(rng), unit(rng)) * 1.5f);
                soup.indices.push_back(uint32_t(soup.indices.size()));
            }
        }
        scenes.push_back(std::move(soup));
    }
    for (const Scene& scene : scenes) {
        TriangleBVH bvh;
        bvh.Build(scene.positions, scene.indices);
        for (TriangleBVH::Kernel kernel : Kernels()) {
            int hits = 0;
            for (int i = 0; i < scene.rays; ++i) {
                // From outside toward a random point inside; some rays start inside.
                const Vector3 origin =
                    i % 5 == 0 ? Vector3(unit(rng), unit(rng), unit(rng)) * 4
                               : Vector3(unit(rng), unit(rng), unit(rng)).Normalized() * scene.extent * 1.6f;
                const Vector3 target(unit(rng) * scene.extent, unit(rng) * scene.extent, unit(rng) * scene.extent);
                const Vector3 direction = (target - origin).Normalized();
                const float maxT = i % 7 == 0 ? 10.0f : kFar;
                TriangleHit a, b;
                const bool ha = bvh.Cast(kernel, origin, direction, maxT, a);
                const bool hb = bvh.CastBruteForce(kernel, origin, direction, maxT, b);
                ASSERT_EQ(ha, hb) << scene.name << " ray " << i << " " << Name(kernel);
                if (!ha) continue;
                ++hits;
                ASSERT_TRUE(SameHit(a, b)) << scene.name << " ray " << i << " " << Name(kernel);
            }
            EXPECT_GT(hits, scene.rays / 4) << scene.name << ": the rays should mostly hit";
        }
    }
}

TEST(TriangleBVH, VoxelBallIsClosedAndFacesOutward) {
    // Every ray from outside toward the centre enters through a front face
    // and reports the face's outward normal direction.
    const test::VoxelSphere ball = test::VoxelSphere::Make(6);
    TriangleBVH bvh;
    bvh.Build(ball.positions, ball.indices);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int i = 0; i < 500; ++i) {
        const Vector3 origin = Vector3(unit(rng), unit(rng), unit(rng)).Normalized() * 20;
        const Vector3 direction = (Vector3(unit(rng), unit(rng), unit(rng)) * 0.5f - origin).Normalized();
        TriangleHit hit;
        ASSERT_TRUE(bvh.Cast(origin, direction, kFar, hit)) << i;
        const Vector3 a = ball.positions[ball.indices[3 * hit.triangle]];
        const Vector3 b = ball.positions[ball.indices[3 * hit.triangle + 1]];
        const Vector3 c = ball.positions[ball.indices[3 * hit.triangle + 2]];
        EXPECT_LT(Vector3::Dot(Vector3::Cross(b - a, c - a), direction), 0) << i;
        // And from inside nothing is hit: all faces point away.
        EXPECT_FALSE(bvh.Cast({0.1f, 0.2f, 0.3f}, direction, kFar, hit));
    }
}

// The AVX2 kernel reaches the same hits as the baseline on the same rays:
// the same triangle, and distance and weights within rounding. A ray may
// only go to another triangle at the same distance (one grazing the edge
// two triangles share).
TEST(TriangleBVH, KernelsFindTheSameHits) {
    if (!TriangleBVH::Supports(TriangleBVH::Kernel::Avx2)) GTEST_SKIP() << "this processor has no AVX2 and FMA";
    const test::VoxelSphere ball = test::VoxelSphere::Make(20);
    TriangleBVH bvh;
    bvh.Build(ball.positions, ball.indices);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1, 1);
    int hits = 0, sameTriangle = 0;
    const int rays = 20000;
    for (int i = 0; i < rays; ++i) {
        Vector3 origin = Vector3(unit(rng), unit(rng), unit(rng)).Normalized() * 40;
        Vector3 direction = (Vector3(unit(rng), unit(rng), unit(rng)) * 24 - origin).Normalized();
        if (i % 4 == 0) {
            // Along an axis from a grid point: zero direction components,
            // and rays down the planes and edges of the voxel faces.
            const int axis = i / 4 % 3;
            origin = Vector3(std::round(unit(rng) * 20), std::round(unit(rng) * 20), std::round(unit(rng) * 20)) +
                     Vector3(0.5f, 0.5f, 0.5f) * float(i / 12 % 2);
            origin[axis] = 40;
            direction = Vector3();
            direction[axis] = -1;
        }
        TriangleHit a, b;
        const bool ha = bvh.Cast(TriangleBVH::Kernel::Baseline, origin, direction, kFar, a);
        const bool hb = bvh.Cast(TriangleBVH::Kernel::Avx2, origin, direction, kFar, b);
        ASSERT_EQ(ha, hb) << "ray " << i;
        if (!ha) continue;
        ++hits;
        ASSERT_NEAR(a.t, b.t, 1e-5f * a.t) << "ray " << i;
        if (a.triangle != b.triangle) continue;
        ++sameTriangle;
        ASSERT_NEAR(a.u, b.u, 1e-4f) << "ray " << i;
        ASSERT_NEAR(a.v, b.v, 1e-4f) << "ray " << i;
    }
    EXPECT_GT(hits, rays / 2);
    EXPECT_GT(sameTriangle, hits * 99 / 100) << "only edge-grazing rays may pick another triangle";
}

// Parallel rays traversed together find exactly what each finds alone:
// tight grids (the colouring hint's), grids wide enough that rays part
// ways in the hierarchy or miss, a count that is no multiple of the packet,
// and directions along an axis.
TEST(TriangleBVH, ParallelRaysMatchSingleCasts) {
    const test::VoxelSphere ball = test::VoxelSphere::Make(15);
    TriangleBVH bvh;
    bvh.Build(ball.positions, ball.indices);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    struct Grid {
        const char* what;
        int side;
        float spacing;
        float maxT;
    };
    const Grid grids[] = {
        {"4 x 4 over a voxel face", 4, 0.25f, kFar},
        {"8 x 8 across the ball, some missing", 8, 4.5f, kFar},
        {"6 x 6, more than two packets", 6, 1.0f, kFar},
        {"5 x 5 cut short by the max distance", 5, 1.0f, 28.0f},
    };
    int hits = 0;
    for (const Grid& g : grids) {
        for (int trial = 0; trial < 60; ++trial) {
            Vector3 d = Vector3(unit(rng), unit(rng), unit(rng)).Normalized();
            if (trial % 6 == 0) d = Vector3(0, float(trial % 12 == 0 ? 1 : -1), 0);
            const Vector3 side = Vector3::Cross(d, std::fabs(d.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).Normalized();
            const Vector3 up = Vector3::Cross(side, d);
            const Vector3 centre = Vector3(unit(rng), unit(rng), unit(rng)) * 10 - d * 40;
            std::vector<Vector3> origins;
            for (int i = 0; i < g.side; ++i)
                for (int j = 0; j < g.side; ++j)
                    origins.push_back(centre + side * (float(i) - 0.5f * float(g.side - 1)) * g.spacing +
                                      up * (float(j) - 0.5f * float(g.side - 1)) * g.spacing);
            std::vector<TriangleHit> got(origins.size());
            std::unique_ptr<bool[]> found(new bool[origins.size()]);
            const size_t count = bvh.CastParallel(origins, d, g.maxT, got, {found.get(), origins.size()});
            size_t expected = 0;
            for (size_t k = 0; k < origins.size(); ++k) {
                TriangleHit alone;
                const bool hit = bvh.Cast(origins[k], d, g.maxT, alone);
                expected += hit;
                ASSERT_EQ(found[k], hit) << g.what << " trial " << trial << " ray " << k;
                if (!hit) continue;
                ++hits;
                ASSERT_TRUE(SameHit(got[k], alone)) << g.what << " trial " << trial << " ray " << k;
            }
            EXPECT_EQ(count, expected) << g.what;
        }
    }
    EXPECT_GT(hits, 2000);
}
