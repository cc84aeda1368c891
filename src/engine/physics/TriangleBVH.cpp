#include "engine/physics/TriangleBVH.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KUBRIN_BVH_X86 1
#endif

// Eight-float vectors never cross a call between kernels (all but a
// kernel's Cast is inlined), so how they would pass without AVX does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace kubrin {

namespace {

// Barycentric tolerance, relative to the triangle: wide enough to close the
// rounding gap along shared edges, far too small to be seen.
constexpr float kEdgeTolerance = 1e-5f;
constexpr int kBins = 16;
constexpr int kStackSize = 128;
constexpr unsigned kPacket = 16;  // rays a parallel cast takes at once
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

// Four-lane vectors (GCC/Clang vector extensions: SSE on x86, NEON on ARM).
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using F8 = float __attribute__((vector_size(32)));  // two SSE registers without AVX
using I8 = int32_t __attribute__((vector_size(32)));
inline F4 Min4(F4 a, F4 b) { return a < b ? a : b; }
inline F4 Max4(F4 a, F4 b) { return a > b ? a : b; }
inline F4 Splat(float x) { return F4{x, x, x, x}; }
inline unsigned MoveMask4(I4 m) {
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

// One primitive (a quad) during the build, 32 bytes: its padded box, with
// its slot in the quad list kept in lane 3 as the bit pattern of a plain
// float (never a NaN or a denormal, so the box arithmetic stays fast).
struct PrimRef {
    Box box;
    static constexpr uint32_t kIdBase = 0x40000000u;
    void SetId(uint32_t id) { box.min[3] = box.max[3] = std::bit_cast<float>(kIdBase + id); }
    uint32_t Id() const { return std::bit_cast<uint32_t>(box.min[3]) - kIdBase; }
    F4 Centroid2() const { return box.min + box.max; }  // twice the centre
};

// Two triangles of the mesh sharing an edge, (p0, p1, p2) and (p0, p2, p3),
// or one triangle with p3 = p2 and index[1] = kEmpty.
struct Quad {
    float p[4][3];
    uint32_t index[2];
    uint8_t rotation[2];
};

struct Bin {
    Box box;
    uint32_t count;
};

// Binary node of the build, collapsed into four-wide nodes afterwards.
struct BinaryNode {
    Box box;
    uint32_t first;   // left child (right is first + 1), or first primitive of a leaf
    uint32_t count;   // 0 for an inner node
    uint32_t buffer;  // which of the two primitive buffers holds a leaf's range
    uint32_t axis;    // split axis of an inner node: its left child lies toward -axis
};

struct BuildJob {
    uint32_t node;
    Box centroids;  // bounds of the primitives' Centroid2, or a little wider
};

// Binned SAH into a binary tree whose leaves hold at most four primitives
// (one block). Each split copies its range into the other buffer, so
// partitioning is branch-free.
void BuildBinary(std::vector<PrimRef>& refs, PrimRef* scratch, std::vector<BinaryNode>& nodes) {
    PrimRef* const buffers[2] = {refs.data(), scratch};
    const uint32_t count = static_cast<uint32_t>(refs.size());
    nodes.reserve(count / 2 + 16);
    Box root, rootCentroids;
    for (const PrimRef& r : refs) {
        root.Grow(r.box);
        rootCentroids.Grow(r.Centroid2());
    }
    nodes.push_back({root, 0, count, 0, 0});

    std::vector<BuildJob> jobs;
    jobs.reserve(128);
    jobs.push_back({0, rootCentroids});
    const F4 zero = Splat(0);

    while (!jobs.empty()) {
        const BuildJob job = jobs.back();
        jobs.pop_back();
        const BinaryNode parent = nodes[job.node];
        const uint32_t first = parent.first, n = parent.count;
        // One block is a leaf: a split costs a node visit more than that,
        // and leaves of one block keep eight-wide nodes full.
        if (n <= 4) continue;
        PrimRef* src = buffers[parent.buffer];


        // Two blocks or less: sorted along the centroids' longest axis, cut
        // where both sides fit a block and their boxes are smallest. Both
        // sides are leaves, and this costs less than binning.
        if (n <= 8) {
            const F4 ext = job.centroids.max - job.centroids.min;
            const int axis = ext[0] >= ext[1] ? (ext[0] >= ext[2] ? 0 : 2) : (ext[1] >= ext[2] ? 1 : 2);
            PrimRef* p = src + first;
            float key[8];
            for (uint32_t i = 0; i < n; ++i) {  // insertion sort, in place
                const PrimRef x = p[i];
                const float kx = x.Centroid2()[axis];
                uint32_t j = i;
                for (; j > 0 && key[j - 1] > kx; --j) p[j] = p[j - 1], key[j] = key[j - 1];
                p[j] = x, key[j] = kx;
            }
            Box suffix[9];
            for (uint32_t i = n; i-- > 0;) {
                suffix[i] = suffix[i + 1];
                suffix[i].Grow(p[i].box);
            }
            Box prefix, bestLeft;
            float bestCost = kInf;
            uint32_t cut = 4;
            for (uint32_t k = 1; k <= 4; ++k) {
                prefix.Grow(p[k - 1].box);
                if (n - k > 4) continue;
                const float cost = prefix.HalfArea() + suffix[k].HalfArea();
                if (cost < bestCost) bestCost = cost, cut = k, bestLeft = prefix;
            }
            const uint32_t leftIndex = static_cast<uint32_t>(nodes.size());
            nodes.push_back({bestLeft, first, cut, parent.buffer, 0});
            nodes.push_back({suffix[cut], first + cut, n - cut, parent.buffer, 0});
            nodes[job.node].first = leftIndex;
            nodes[job.node].count = 0;
            nodes[job.node].axis = static_cast<uint32_t>(axis);
            continue;
        }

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
                l += goesLeft;
                r -= !goesLeft;
            }
            // The children's boxes bound their centroids closely enough for
            // binning, and tracking the exact bounds here costs more.
            leftCentroids = {bestLeft.min + bestLeft.min, bestLeft.max + bestLeft.max};
            rightCentroids = {bestRight.min + bestRight.min, bestRight.max + bestRight.max};
            left = {bestLeft, first, l - first, parent.buffer ^ 1, 0};
            right = {bestRight, l, first + n - l, parent.buffer ^ 1, 0};
        } else {
            // Every centroid in one place: no plane separates them; halve.
            const uint32_t mid = first + n / 2;
            left = {Box{}, first, mid - first, parent.buffer, 0};
            right = {Box{}, mid, first + n - mid, parent.buffer, 0};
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
        nodes[job.node].axis = bestAxis >= 0 ? static_cast<uint32_t>(bestAxis) : 0;
        jobs.push_back({leftIndex, leftCentroids});
        jobs.push_back({leftIndex + 1, rightCentroids});
    }
}

// [SECTION] Cast

// Nearest hit so far: the block and slot (lane, + 4 for a quad's second
// triangle) it is in, with barycentrics in the block's vertex order still
// to be divided by det (only the final hit needs them).
struct BestHit {
    float t;
    uint32_t block = kEmpty;
    uint32_t slot = 0;
    float u = 0, v = 0, det = 1;
};

// A node waiting on the traversal stack: its child word and entry distance.
struct Entry {
    uint32_t word;
    float t;
};

// For each set of ranks (bit j: the child j-th nearest), the ranks in it
// farthest first, three bits each: the order they go on the stack.
struct Pack {
    uint32_t slots[256];
    constexpr Pack() : slots() {
        for (unsigned m = 0; m < 256; ++m) {
            unsigned placed = 0;
            for (int j = 7; j >= 0; --j)
                if (m >> j & 1) slots[m] |= static_cast<uint32_t>(j) << (3 * placed++);
        }
    }
};
constexpr Pack kPack;

}  // namespace

struct TriangleBVH::Impl {
    static uint32_t BestIndex(const BestHit& best, const BlockInfo* info) {
        return best.block == kEmpty ? kEmpty : info[best.block].index[best.slot];
    }

    static bool Report(const BestHit& best, const BlockInfo* info, TriangleHit& hit) {
        if (best.block == kEmpty) return false;
        const BlockInfo& i = info[best.block];
        hit.triangle = i.index[best.slot];
        hit.t = best.t;
        // Weights of the block's vertices, handed back in the triangle's own order.
        const float u = best.u / best.det, v = best.v / best.det;
        const float w[3] = {1 - u - v, u, v};
        const unsigned rotation = i.rotation[best.slot];
        hit.u = w[(1 + 3 - rotation) % 3];
        hit.v = w[(2 + 3 - rotation) % 3];
        return true;
    }

#define KUBRIN_BVH_KERNEL Baseline
#define KUBRIN_BVH_TARGET
#define KUBRIN_BVH_FMA 0
#include "engine/physics/TriangleBVHKernel.inc"
#undef KUBRIN_BVH_KERNEL
#undef KUBRIN_BVH_TARGET
#undef KUBRIN_BVH_FMA

#if KUBRIN_BVH_X86
#define KUBRIN_BVH_KERNEL Avx2
#define KUBRIN_BVH_TARGET __attribute__((target("avx2,fma")))
#define KUBRIN_BVH_FMA 1
#include "engine/physics/TriangleBVHKernel.inc"
#undef KUBRIN_BVH_KERNEL
#undef KUBRIN_BVH_TARGET
#undef KUBRIN_BVH_FMA
#endif
};

namespace {

bool DetectAvx2() {
#if KUBRIN_BVH_X86
    __builtin_cpu_init();  // may run before the library's own constructor
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}
const bool kHasAvx2 = DetectAvx2();

}  // namespace

bool TriangleBVH::Supports(Kernel kernel) { return kernel == Kernel::Baseline || kHasAvx2; }

void TriangleBVH::Clear() {
    mNodes.clear();
    mBlocks.clear();
    mBlockInfo.clear();
    mRoot = kEmpty;
    mTriangleCount = 0;
    mBuilt = false;
}

size_t TriangleBVH::MemoryBytes() const {
    return mNodes.capacity() * sizeof(Node) + mBlocks.capacity() * sizeof(Block) +
           mBlockInfo.capacity() * sizeof(BlockInfo);
}

void TriangleBVH::Build(std::span<const Vector3> positions, std::span<const uint32_t> indices) {
    Clear();
    mBuilt = true;
    const size_t triangleCount = indices.size() / 3;

    // A triangle's corners, and whether it can be hit: indices in range,
    // finite, with a normal of non-zero length.
    struct Corners {
        Vector3 v[3];
        bool usable = false;
    };
    auto load = [&](size_t t, Corners& c) {
        const size_t ia = indices[3 * t], ib = indices[3 * t + 1], ic = indices[3 * t + 2];
        c.usable = ia < positions.size() && ib < positions.size() && ic < positions.size();
        if (!c.usable) return;
        c.v[0] = positions[ia], c.v[1] = positions[ib], c.v[2] = positions[ic];
        const Vector3 e1 = c.v[1] - c.v[0], e2 = c.v[2] - c.v[0];
        const float n[3] = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        c.usable = n2 > 0 && std::isfinite(n2);
    };
    // Exactly the same point (Vector3's == allows a small distance).
    auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    static constexpr unsigned kNext[3] = {1, 2, 0};

    // Pair each triangle with the next when they share an edge, travelled
    // in opposite directions (consistent winding): the two faces of a voxel
    // face, most quads of any mesh.
    std::vector<Quad> quads;
    std::vector<PrimRef> refs;
    quads.reserve(triangleCount / 2 + 1);
    refs.reserve(triangleCount / 2 + 1);
    Corners current, next;
    if (triangleCount > 0) load(0, current);
    for (size_t t = 0; t < triangleCount;) {
        next.usable = false;
        if (t + 1 < triangleCount) load(t + 1, next);
        if (!current.usable) {
            current = next;
            ++t;
            continue;
        }
        Quad q{};
        q.index[0] = static_cast<uint32_t>(t);
        q.index[1] = kEmpty;
        Vector3 p[4] = {current.v[0], current.v[1], current.v[2], current.v[2]};
        if (next.usable) {
            // Edge k -> k + 1 of this triangle against edge j -> j + 1 of the next.
            for (unsigned k = 0; k < 3 && q.index[1] == kEmpty; ++k)
                for (unsigned j = 0; j < 3; ++j) {
                    if (!same(next.v[j], current.v[kNext[k]]) || !same(next.v[kNext[j]], current.v[k])) continue;
                    // p0 = this k + 1, p2 = this k: the shared diagonal.
                    q.rotation[0] = static_cast<uint8_t>(kNext[k]);
                    q.rotation[1] = static_cast<uint8_t>(j);
                    q.index[1] = static_cast<uint32_t>(t + 1);
                    p[0] = current.v[kNext[k]], p[1] = current.v[kNext[kNext[k]]], p[2] = current.v[k];
                    p[3] = next.v[kNext[kNext[j]]];
                    break;
                }
        }
        PrimRef r;
        float extent = 0, magnitude = 0;
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 4; ++i) q.p[i][k] = p[i][k];
            const float lo = std::min(std::min(q.p[0][k], q.p[1][k]), std::min(q.p[2][k], q.p[3][k]));
            const float hi = std::max(std::max(q.p[0][k], q.p[1][k]), std::max(q.p[2][k], q.p[3][k]));
            extent = std::max(extent, hi - lo);
            magnitude = std::max(magnitude, std::max(std::fabs(lo), std::fabs(hi)));
            r.box.min[k] = lo;
            r.box.max[k] = hi;
        }
        // Pad by the edge tolerance and a few ulps so every point the
        // triangle test accepts lies inside the box, and no box is flat.
        const float pad = 4 * kEdgeTolerance * extent + 1e-6f * magnitude + 1e-30f;
        r.box.min -= pad;
        r.box.max += pad;
        r.SetId(static_cast<uint32_t>(quads.size()));
        quads.push_back(q);
        refs.push_back(r);
        if (q.index[1] == kEmpty) {
            mTriangleCount += 1;
            current = next;
            t += 1;
        } else {
            mTriangleCount += 2;
            t += 2;
            current.usable = false;
            if (t < triangleCount) load(t, current);
        }
    }
    if (refs.empty()) return;

    // Only ever written before it is read: left uninitialised (PrimRef is
    // trivially copyable, so the allocation holds its objects implicitly).
    struct Release {
        PrimRef* p;
        size_t n;
        ~Release() { std::allocator<PrimRef>().deallocate(p, n); }
    } scratch{std::allocator<PrimRef>().allocate(refs.size()), refs.size()};
    std::vector<BinaryNode> binary;
    BuildBinary(refs, scratch.p, binary);
    const PrimRef* buffers[2] = {refs.data(), scratch.p};

    // A binary leaf becomes one or two blocks of four quads.
    size_t blockCount = 0;
    for (const BinaryNode& b : binary) blockCount += Blocks(b.count);  // inner nodes count 0
    mBlocks.reserve(blockCount);
    mBlockInfo.reserve(blockCount);
    auto emitLeaf = [&](const BinaryNode& leaf) {
        const uint32_t firstBlock = static_cast<uint32_t>(mBlocks.size());
        const PrimRef* src = buffers[leaf.buffer] + leaf.first;
        for (uint32_t start = 0; start < leaf.count; start += 4) {
            Block& block = mBlocks.emplace_back();  // unused lanes all zero: never hit
            BlockInfo& info = mBlockInfo.emplace_back();
            std::fill(std::begin(info.index), std::end(info.index), kEmpty);
            for (uint32_t lane = 0; lane < 4 && start + lane < leaf.count; ++lane) {
                const Quad& q = quads[src[start + lane].Id()];
                for (int k = 0; k < 3; ++k) {
                    block.p0[k][lane] = q.p[0][k];
                    for (int e = 0; e < 3; ++e) block.e[k][4 * e + lane] = q.p[e + 1][k] - q.p[0][k];
                }
                for (int h = 0; h < 2; ++h) {
                    info.index[lane + 4 * h] = q.index[h];
                    info.rotation[lane + 4 * h] = q.rotation[h];
                }
            }
        }
        return kLeafBit | firstBlock << 3 | (Blocks(leaf.count) - 1);
    };
    if (binary[0].count != 0) {
        mRoot = emitLeaf(binary[0]);
        return;
    }

    // Collapse: each eight-wide node takes a binary node's children and
    // keeps opening its largest inner child until it has eight.
    mNodes.reserve(binary.size() / 6 + 1);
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
        uint32_t kids[8] = {binary[job.binary].first, binary[job.binary].first + 1};
        float area[8];  // an inner kid's half area, -1 for a leaf
        for (int i = 0; i < 2; ++i) area[i] = binary[kids[i]].count == 0 ? binary[kids[i]].box.HalfArea() : -1;
        // The binary splits opened here, as a small tree whose leaves are
        // the node's slots: element e >= 0 is slot e, e < 0 split ~e.
        struct Split {
            uint32_t axis;
            int8_t side[2];  // toward -axis, toward +axis
        };
        Split splits[7] = {{binary[job.binary].axis, {0, 1}}};
        int splitCount = 1;
        int8_t holder[8][2] = {{0, 0}, {0, 1}};  // where each slot hangs: split, side
        int count = 2;
        while (count < 8) {
            int open = -1;
            float largest = -1;
            for (int i = 0; i < count; ++i)
                if (area[i] > largest) largest = area[i], open = i;
            if (open < 0) break;
            const BinaryNode& opened = binary[kids[open]];
            const int8_t split = static_cast<int8_t>(splitCount++);
            splits[split] = {opened.axis, {static_cast<int8_t>(open), static_cast<int8_t>(count)}};
            splits[holder[open][0]].side[holder[open][1]] = static_cast<int8_t>(~split);
            holder[open][0] = holder[count][0] = split;
            holder[open][1] = 0, holder[count][1] = 1;
            kids[open] = opened.first;
            kids[count] = opened.first + 1;
            for (int i : {open, count}) area[i] = binary[kids[i]].count == 0 ? binary[kids[i]].box.HalfArea() : -1;
            ++count;
        }
        Node node;
        // Near-to-far order per octant: the splits this node was collapsed
        // from, each taken near side first. A split's order is its near
        // side's followed by its far side's; splits only open later ones,
        // so going backwards finds both sides done.
        uint32_t sequence[7][8];  // per split and octant: slots, three bits each
        unsigned length[7];
        for (int split = splitCount - 1; split >= 0; --split) {
            const Split& sp = splits[split];
            unsigned sideLength[2];
            for (int h = 0; h < 2; ++h) sideLength[h] = sp.side[h] >= 0 ? 1 : length[~sp.side[h]];
            length[split] = sideLength[0] + sideLength[1];
            for (unsigned octant = 0; octant < 8; ++octant) {
                const unsigned nearSide = (octant >> sp.axis) & 1;  // the +axis side is near for a ray going -axis
                uint32_t part[2];
                for (int h = 0; h < 2; ++h)
                    part[h] = sp.side[h] >= 0 ? static_cast<uint32_t>(sp.side[h]) : sequence[~sp.side[h]][octant];
                sequence[split][octant] = part[nearSide] | part[nearSide ^ 1] << (3 * sideLength[nearSide]);
            }
        }
        for (unsigned octant = 0; octant < 8; ++octant) {
            uint32_t order = sequence[0][octant];
            for (unsigned slot = static_cast<unsigned>(count); slot < 8; ++slot) order |= slot << (3 * slot);
            node.order[octant] = order;
        }
        for (int i = 0; i < 8; ++i) {
            if (i >= count) {
                // An empty box: every ray misses it.
                for (int k = 0; k < 3; ++k) node.bounds[k][i] = kInf, node.bounds[3 + k][i] = -kInf;
                node.child[i] = kEmpty;
                continue;
            }
            const BinaryNode& b = binary[kids[i]];
            for (int k = 0; k < 3; ++k) node.bounds[k][i] = b.box.min[k], node.bounds[3 + k][i] = b.box.max[k];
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
    return Cast(kHasAvx2 ? Kernel::Avx2 : Kernel::Baseline, origin, direction, maxT, hit);
}

bool TriangleBVH::Cast(Kernel kernel, const Vector3& origin, const Vector3& direction, float maxT,
                       TriangleHit& hit) const {
    if (mRoot == kEmpty || !(maxT >= 0)) return false;
#if KUBRIN_BVH_X86
    if (kernel == Kernel::Avx2 && kHasAvx2) return Impl::Avx2::Cast(*this, origin, direction, maxT, hit);
#endif
    return Impl::Baseline::Cast(*this, origin, direction, maxT, hit);
}

size_t TriangleBVH::CastParallel(std::span<const Vector3> origins, const Vector3& direction, float maxT,
                                 std::span<TriangleHit> hits, std::span<bool> found) const {
    const size_t count = std::min({origins.size(), hits.size(), found.size()});
    if (mRoot == kEmpty || !(maxT >= 0)) {
        std::fill(found.begin(), found.begin() + static_cast<ptrdiff_t>(count), false);
        return 0;
    }
    for (size_t first = 0; first < count; first += kPacket) {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(kPacket, count - first));
#if KUBRIN_BVH_X86
        if (kHasAvx2) {
            Impl::Avx2::CastParallel(*this, &origins[first], n, direction, maxT, &hits[first], &found[first]);
            continue;
        }
#endif
        Impl::Baseline::CastParallel(*this, &origins[first], n, direction, maxT, &hits[first], &found[first]);
    }
    return static_cast<size_t>(std::count(found.begin(), found.begin() + static_cast<ptrdiff_t>(count), true));
}

bool TriangleBVH::CastBruteForce(const Vector3& origin, const Vector3& direction, float maxT,
                                 TriangleHit& hit) const {
    return CastBruteForce(kHasAvx2 ? Kernel::Avx2 : Kernel::Baseline, origin, direction, maxT, hit);
}

bool TriangleBVH::CastBruteForce(Kernel kernel, const Vector3& origin, const Vector3& direction, float maxT,
                                 TriangleHit& hit) const {
    if (!(maxT >= 0)) return false;
#if KUBRIN_BVH_X86
    if (kernel == Kernel::Avx2 && kHasAvx2) return Impl::Avx2::CastBruteForce(*this, origin, direction, maxT, hit);
#endif
    return Impl::Baseline::CastBruteForce(*this, origin, direction, maxT, hit);
}

}  // namespace kubrin
