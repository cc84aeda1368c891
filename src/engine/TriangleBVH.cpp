#include "engine/TriangleBVH.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kubrin {

namespace {

// Barycentric tolerance, relative to the triangle: wide enough to close the
// rounding gap along shared edges, far too small to be seen.
constexpr float kEdgeTolerance = 1e-5f;
constexpr uint32_t kMaxLeafSize = 8;  // two blocks of four
constexpr int kBins = 16;
constexpr int kStackSize = 128;
constexpr float kInf = std::numeric_limits<float>::infinity();
// Surface area heuristic: cost of one node visit against one block test.
constexpr float kNodeCost = 1.0f;
constexpr float kBlockCost = 1.0f;
// Meshes this large build their lower levels on up to this many threads.
constexpr uint32_t kParallelBuildMin = 20000;
constexpr unsigned kMaxBuildThreads = 8;

// Four-lane vectors (GCC/Clang vector extensions: SSE on x86, NEON on ARM).
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
inline F4 Min4(F4 a, F4 b) { return a < b ? a : b; }
inline F4 Max4(F4 a, F4 b) { return a > b ? a : b; }
inline F4 Splat(float x) { return F4{x, x, x, x}; }
inline F4 Load(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline unsigned MoveMask(I4 m) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))));
#else
    return (m[0] < 0 ? 1u : 0u) | (m[1] < 0 ? 2u : 0u) | (m[2] < 0 ? 4u : 0u) | (m[3] < 0 ? 8u : 0u);
#endif
}
inline uint32_t Blocks(uint32_t n) { return (n + 3) / 4; }

// [SECTION] Build

struct Box {
    F4 min = Splat(kInf);
    F4 max = Splat(-kInf);
    void Grow(const Box& b) {
        min = Min4(min, b.min);
        max = Max4(max, b.max);
    }
    void Grow(F4 p) {
        min = Min4(min, p);
        max = Max4(max, p);
    }
    float HalfArea() const {
        const F4 d = max - min;
        if (!(d[0] >= 0)) return 0;
        return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
    }
};

// One triangle during the build, 32 bytes: its padded box, with its slot in
// the prepared list kept in lane 3 as the bit pattern of a plain float
// (never a NaN or a denormal, so the box arithmetic stays fast).
struct PrimRef {
    Box box;
    static constexpr uint32_t kIdBase = 0x40000000u;
    void SetId(uint32_t id) { box.min[3] = box.max[3] = std::bit_cast<float>(kIdBase + id); }
    uint32_t Id() const { return std::bit_cast<uint32_t>(box.min[3]) - kIdBase; }
    F4 Centroid2() const { return box.min + box.max; }  // twice the centre
};

struct Bin {
    Box box;
    uint32_t count;
};

// Binary node of the build, collapsed into four-wide nodes afterwards.
struct BinaryNode {
    Box box;
    uint32_t first;  // left child (right is first + 1), or first primitive of a leaf
    uint32_t count;  // 0 for an inner node
    uint32_t buffer; // which of the two primitive buffers holds a leaf's range
};

struct Prepared {
    float v0[3], e1[3], e2[3];
    uint32_t index;
};

struct BuildJob {
    uint32_t node;
    Box centroids;  // bounds of the primitives' Centroid2
};

// Binned SAH, splitting `nodes[start.node]` and everything below it into a
// binary tree whose leaves hold at most kMaxLeafSize primitives. Each split
// copies its range into the other buffer, so partitioning is branch-free.
// Jobs whose range is at most `deferBelow` primitives are not split but
// handed to `deferred` (to be built on another thread), unless it is null.
void BuildSubtree(PrimRef* const buffers[2], std::vector<BinaryNode>& nodes, const BuildJob& start,
                  uint32_t deferBelow, std::vector<BuildJob>* deferred) {
    using Job = BuildJob;
    std::vector<Job> jobs;
    jobs.reserve(128);
    jobs.push_back(start);
    const F4 zero = Splat(0);

    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        const BinaryNode parent = nodes[job.node];
        const uint32_t first = parent.first, n = parent.count;
        if (n <= 1) continue;
        if (deferred && n <= deferBelow) {
            deferred->push_back(job);
            continue;
        }
        PrimRef* src = buffers[parent.buffer];

        // Small nodes get fewer bins: the plane sweep would cost more than
        // binning their few primitives.
        const int binCount = static_cast<int>(std::clamp<uint32_t>(n, 4, kBins));
        const F4 extent = job.centroids.max - job.centroids.min;
        F4 scale = zero;
        bool anyAxis = false;
        for (int k = 0; k < 3; ++k) {
            scale[k] = extent[k] > 0 ? static_cast<float>(binCount) / extent[k] : 0;
            anyAxis |= extent[k] > 0;
        }
        const F4 origin = job.centroids.min;
        const F4 lastBin = Splat(static_cast<float>(binCount - 1));

        int bestAxis = -1, bestSplit = 0;
        float bestCost = kInf;
        Box bestLeft, bestRight;
        if (anyAxis) {
            // Left uninitialised on purpose: only the bins in use are reset.
            alignas(16) unsigned char storage[sizeof(Bin) * 3 * kBins];
            auto bins = reinterpret_cast<Bin(*)[kBins]>(storage);
            for (int k = 0; k < 3; ++k)
                for (int b = 0; b < binCount; ++b) new (&bins[k][b]) Bin{Box{}, 0};
            for (uint32_t i = first; i < first + n; ++i) {
                const PrimRef& r = src[i];
                const I4 b = __builtin_convertvector(Min4(Max4((r.Centroid2() - origin) * scale, zero), lastBin), I4);
                Bin& bx = bins[0][b[0]];
                Bin& by = bins[1][b[1]];
                Bin& bz = bins[2][b[2]];
                bx.box.Grow(r.box);
                by.box.Grow(r.box);
                bz.box.Grow(r.box);
                ++bx.count, ++by.count, ++bz.count;
            }
            for (int k = 0; k < 3; ++k) {
                if (scale[k] == 0) continue;
                Box rightBoxes[kBins];
                uint32_t rightCount[kBins];
                Box acc;
                uint32_t accCount = 0;
                for (int b = binCount - 1; b > 0; --b) {
                    acc.Grow(bins[k][b].box);
                    accCount += bins[k][b].count;
                    rightBoxes[b] = acc;
                    rightCount[b] = accCount;
                }
                Box left;
                uint32_t leftCount = 0;
                for (int b = 1; b < binCount; ++b) {
                    left.Grow(bins[k][b - 1].box);
                    leftCount += bins[k][b - 1].count;
                    if (leftCount == 0 || rightCount[b] == 0) continue;
                    const float cost = left.HalfArea() * static_cast<float>(Blocks(leftCount)) +
                                       rightBoxes[b].HalfArea() * static_cast<float>(Blocks(rightCount[b]));
                    if (cost < bestCost) {
                        bestCost = cost, bestAxis = k, bestSplit = b;
                        bestLeft = left, bestRight = rightBoxes[b];
                    }
                }
            }
        }
        if (n <= kMaxLeafSize) {
            const float area = parent.box.HalfArea();
            const float splitCost = bestAxis >= 0 && area > 0 ? kNodeCost + kBlockCost * bestCost / area : kInf;
            if (splitCost >= kBlockCost * static_cast<float>(Blocks(n))) continue;  // a leaf is cheaper
        }

        BinaryNode left{}, right{};
        Box leftCentroids, rightCentroids;
        if (bestAxis >= 0) {
            // Branch-free partition into the other buffer: every primitive is
            // written to both ends and only the matching end advances.
            PrimRef* dst = buffers[parent.buffer ^ 1];
            const float o = origin[bestAxis], s = scale[bestAxis];
            const float limit = static_cast<float>(bestSplit);
            uint32_t l = first, r = first + n - 1;
            for (uint32_t i = first; i < first + n; ++i) {
                const PrimRef p = src[i];
                const F4 c = p.Centroid2();
                const bool goesLeft = (c[bestAxis] - o) * s < limit;
                dst[l] = p;
                dst[r] = p;
                const I4 m = I4{} - static_cast<int32_t>(goesLeft);  // all ones when left
                leftCentroids.min = m ? Min4(leftCentroids.min, c) : leftCentroids.min;
                leftCentroids.max = m ? Max4(leftCentroids.max, c) : leftCentroids.max;
                rightCentroids.min = m ? rightCentroids.min : Min4(rightCentroids.min, c);
                rightCentroids.max = m ? rightCentroids.max : Max4(rightCentroids.max, c);
                l += goesLeft;
                r -= !goesLeft;
            }
            left = {bestLeft, first, l - first, parent.buffer ^ 1};
            right = {bestRight, l, first + n - l, parent.buffer ^ 1};
        } else {
            // Every centroid in one place: no plane separates them; halve.
            const uint32_t mid = first + n / 2;
            left = {Box{}, first, mid - first, parent.buffer};
            right = {Box{}, mid, first + n - mid, parent.buffer};
            for (uint32_t i = first; i < first + n; ++i) {
                (i < mid ? left.box : right.box).Grow(src[i].box);
                (i < mid ? leftCentroids : rightCentroids).Grow(src[i].Centroid2());
            }
        }
        const uint32_t leftIndex = static_cast<uint32_t>(nodes.size());
        nodes.push_back(left);
        nodes.push_back(right);
        nodes[job.node].first = leftIndex;
        nodes[job.node].count = 0;
        jobs.push_back({leftIndex, leftCentroids});
        jobs.push_back({leftIndex + 1, rightCentroids});
    }
}

// The whole binary tree. Large meshes split their top levels here and build
// the subtrees below on worker threads (each into its own node list, spliced
// in afterwards); the primitive ranges of subtrees never overlap.
void BuildBinary(std::vector<PrimRef>& refs, std::vector<PrimRef>& scratch, std::vector<BinaryNode>& nodes) {
    PrimRef* const buffers[2] = {refs.data(), scratch.data()};
    const uint32_t count = static_cast<uint32_t>(refs.size());
    nodes.reserve(count / 2 + 16);
    Box root, rootCentroids;
    for (const PrimRef& r : refs) {
        root.Grow(r.box);
        rootCentroids.Grow(r.Centroid2());
    }
    nodes.push_back({root, 0, count, 0});

    const unsigned workers = std::min(std::thread::hardware_concurrency(), kMaxBuildThreads);
    if (count < kParallelBuildMin || workers < 2) {
        BuildSubtree(buffers, nodes, {0, rootCentroids}, 0, nullptr);
        return;
    }
    std::vector<BuildJob> deferred;
    BuildSubtree(buffers, nodes, {0, rootCentroids}, count / (4 * workers), &deferred);

    std::vector<std::vector<BinaryNode>> built(deferred.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t j; (j = next.fetch_add(1)) < deferred.size();) {
            std::vector<BinaryNode>& local = built[j];
            local.reserve(nodes[deferred[j].node].count);
            local.push_back(nodes[deferred[j].node]);
            BuildSubtree(buffers, local, {0, deferred[j].centroids}, 0, nullptr);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    // Splice: local node i > 0 lands at base + i - 1; local 0 is the subtree root.
    for (size_t j = 0; j < deferred.size(); ++j) {
        std::vector<BinaryNode>& local = built[j];
        const uint32_t base = static_cast<uint32_t>(nodes.size());
        for (BinaryNode& b : local)
            if (b.count == 0) b.first += base - 1;
        nodes[deferred[j].node] = local[0];
        nodes.insert(nodes.end(), local.begin() + 1, local.end());
    }
}

// [SECTION] Cast

struct BestHit {
    float t;
    uint32_t index = TriangleBVH::kEmpty;
    float u = 0, v = 0;
};

struct PreparedRay {
    F4 o[3], d[3];
    F4 inv[3];
    F4 oInv[3];  // o * inv: a slab distance is one multiply and one subtract
    int near[3];  // float offset in a Node of the near planes per axis (minX.. or maxX..)
    int far[3];
};

inline void PrepareRay(const Vector3& origin, const Vector3& direction, PreparedRay& r) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    for (int k = 0; k < 3; ++k) {
        r.o[k] = Splat(o[k]);
        r.d[k] = Splat(d[k]);
        // A zero component would give 0 * inf = NaN on a slab through the
        // origin; a huge finite reciprocal keeps the slab test defined.
        const float dk = std::fabs(d[k]) < 1e-30f ? std::copysign(1e-30f, d[k]) : d[k];
        const float inv = 1.0f / dk;
        r.inv[k] = Splat(inv);
        r.oInv[k] = Splat(o[k] * inv);
        r.near[k] = 4 * k + (inv >= 0 ? 0 : 12);
        r.far[k] = 4 * k + (inv >= 0 ? 12 : 0);
    }
}

// Slab test of the four children: bit i set when child i is entered within
// [0, maxT], t[i] its entry distance.
inline unsigned EnterChildren(const TriangleBVH::Node& n, const PreparedRay& r, float maxT, F4& t) {
    const float* f = n.minX;
    const F4 t0x = Load(f + r.near[0]) * r.inv[0] - r.oInv[0];
    const F4 t0y = Load(f + r.near[1]) * r.inv[1] - r.oInv[1];
    const F4 t0z = Load(f + r.near[2]) * r.inv[2] - r.oInv[2];
    const F4 t1x = Load(f + r.far[0]) * r.inv[0] - r.oInv[0];
    const F4 t1y = Load(f + r.far[1]) * r.inv[1] - r.oInv[1];
    const F4 t1z = Load(f + r.far[2]) * r.inv[2] - r.oInv[2];
    const F4 t0 = Max4(Max4(t0x, t0y), Max4(t0z, Splat(0)));
    const F4 t1 = Min4(Min4(t1x, t1y), Min4(t1z, Splat(maxT)));
    t = t0;
    return MoveMask(t0 <= t1);
}

// Front-face Moeller-Trumbore on four triangles. det > 0 exactly when the ray
// travels against cross(e1, e2): det = e1 . (d x e2) = -d . (e1 x e2).
__attribute__((always_inline)) inline void IntersectBlock(const TriangleBVH::Block& b, const PreparedRay& r, BestHit& best) {
    const F4 e1x = Load(b.e1[0]), e1y = Load(b.e1[1]), e1z = Load(b.e1[2]);
    const F4 e2x = Load(b.e2[0]), e2y = Load(b.e2[1]), e2z = Load(b.e2[2]);
    const F4 px = r.d[1] * e2z - r.d[2] * e2y;
    const F4 py = r.d[2] * e2x - r.d[0] * e2z;
    const F4 pz = r.d[0] * e2y - r.d[1] * e2x;
    const F4 det = e1x * px + e1y * py + e1z * pz;
    const F4 sx = r.o[0] - Load(b.v0[0]), sy = r.o[1] - Load(b.v0[1]), sz = r.o[2] - Load(b.v0[2]);
    const F4 u = sx * px + sy * py + sz * pz;
    const F4 qx = sy * e1z - sz * e1y;
    const F4 qy = sz * e1x - sx * e1z;
    const F4 qz = sx * e1y - sy * e1x;
    const F4 v = r.d[0] * qx + r.d[1] * qy + r.d[2] * qz;
    const F4 t = (e2x * qx + e2y * qy + e2z * qz) / det;
    const F4 tol = det * kEdgeTolerance;
    const I4 ok = (det > Splat(0)) & (u >= -tol) & (u <= det + tol) & (v >= -tol) & (u + v <= det + tol) &
                  (t >= Splat(0)) & (t <= Splat(best.t));
    unsigned mask = MoveMask(ok);
    while (mask) {
        const int i = std::countr_zero(mask);
        mask &= mask - 1;
        if (t[i] < best.t || (t[i] == best.t && b.index[i] < best.index)) {
            best.t = t[i];
            best.index = b.index[i];
            best.u = u[i] / det[i];
            best.v = v[i] / det[i];
        }
    }
}

inline bool Report(const BestHit& best, TriangleHit& hit) {
    if (best.index == TriangleBVH::kEmpty) return false;
    hit.triangle = best.index;
    hit.t = best.t;
    hit.u = best.u;
    hit.v = best.v;
    return true;
}

}  // namespace

void TriangleBVH::Clear() {
    mNodes.clear();
    mBlocks.clear();
    mRoot = kEmpty;
    mTriangleCount = 0;
    mBuilt = false;
}

void TriangleBVH::Build(std::span<const Vector3> positions, std::span<const uint32_t> indices) {
    Clear();
    mBuilt = true;
    const size_t triangleCount = indices.size() / 3;

    std::vector<Prepared> prepared;
    std::vector<PrimRef> refs;
    prepared.reserve(triangleCount);
    refs.reserve(triangleCount);
    for (size_t i = 0; i < triangleCount; ++i) {
        const size_t ia = indices[3 * i], ib = indices[3 * i + 1], ic = indices[3 * i + 2];
        if (ia >= positions.size() || ib >= positions.size() || ic >= positions.size()) continue;
        const float a[3] = {positions[ia].x, positions[ia].y, positions[ia].z};
        const float b[3] = {positions[ib].x, positions[ib].y, positions[ib].z};
        const float c[3] = {positions[ic].x, positions[ic].y, positions[ic].z};
        Prepared t;
        for (int k = 0; k < 3; ++k) {
            t.v0[k] = a[k];
            t.e1[k] = b[k] - a[k];
            t.e2[k] = c[k] - a[k];
        }
        t.index = static_cast<uint32_t>(i);
        const float n[3] = {t.e1[1] * t.e2[2] - t.e1[2] * t.e2[1], t.e1[2] * t.e2[0] - t.e1[0] * t.e2[2],
                            t.e1[0] * t.e2[1] - t.e1[1] * t.e2[0]};
        const float n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (!(n2 > 0) || !std::isfinite(n2)) continue;  // degenerate or not finite: never hit
        PrimRef r;
        float extent = 0, magnitude = 0;
        for (int k = 0; k < 3; ++k) {
            const float lo = std::min({a[k], b[k], c[k]}), hi = std::max({a[k], b[k], c[k]});
            extent = std::max(extent, hi - lo);
            magnitude = std::max({magnitude, std::fabs(lo), std::fabs(hi)});
            r.box.min[k] = lo;
            r.box.max[k] = hi;
        }
        // Pad by the edge tolerance and a few ulps so every point the
        // triangle test accepts lies inside the box, and no box is flat.
        const float pad = 4 * kEdgeTolerance * extent + 1e-6f * magnitude + 1e-30f;
        r.box.min -= pad;
        r.box.max += pad;
        r.SetId(static_cast<uint32_t>(prepared.size()));
        prepared.push_back(t);
        refs.push_back(r);
    }
    mTriangleCount = refs.size();
    if (refs.empty()) return;

    std::vector<PrimRef> scratch(refs.size());
    std::vector<BinaryNode> binary;
    BuildBinary(refs, scratch, binary);
    const PrimRef* buffers[2] = {refs.data(), scratch.data()};

    // A binary leaf becomes one or two blocks of four triangles.
    mBlocks.reserve(refs.size() / 2 + 1);
    auto emitLeaf = [&](const BinaryNode& leaf) {
        const uint32_t firstBlock = static_cast<uint32_t>(mBlocks.size());
        const PrimRef* src = buffers[leaf.buffer] + leaf.first;
        for (uint32_t start = 0; start < leaf.count; start += 4) {
            Block block{};
            for (int lane = 0; lane < 4; ++lane) {
                block.index[lane] = kEmpty;  // degenerate: e1 = e2 = 0, never hit
                if (start + lane >= leaf.count) continue;
                const Prepared& p = prepared[src[start + lane].Id()];
                for (int k = 0; k < 3; ++k) {
                    block.v0[k][lane] = p.v0[k];
                    block.e1[k][lane] = p.e1[k];
                    block.e2[k][lane] = p.e2[k];
                }
                block.index[lane] = p.index;
            }
            mBlocks.push_back(block);
        }
        return kLeafBit | firstBlock << 3 | (Blocks(leaf.count) - 1);
    };
    if (binary[0].count != 0) {
        mRoot = emitLeaf(binary[0]);
        return;
    }

    // Collapse: each four-wide node takes a binary node's children and keeps
    // opening its largest inner child until it has four.
    mNodes.reserve(binary.size() / 3 + 1);
    struct Job {
        uint32_t binary;
        uint32_t wide;
    };
    std::vector<Job> jobs;
    mNodes.push_back({});
    mRoot = 0;
    jobs.push_back({0, 0});
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        uint32_t kids[4] = {binary[job.binary].first, binary[job.binary].first + 1, 0, 0};
        int count = 2;
        while (count < 4) {
            int open = -1;
            float area = -1;
            for (int i = 0; i < count; ++i) {
                const BinaryNode& b = binary[kids[i]];
                if (b.count == 0 && b.box.HalfArea() > area) area = b.box.HalfArea(), open = i;
            }
            if (open < 0) break;
            const uint32_t firstChild = binary[kids[open]].first;
            kids[open] = firstChild;
            kids[count++] = firstChild + 1;
        }
        Node node{};
        for (int i = 0; i < 4; ++i) {
            if (i >= count) {
                node.minX[i] = node.minY[i] = node.minZ[i] = kInf;
                node.maxX[i] = node.maxY[i] = node.maxZ[i] = -kInf;
                node.child[i] = kEmpty;
                continue;
            }
            const BinaryNode& b = binary[kids[i]];
            node.minX[i] = b.box.min[0], node.minY[i] = b.box.min[1], node.minZ[i] = b.box.min[2];
            node.maxX[i] = b.box.max[0], node.maxY[i] = b.box.max[1], node.maxZ[i] = b.box.max[2];
            if (b.count != 0) {
                node.child[i] = emitLeaf(b);
            } else {
                node.child[i] = static_cast<uint32_t>(mNodes.size());
                mNodes.push_back({});
                jobs.push_back({kids[i], node.child[i]});
            }
        }
        mNodes[job.wide] = node;
    }
}

bool TriangleBVH::Cast(const Vector3& origin, const Vector3& direction, float maxT, TriangleHit& hit) const {
    if (mRoot == kEmpty || !(maxT >= 0)) return false;
    PreparedRay r;
    PrepareRay(origin, direction, r);
    BestHit best;
    best.t = maxT;

    struct Entry {
        uint32_t word;
        float t;
    };
    Entry stack[kStackSize];
    int top = 0;
    const Node* nodes = mNodes.data();
    // Every cache line of a node (two) or of a leaf's first block (three).
    auto Prefetch = [&](uint32_t word) {
        const char* p = (word & kLeafBit) ? reinterpret_cast<const char*>(mBlocks.data() + ((word & ~kLeafBit) >> 3))
                                          : reinterpret_cast<const char*>(nodes + word);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
        if (word & kLeafBit) __builtin_prefetch(p + 128);
    };
    uint32_t current = mRoot;
    for (;;) {
        if (current & kLeafBit) {
            const Block* block = mBlocks.data() + ((current & ~kLeafBit) >> 3);
            const uint32_t blocks = (current & 7u) + 1;
            for (uint32_t i = 0; i < blocks; ++i) IntersectBlock(block[i], r, best);
        } else {
            const Node& node = nodes[current];
            F4 t;
            unsigned mask = EnterChildren(node, r, best.t, t);
            if (mask != 0) {
                if ((mask & (mask - 1)) == 0) {  // one child: nothing to order
                    current = node.child[std::countr_zero(mask)];
                    continue;
                }
                // Several: stack them all, order them so the nearest is on
                // top, and go on with it (a small sorting network, no loops).
                if (top + 4 > kStackSize) return CastBruteForce(origin, direction, maxT, hit);
                Entry* e = stack + top;
                int h = 0;
                while (mask) {
                    const int i = std::countr_zero(mask);
                    mask &= mask - 1;
                    e[h++] = {node.child[i], t[i]};
                    Prefetch(node.child[i]);
                }
                auto order = [](Entry& far, Entry& near) {
                    const bool swap = far.t < near.t;
                    const Entry a = swap ? near : far, b = swap ? far : near;
                    far = a;
                    near = b;
                };
                if (h == 2) {
                    order(e[0], e[1]);
                } else if (h == 3) {
                    order(e[0], e[1]), order(e[1], e[2]), order(e[0], e[1]);
                } else {
                    order(e[0], e[1]), order(e[2], e[3]), order(e[0], e[2]), order(e[1], e[3]), order(e[1], e[2]);
                }
                top += h - 1;
                current = e[h - 1].word;
                continue;
            }
        }
        // Resume with the nearest pending node that can still beat the best hit.
        for (;;) {
            if (top == 0) return Report(best, hit);
            const Entry e = stack[--top];
            if (e.t <= best.t) {
                current = e.word;
                break;
            }
        }
    }
}

bool TriangleBVH::CastBruteForce(const Vector3& origin, const Vector3& direction, float maxT,
                                 TriangleHit& hit) const {
    if (!(maxT >= 0)) return false;
    PreparedRay r;
    PrepareRay(origin, direction, r);
    BestHit best;
    best.t = maxT;
    for (const Block& b : mBlocks) IntersectBlock(b, r, best);
    return Report(best, hit);
}

}  // namespace kubrin
