/*
 * Turns one voxel into the world-space normals and face samples a hint search reads, after
 * clearing the previous scores.
 */
#include "core/HintResult.h"

#include "engine/scene/Node.h"

namespace kubrin {

void HintResult::Reset(const Node& modelNode, const Voxel* voxel) {
    hintingVoxel = voxel;
    maxVisibleRayInFace = 0;
    maxVisibleProjectionArea = 0.0f;
    totalVisibleProjectionArea = 0.0f;
    collisionTestCount = 0;
    if (!hintingVoxel) return;

    const Matrix4x4& m = modelNode.LocalToWorldMatrix();
    const Voxel& v = *hintingVoxel;
    for (int k = 0; k < Faces; ++k) {
        // Skipped faces keep the values of an earlier hint, so check FaceFlags before reading a
        // face's entries.
        if ((v.FaceFlags & (1 << k)) == 0) continue;
        const Vector3& n = Voxel::Normals[static_cast<size_t>(k)];
        normalsInWorld[static_cast<size_t>(k)] = m.MultiplyVector(n).Normalized();
        // The face's own axis is k / 2; its grid runs along the two others.
        const int a = k / 2;
        Vector3 u, w;
        u[(a + 1) % 3] = 1.0f;
        w[(a + 2) % 3] = 1.0f;
        const Vector3 c = v.Origin + n / 2.0f;
        for (int i = 0; i < Divides; ++i) {
            for (int j = 0; j < Divides; ++j) {
                // For i = 0 to 3 the factor is -0.375, -0.125, 0.125 and 0.375: the middles of
                // four equal strips, so no sample lies on the face's edge.
                const Vector3 local = c + u * (static_cast<float>(2 * i - 3) / 8.0f) +
                                      w * (static_cast<float>(2 * j - 3) / 8.0f);
                pointsInWorldPerFace[static_cast<size_t>(k)][static_cast<size_t>(i)][static_cast<size_t>(j)] =
                    m.MultiplyPoint3x4(local);
            }
        }
    }
}

}  // namespace kubrin
