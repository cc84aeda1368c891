#pragma once
// HintResult: the state of one hint search, owned by the game and reused for
// every hint. Reset(model, voxel) precomputes, once per hint, the world
// normal of each exposed face of the voxel and a 4 x 4 grid of sample points
// on it; each candidate view then counts how many of those samples a ray
// along the view reaches without hitting another voxel first.
#include <array>
#include <cstdint>

#include "core/Voxel.h"
#include "engine/math/Math.h"

namespace kubrin {

class Node;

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

}  // namespace kubrin
