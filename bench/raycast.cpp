// Ray casts on a generated voxel ball of radius 55 (outer faces only, about
// 114k triangles) and on the teapot fixture as the packer meshes it (about
// 112k triangles): BVH build time, memory and cast rate on one core. Rays
// start on a sphere around the model and aim at random points of its
// surface, so nearly all of them hit.
//
// With Embree (a benchmark dependency) the same meshes and rays also go
// through rtcIntersect1 on a one-thread device, in short alternating rounds
// with ours so a busy machine slows both alike, and kubrin/embree is our
// speed over Embree's (above 1: we are faster), for casts and for builds.
// agree% counts the rays whose nearest triangle is the same in both: from
// outside a closed mesh the nearest hit faces the ray, so Embree's two-sided
// test finds the same triangle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
constexpr float kFar = std::numeric_limits<float>::infinity();
using Clock = std::chrono::steady_clock;

struct Rays {
    std::vector<Vector3> origins, directions;
};

struct Model {
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    std::string error;  // set when the model is unavailable
    Rays rays;
    Rays grids;  // ParallelGridsAt
    TriangleBVH bvh;
};

// Random rays from a sphere of `radius` around the origin to random surface points.
Rays RaysAt(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices, float radius) {
    // There must be at least one triangle: the unsigned triangles - 1 below would wrap around on
    // an empty mesh.
    const size_t triangles = indices.size() / 3;
    // The fixed seed repeats the same rays on every run, keeping results comparable. Adding or
    // reordering a draw changes all the rays after it.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0, 1);
    Rays r;
    r.origins.reserve(kRays);
    r.directions.reserve(kRays);
    for (size_t i = 0; i < kRays; ++i) {
        // A uniform height and a uniform angle spread points evenly over a sphere. For z = 0.6, s
        // is 0.8, so at radius 110 the origin sits at height 66 and 88 from the axis.
        const float z = 2 * unit(rng) - 1, phi = 6.2831853f * unit(rng), s = std::sqrt(1 - z * z);
        const Vector3 origin = Vector3(s * std::cos(phi), s * std::sin(phi), z) * radius;
        // A random point of a random surface triangle.
        const size_t t = std::uniform_int_distribution<size_t>(0, triangles - 1)(rng);
        // u and v weigh two edges of the triangle. A sum above 1 would land in the other half of
        // the parallelogram, so the pair is mirrored back: 0.9 and 0.5 become 0.1 and 0.5.
        float u = unit(rng), v = unit(rng);
        if (u + v > 1) u = 1 - u, v = 1 - v;
        const Vector3 a = positions[indices[3 * t]];
        const Vector3 b = positions[indices[3 * t + 1]];
        const Vector3 c = positions[indices[3 * t + 2]];
        const Vector3 target = a + (b - a) * u + (c - a) * v;
        r.origins.push_back(origin);
        // The target may be on the far side of the model; the ray then meets a nearer surface
        // first, which still counts as a hit.
        r.directions.push_back((target - origin).Normalized());
    }
    return r;
}

// Rays as the colouring hint casts them: 4 x 4 parallel rays a quarter
// unit apart around where a random ray hits, from a view plane `radius` back.
Rays ParallelGridsAt(const Rays& random, const TriangleBVH& bvh, float radius) {
    constexpr int kSide = 4;
    Rays r;
    r.origins.reserve(kRays);
    r.directions.reserve(kRays);
    for (size_t g = 0; r.origins.size() < kRays; ++g) {
        const Vector3 d = random.directions[g];
        TriangleHit hit;
        if (!bvh.Cast(random.origins[g], d, kFar, hit)) continue;
        const Vector3 target = random.origins[g] + d * hit.t;
        const Vector3 side = Vector3::Cross(d, std::fabs(d.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).Normalized();
        const Vector3 up = Vector3::Cross(side, d);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                const float a = (static_cast<float>(i) - 1.5f) * 0.25f, b = (static_cast<float>(j) - 1.5f) * 0.25f;
                r.origins.push_back(target - d * radius + side * a + up * b);
                r.directions.push_back(d);
            }
    }
    return r;
}

void Prepare(Model& m, float rayRadius) {
    if (!m.error.empty()) return;
    m.rays = RaysAt(m.positions, m.indices, rayRadius);
    m.bvh.Build(m.positions, m.indices);
    m.grids = ParallelGridsAt(m.rays, m.bvh, rayRadius);
}

const Model& Ball() {
    static const Model ball = [] {
        test::VoxelSphere s = test::VoxelSphere::Make(kRadius);
        Model m;
        m.positions = std::move(s.positions);
        m.indices = std::move(s.indices);
        Prepare(m, 2.0f * kRadius);
        return m;
    }();
    return ball;
}

// The teapot fixture, meshed as the packer does (absent: skipped).
const Model& Teapot() {
    static const Model teapot = [] {
        Model m;
        const char* env = std::getenv("KUBRIN_SHARED_DIR");
        const std::string path = std::string(env && *env ? env : KUBRIN_SHARED_DIR) + "/fixtures/vox/teapot.vox";
        pack::VoxelSource src;
        pack::PreparedFrame frame;
        if (!std::filesystem::exists(path)) {
            m.error = "teapot fixture not present at " + path;
        } else if (pack::LoadSource(path, src, m.error) && pack::PrepareFrame(src.frames[0], frame, m.error)) {
            const pack::PaletteLayout palette(pack::NumberColours(frame.ColourCounts()));
            pack::FrameMesh fm = pack::BuildMesh(frame, {}, palette, Vector3());
            m.positions = std::move(fm.positions);
            m.indices = std::move(fm.indices);
        }
        Prepare(m, 150.0f);
        return m;
    }();
    return teapot;
}

using ModelFn = const Model& (*)();

bool Available(benchmark::State& state, const Model& m) {
    if (m.error.empty()) return true;
    state.SkipWithError(m.error.c_str());
    return false;
}

void SetBuildCounters(benchmark::State& state, const Model& m, const TriangleBVH& bvh) {
    const double triangles = static_cast<double>(m.indices.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["nodes"] = static_cast<double>(bvh.NodeCount());
    state.counters["bytes/tri"] = static_cast<double>(bvh.MemoryBytes()) / triangles;
}

void SetCastCounters(benchmark::State& state, size_t cast, size_t hits) {
    state.SetItemsProcessed(static_cast<int64_t>(cast));
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(cast), benchmark::Counter::kIsRate);
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(cast);
}

void BM_Build(benchmark::State& state, ModelFn model) {
    const Model& m = model();
    if (!Available(state, m)) return;
    TriangleBVH bvh;
    for (auto _ : state) {
        bvh.Build(m.positions, m.indices);
        benchmark::ClobberMemory();
    }
    SetBuildCounters(state, m, bvh);
}
BENCHMARK_CAPTURE(BM_Build, VoxelBall, Ball)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, Teapot, Teapot)->Unit(benchmark::kMillisecond);

// One ray at a time through `kernel`, or the one Cast picks on this
// processor (Avx2 here; Baseline, SSE2, is what one without AVX2 runs).
enum class Pick { Auto, Baseline };
enum class RaySet { Random, ParallelGrids };
void BM_Cast(benchmark::State& state, ModelFn model, RaySet set, Pick pick) {
    const Model& m = model();
    if (!Available(state, m)) return;
    const Rays& rays = set == RaySet::Random ? m.rays : m.grids;
    size_t i = 0, hits = 0, cast = 0;
    for (auto _ : state) {
        TriangleHit hit;
        hits += pick == Pick::Auto
                    ? m.bvh.Cast(rays.origins[i], rays.directions[i], kFar, hit)
                    : m.bvh.Cast(TriangleBVH::Kernel::Baseline, rays.origins[i], rays.directions[i], kFar, hit);
        ++cast;
        if (++i == kRays) i = 0;
    }
    SetCastCounters(state, cast, hits);
}
BENCHMARK_CAPTURE(BM_Cast, VoxelBall, Ball, RaySet::Random, Pick::Auto)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Cast, Teapot, Teapot, RaySet::Random, Pick::Auto)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Cast, VoxelBallBaseline, Ball, RaySet::Random, Pick::Baseline)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Cast, TeapotBaseline, Teapot, RaySet::Random, Pick::Baseline)->Unit(benchmark::kNanosecond);
// Grids of parallel rays, one ray after another, as the colouring hint casts them.
BENCHMARK_CAPTURE(BM_Cast, TeapotParallelGrids, Teapot, RaySet::ParallelGrids, Pick::Auto)
    ->Unit(benchmark::kNanosecond);

// The same grids, each through one CastParallel call; time per ray.
void BM_CastParallel(benchmark::State& state, ModelFn model) {
    constexpr size_t kGrid = 16;
    const Model& m = model();
    if (!Available(state, m)) return;
    size_t i = 0, hits = 0, cast = 0;
    TriangleHit found[kGrid];
    bool hit[kGrid];
    for (auto _ : state) {
        hits += m.bvh.CastParallel({&m.grids.origins[i], kGrid}, m.grids.directions[i], kFar, found, hit);
        cast += kGrid;
        i += kGrid;
        if (i == kRays) i = 0;
    }
    SetCastCounters(state, cast, hits);
    state.counters["ns/ray"] = benchmark::Counter(static_cast<double>(cast),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_CastParallel, TeapotParallelGrids, Teapot)->Unit(benchmark::kNanosecond);


#if defined(KUBRIN_HAVE_EMBREE)
// [SECTION] Embree on the same meshes and rays

struct EmbreeScene {
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = nullptr;
    EmbreeScene() = default;
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;
    ~EmbreeScene() {
        if (scene) rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    void Build(const Model& m) {
        if (scene) rtcReleaseScene(scene);
        scene = rtcNewScene(device);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, m.positions.data(), 0,
                                   sizeof(Vector3), m.positions.size());
        rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, m.indices.data(), 0,
                                   3 * sizeof(uint32_t), m.indices.size() / 3);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
    }
    // The nearest triangle, or RTC_INVALID_GEOMETRY_ID.
    uint32_t Cast(const Vector3& o, const Vector3& d) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray.org_x = o.x, rh.ray.org_y = o.y, rh.ray.org_z = o.z;
        rh.ray.dir_x = d.x, rh.ray.dir_y = d.y, rh.ray.dir_z = d.z;
        rh.ray.tnear = 0;
        rh.ray.tfar = kFar;
        rh.ray.mask = 0xFFFFFFFFu;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        return rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? RTC_INVALID_GEOMETRY_ID : rh.hit.primID;
    }
};

// Embree's build, each iteration followed by ours outside the timed part.
void BM_BuildEmbree(benchmark::State& state, ModelFn model) {
    const Model& m = model();
    if (!Available(state, m)) return;
    EmbreeScene embree;
    TriangleBVH bvh;
    double embreeSeconds = 0, ourSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        embree.Build(m);
        embreeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        const auto ours = Clock::now();
        bvh.Build(m.positions, m.indices);
        benchmark::ClobberMemory();
        ourSeconds += std::chrono::duration<double>(Clock::now() - ours).count();
        state.ResumeTiming();
    }
    state.counters["kubrin/embree"] = embreeSeconds / ourSeconds;
}
BENCHMARK_CAPTURE(BM_BuildEmbree, VoxelBall, Ball)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildEmbree, Teapot, Teapot)->Unit(benchmark::kMillisecond);

// Rounds of kRound rays, each through Embree (the timed part), then ours
// with the kernel Cast picks (kubrin/embree) and with the baseline kernel
// (baseline/embree).
void BM_CastEmbree(benchmark::State& state, ModelFn model) {
    constexpr size_t kRound = 4096;
    const Model& m = model();
    if (!Available(state, m)) return;
    EmbreeScene embree;
    embree.Build(m);
    size_t first = 0, hits = 0, cast = 0, agree = 0;
    double embreeSeconds = 0, ourSeconds = 0, baselineSeconds = 0;
    uint32_t found[kRound];
    for (auto _ : state) {
        const auto start = Clock::now();
        for (size_t k = 0; k < kRound; ++k) found[k] = embree.Cast(m.rays.origins[first + k], m.rays.directions[first + k]);
        embreeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        size_t ourHits = 0;
        uint32_t ourTriangles[kRound];
        const auto ours = Clock::now();
        for (size_t k = 0; k < kRound; ++k) {
            TriangleHit hit;
            const bool got = m.bvh.Cast(m.rays.origins[first + k], m.rays.directions[first + k], kFar, hit);
            ourHits += got;
            ourTriangles[k] = got ? hit.triangle : RTC_INVALID_GEOMETRY_ID;
        }
        ourSeconds += std::chrono::duration<double>(Clock::now() - ours).count();
        const auto baseline = Clock::now();
        for (size_t k = 0; k < kRound; ++k) {
            TriangleHit hit;
            ourHits += m.bvh.Cast(TriangleBVH::Kernel::Baseline, m.rays.origins[first + k],
                                  m.rays.directions[first + k], kFar, hit);
        }
        baselineSeconds += std::chrono::duration<double>(Clock::now() - baseline).count();
        for (size_t k = 0; k < kRound; ++k) {
            agree += ourTriangles[k] == found[k];
            hits += found[k] != RTC_INVALID_GEOMETRY_ID;
        }
        benchmark::DoNotOptimize(ourHits);
        cast += kRound;
        first = (first + kRound) % kRays;
        state.ResumeTiming();
    }
    SetCastCounters(state, cast, hits);
    state.counters["agree%"] = 100.0 * static_cast<double>(agree) / static_cast<double>(cast);
    state.counters["kubrin/embree"] = embreeSeconds / ourSeconds;
    state.counters["baseline/embree"] = embreeSeconds / baselineSeconds;
}
BENCHMARK_CAPTURE(BM_CastEmbree, VoxelBall, Ball)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CastEmbree, Teapot, Teapot)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
