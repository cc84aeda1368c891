#pragma once
// TriangleBVH: a bounding volume hierarchy over one triangle mesh, for ray
// casts that hit front faces only. The core of MeshCollider, usable alone.
//
//   TriangleBVH bvh;
//   bvh.Build(mesh.Vertices(), mesh.Triangles());     // binned SAH, eight-wide nodes, one thread
//   TriangleHit hit;
//   if (bvh.Cast(origin, direction, maxT, hit)) ...   // hit.triangle, hit.t, hit.u, hit.v
//   bvh.CastParallel(origins, direction, maxT, hits, found)  // parallel rays, traversed together
//   bvh.CastBruteForce(origin, direction, maxT, hit)  // the same test on every triangle
//
// Front faces: the front of triangle (a, b, c) is the side cross(b - a, c - a)
// points to; a ray hits only when it travels against that normal. Degenerate
// triangles are never hit. The barycentric test has a small tolerance so a ray
// along the shared edge of two triangles (the diagonal of a voxel face)
// cannot slip between them.
//
// The direction need not be normalised: t is in units of `direction`, so the
// hit point is origin + t * direction, and a unit direction makes t a distance.
// Ties (two triangles at exactly the same t) go to the lower triangle index,
// so the hierarchy and the brute-force cast agree exactly.
//
// Each triangle is paired with the next one in the list when they share an
// edge (the two halves of a voxel face), and the pair is tested as one quad:
// half the primitives to build over and to store, and the shared diagonal
// computed once for both, so nothing slips between them.
//
// Casting allocates nothing and only reads, so several threads may cast at once.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace kubrin {

struct TriangleHit {
    uint32_t triangle = 0;  // index into the index list / 3
    float t = 0;            // ray parameter of the hit
    float u = 0, v = 0;     // barycentric weights of b and c
};

class TriangleBVH {
public:
    // Builds over triangles (indices[3i], indices[3i+1], indices[3i+2]); a
    // trailing partial triangle is ignored, and a triangle with an index
    // outside `positions` is never hit. Replaces any earlier build.
    void Build(std::span<const Vector3> positions, std::span<const uint32_t> indices);
    void Clear();

    // Nearest front-face hit with 0 <= t <= maxT.
    bool Cast(const Vector3& origin, const Vector3& direction, float maxT, TriangleHit& hit) const;

    // Cast and CastBruteForce use the fastest kernel this processor runs:
    // Baseline (SSE2 on x86-64) or Avx2 (AVX2 with fused multiply-adds,
    // where the processor has them). Within a kernel the hierarchy and the
    // brute-force cast agree exactly; across kernels hits agree up to
    // rounding (the fused arithmetic rounds once where the baseline rounds
    // twice). Naming a kernel (tests, benchmarks) falls back to Baseline
    // where it is not supported.
    enum class Kernel { Baseline, Avx2 };
    static bool Supports(Kernel kernel);
    bool Cast(Kernel kernel, const Vector3& origin, const Vector3& direction, float maxT, TriangleHit& hit) const;
    bool CastBruteForce(Kernel kernel, const Vector3& origin, const Vector3& direction, float maxT,
                        TriangleHit& hit) const;
    // Parallel rays, one from each origin along the same direction (a grid
    // of samples, as the colouring hint casts): found[i] and hits[i] are
    // what Cast gives for ray i; returns how many hit. Rays are traversed
    // sixteen at a time, sharing each node's load and the child order.
    // Casts min(origins, hits, found) rays.
    size_t CastParallel(std::span<const Vector3> origins, const Vector3& direction, float maxT,
                        std::span<TriangleHit> hits, std::span<bool> found) const;
    // Reference cast: the same triangle test on every triangle, no hierarchy.
    bool CastBruteForce(const Vector3& origin, const Vector3& direction, float maxT, TriangleHit& hit) const;

    bool IsBuilt() const { return mBuilt; }
    size_t TriangleCount() const { return mTriangleCount; }  // hittable triangles
    size_t NodeCount() const { return mNodes.size(); }
    size_t MemoryBytes() const;  // what the hierarchy holds on the heap

private:
    // Eight-wide node, boxes as structure of arrays so one SIMD slab test
    // covers all eight children: bounds[k][i] is child i's minimum on axis k
    // and bounds[3 + k][i] its maximum. child[i] is an inner node's index, a
    // leaf word (kLeafBit | first block << 3 | (blocks - 1)) or kEmpty.
    // order[octant] lists the children near to far for rays of that octant
    // (bit 0, 1, 2: negative x, y, z), three bits a child, nearest lowest.
    // Four cache lines.
    struct alignas(64) Node {
        float bounds[6][8];
        uint32_t child[8];
        uint32_t order[8];
    };
    // Four quads prepared for one SIMD test: quad i holds the triangles
    // (p0, p0 + e1, p0 + e2) and (p0, p0 + e2, p0 + e3), two triangles of the
    // mesh that share an edge, or one triangle (e3 = e2) or nothing (all
    // zero): both never hit. e[k] holds axis k of e1, e2, e3 for the four
    // quads in turn, so (e1, e2) and (e2, e3) of all four are two adjacent
    // eight-float loads. Three cache lines, only what the test reads.
    struct alignas(64) Block {
        float p0[3][4];
        float e[3][12];
    };
    // What a hit needs besides the geometry, read only for the nearest hit
    // and for ties: slot i is lane i's first triangle, slot 4 + i its second;
    // rotation r means the block's vertex k is the triangle's vertex (k + r) % 3.
    struct BlockInfo {
        uint32_t index[8];
        uint8_t rotation[8];
    };
    static constexpr uint32_t kLeafBit = 0x80000000u;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    struct Impl;  // the build and the cast (TriangleBVH.cpp)

    std::vector<Node> mNodes;
    std::vector<Block> mBlocks;        // leaf quads in leaf order
    std::vector<BlockInfo> mBlockInfo; // parallel to mBlocks
    uint32_t mRoot = kEmpty;     // child word of the root: a node, or a leaf for a tiny mesh
    size_t mTriangleCount = 0;
    bool mBuilt = false;
};

}  // namespace kubrin
