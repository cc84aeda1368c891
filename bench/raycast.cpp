// Ray casts on a generated voxel ball of radius 55 (outer faces only, about
// 110k triangles) and on the teapot fixture as the packer meshes it (about
// 112k triangles): BVH build time and cast rate on one core. Rays start on a
// sphere around the model and aim at random points of its surface, so nearly
// all of them hit. With Embree installed the same rays also go through it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "../tests/engine/VoxelSphere.h"
#include "Mesher.h"
#include "Packer.h"
#include "engine/physics/TriangleBVH.h"

#if defined(KUBRIN_HAVE_EMBREE)
#include <embree3/rtcore.h>
#endif

using namespace kubrin;

namespace {

constexpr int kRadius = 55;
constexpr size_t kRays = 1 << 20;

const test::VoxelSphere& Ball() {
    static const test::VoxelSphere ball = test::VoxelSphere::Make(kRadius);
    return ball;
}

struct Rays {
    std::vector<Vector3> origins, directions;
};

// Random rays from a sphere of `radius` around the origin to random surface points.
Rays RaysAt(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices, float radius);

const Rays& SurfaceRays() {
    static const Rays rays = RaysAt(Ball().positions, Ball().indices, 2.0f * kRadius);
    return rays;
}

Rays RaysAt(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices, float radius) {
    const size_t triangles = indices.size() / 3;
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0, 1);
    Rays r;
    r.origins.reserve(kRays);
    r.directions.reserve(kRays);
    for (size_t i = 0; i < kRays; ++i) {
        const float z = 2 * unit(rng) - 1, phi = 6.2831853f * unit(rng), s = std::sqrt(1 - z * z);
        const Vector3 origin = Vector3(s * std::cos(phi), s * std::sin(phi), z) * radius;
        // A random point of a random surface triangle.
        const size_t t = std::uniform_int_distribution<size_t>(0, triangles - 1)(rng);
        float u = unit(rng), v = unit(rng);
        if (u + v > 1) u = 1 - u, v = 1 - v;
        const Vector3 a = positions[indices[3 * t]];
        const Vector3 b = positions[indices[3 * t + 1]];
        const Vector3 c = positions[indices[3 * t + 2]];
        const Vector3 target = a + (b - a) * u + (c - a) * v;
        r.origins.push_back(origin);
        r.directions.push_back((target - origin).Normalized());
    }
    return r;
}

const TriangleBVH& BuiltBall() {
    static const TriangleBVH bvh = [] {
        TriangleBVH b;
        b.Build(Ball().positions, Ball().indices);
        return b;
    }();
    return bvh;
}

void BM_BuildVoxelBall(benchmark::State& state) {
    const test::VoxelSphere& ball = Ball();
    TriangleBVH bvh;
    for (auto _ : state) {
        bvh.Build(ball.positions, ball.indices);
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(ball.indices.size() / 3);
    state.counters["nodes"] = static_cast<double>(bvh.NodeCount());
}
BENCHMARK(BM_BuildVoxelBall)->Unit(benchmark::kMillisecond);

void BM_CastVoxelBall(benchmark::State& state) {
    const TriangleBVH& bvh = BuiltBall();
    const Rays& rays = SurfaceRays();
    size_t i = 0, hits = 0, cast = 0;
    for (auto _ : state) {
        TriangleHit hit;
        hits += bvh.Cast(rays.origins[i], rays.directions[i], std::numeric_limits<float>::infinity(), hit);
        ++cast;
        if (++i == kRays) i = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(cast));
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(cast), benchmark::Counter::kIsRate);
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(cast);
}
BENCHMARK(BM_CastVoxelBall)->Unit(benchmark::kNanosecond);

// [SECTION] The teapot fixture, meshed as the packer does (absent: skipped)

struct TeapotMesh {
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    std::string error;
};

const TeapotMesh& Teapot() {
    static const TeapotMesh mesh = [] {
        TeapotMesh t;
        const char* env = std::getenv("KUBRIN_SHARED_DIR");
        const std::string path = std::string(env && *env ? env : KUBRIN_SHARED_DIR) + "/fixtures/vox/teapot.vox";
        pack::VoxelSource src;
        pack::PreparedFrame frame;
        if (!std::filesystem::exists(path)) {
            t.error = "teapot fixture not present at " + path;
        } else if (pack::LoadSource(path, src, t.error) && pack::PrepareFrame(src.frames[0], frame, t.error)) {
            const pack::PaletteLayout palette(pack::NumberColours(frame.ColourCounts()));
            pack::FrameMesh m = pack::BuildMesh(frame, {}, palette, Vector3());
            t.positions = std::move(m.positions);
            t.indices = std::move(m.indices);
        }
        return t;
    }();
    return mesh;
}

void BM_BuildTeapot(benchmark::State& state) {
    const TeapotMesh& teapot = Teapot();
    if (!teapot.error.empty()) {
        state.SkipWithError(teapot.error.c_str());
        return;
    }
    TriangleBVH bvh;
    for (auto _ : state) {
        bvh.Build(teapot.positions, teapot.indices);
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(teapot.indices.size() / 3);
}
BENCHMARK(BM_BuildTeapot)->Unit(benchmark::kMillisecond);

void BM_CastTeapot(benchmark::State& state) {
    const TeapotMesh& teapot = Teapot();
    if (!teapot.error.empty()) {
        state.SkipWithError(teapot.error.c_str());
        return;
    }
    static const TriangleBVH bvh = [&] {
        TriangleBVH b;
        b.Build(teapot.positions, teapot.indices);
        return b;
    }();
    static const Rays rays = RaysAt(teapot.positions, teapot.indices, 150.0f);
    size_t i = 0, hits = 0, cast = 0;
    for (auto _ : state) {
        TriangleHit hit;
        hits += bvh.Cast(rays.origins[i], rays.directions[i], std::numeric_limits<float>::infinity(), hit);
        ++cast;
        if (++i == kRays) i = 0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(cast));
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(cast), benchmark::Counter::kIsRate);
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(cast);
}
BENCHMARK(BM_CastTeapot)->Unit(benchmark::kNanosecond);

#if defined(KUBRIN_HAVE_EMBREE)
// The same rays through Embree (which hits both sides of a triangle unless
// built with back-face culling, so it does slightly different work).
void BM_CastVoxelBallEmbree(benchmark::State& state) {
    const test::VoxelSphere& ball = Ball();
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, ball.positions.data(), 0,
                               sizeof(Vector3), ball.positions.size());
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, ball.indices.data(), 0,
                               3 * sizeof(uint32_t), ball.indices.size() / 3);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene);

    const Rays& rays = SurfaceRays();
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    size_t i = 0, hits = 0, cast = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        RTCRayHit rh{};
        rh.ray.org_x = rays.origins[i].x, rh.ray.org_y = rays.origins[i].y, rh.ray.org_z = rays.origins[i].z;
        rh.ray.dir_x = rays.directions[i].x, rh.ray.dir_y = rays.directions[i].y, rh.ray.dir_z = rays.directions[i].z;
        rh.ray.tnear = 0;
        rh.ray.tfar = std::numeric_limits<float>::infinity();
        rh.ray.mask = 0xFFFFFFFFu;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        ++cast;
        if (++i == kRays) i = 0;
    }
    const double embreeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(static_cast<int64_t>(cast));
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(cast), benchmark::Counter::kIsRate);
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(cast);

    // Our rate on the same rays, as a fraction of Embree's.
    const TriangleBVH& bvh = BuiltBall();
    const auto ours = std::chrono::steady_clock::now();
    for (size_t k = 0; k < cast; ++k) {
        TriangleHit hit;
        benchmark::DoNotOptimize(bvh.Cast(rays.origins[k % kRays], rays.directions[k % kRays],
                                          std::numeric_limits<float>::infinity(), hit));
    }
    const double ourSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - ours).count();
    state.counters["kubrin/embree"] = embreeSeconds / ourSeconds;
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
}
BENCHMARK(BM_CastVoxelBallEmbree)->Unit(benchmark::kNanosecond);
#endif

}  // namespace
