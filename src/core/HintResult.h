#pragma once
// HintResult: the state of one hint search, owned by the game and reused for
// every hint. Reset(model, voxel) precomputes, once per hint, the world
// normal of each exposed face of the voxel and a 4 x 4 grid of sample points
// on it; each candidate view then counts how many of those samples a ray
// along the view reaches without hitting another voxel first. HintGrid
// (below) answers for many samples without a ray.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Voxel.h"
#include "engine/math/Math.h"

namespace kubrin {

class Node;
class VoxelGameBase;

class HintResult {
public:
    static constexpr int Faces = 6;
    static constexpr int Divides = 4;
    static constexpr float InvDivideSquare = 0.0625f;   // one sample's share of a face

    // [SECTION] Best view so far
    int32_t maxVisibleRayInFace = 0;          // visible samples on the best face, 0..16
    float maxVisibleProjectionArea = 0.0f;    // best face's visible fraction x facing cosine
    float totalVisibleProjectionArea = 0.0f;  // sum over faces of fraction^2 x facing cosine
    int32_t collisionTestCount = 0;           // rays cast so far
    Vector3 offset;                           // voxel's world centre -> mapped camera origin
    float pitch = 0.0f, yaw = 0.0f;           // the best view, degrees
    Vector3 hintNormal;                       // local normal of the face that faced the camera most

    // [SECTION] Per-hint precomputation
    std::array<Vector3, Faces> normalsInWorld{};
    std::array<std::array<std::array<Vector3, Divides>, Divides>, Faces> pointsInWorldPerFace{};
    const Voxel* hintingVoxel = nullptr;      // null: no hint shown (the game's voxel array holds it)

    // Starts a search for `voxel` on the model node in its current pose.
    void Reset(const Node& modelNode, const Voxel* voxel);
    // Only forgets the hinted voxel.
    void Reset() { hintingVoxel = nullptr; }
};

// HintGrid: the model's voxels as cells of the unit grid, for the hint
// search to know samples hidden without casting their rays (it still counts
// them as tested). It answers only for a shell closed towards the outside
// (every voxel face that borders an outside cell is in the mesh), where a ray
// from outside the model's box meets a face wherever it first enters a
// voxel's cell:
//   CavityFacesOf(voxel)   faces that look into a closed cavity (an empty
//                          cell no path of empty cells joins to the outside)
//   FromFace(voxel, face, point, origin), FromOrigin(voxel, point, origin)
//                          whether the segment from a ray origin outside the
//                          box to a point of the voxel's face enters another
//                          voxel's cell from the outside, well inside one of its
//                          faces: a short walk from the face's side or from the
//                          box's side (the first finds near walls, the second
//                          the model's outer surface)
// Built on the first hint after a reset; boxes of more than 2^24 cells are
// not analysed.
class HintGrid {
public:
    // Blocked: hidden. Clear: nothing in between. Unknown: this sample's walk
    // could not tell. TooLong: the walk gave up (or cannot start).
    enum class Walk { Blocked, Clear, Unknown, TooLong };

    void Update(const VoxelGameBase& game);   // rebuilt when the model changed
    bool Usable() const { return !mVoxelCells.empty(); }
    uint8_t CavityFacesOf(const Voxel& voxel) const;
    bool InsideBox(const Vector3& modelPoint) const;
    Walk FromFace(const Voxel& voxel, int face, const Vector3& point, const Vector3& origin) const;
    Walk FromOrigin(const Voxel& voxel, const Vector3& point, const Vector3& origin) const;

private:
    static constexpr int64_t kMaxCells = int64_t{1} << 24;
    static constexpr int kMaxWalk = 24;   // cells; a cast costs about as much
    static constexpr float kEdgeMargin = 0.02f;   // cells: crossings nearer a face's edge do not count
    static constexpr float kMinCrossing = 0.02f;  // sine of the flattest crossing that counts
    size_t At(int x, int y, int z) const {
        return static_cast<size_t>(((int64_t{z} - mLo[2]) * mSize[1] + (y - mLo[1])) * mSize[0] + (x - mLo[0]));
    }
    bool Inside(const int c[3]) const;
    static bool IsSet(const std::vector<uint64_t>& bits, size_t i) { return (bits[i >> 6] >> (i & 63)) & 1; }

    std::vector<uint8_t> mFaces;        // per voxel index: bit k, face k looks into a cavity
    std::vector<uint64_t> mVoxelCells;    // one bit per cell of the box: a voxel's cell
    std::vector<uint64_t> mOutsideCells;  // one bit per cell of the box: joined to the outside
    int mLo[3] = {}, mHi[3] = {};       // the box, in cells (one empty layer around the voxels)
    int64_t mSize[3] = {};
    int64_t mStride[3] = {};            // index steps along x, y and z
    bool mBuilt = false;
    uint32_t mResetSerial = 0;          // the game's reset it was built for
};

}  // namespace kubrin
