#include "core/VoxelGame.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_set>
#include <string>

#include "core/HintEffect.h"
#include "core/MyMatrix.h"
#include "core/Trackball.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"

// The hint search: a view in which an unfilled voxel of the current palette
// shows, and the camera's flight there.

namespace kubrin {

void VoxelGame::StopHintEffect() {
    mHintResult.Reset();
    if (HintEffect* effect = m_HintEffect.Get()) effect->StopHint();
}

bool VoxelGame::CanHint() const {
    if (mHintResult.hintingVoxel) return false;
    if (mCurPalette <= 0 || static_cast<size_t>(mCurPalette) >= mPaletteRestCount.size()) return false;
    if (mPaletteRestCount[static_cast<size_t>(mCurPalette)] <= 0) return false;
    const auto& list = mPaletteVoxels[static_cast<size_t>(mCurPalette)];
    return !list.empty() && !mVoxels[static_cast<size_t>(list[0])].Filled;
}

void VoxelGame::HintWithCurrentPalette() {
    if (!CanHint()) return;
    GetVoxelHint(&mVoxels[static_cast<size_t>(mPaletteVoxels[static_cast<size_t>(mCurPalette)][0])], true, true);
}

bool VoxelGame::IsBetterHintResult(const HintResult& result, int32_t count, float maxArea, float total) {
    if (count != result.maxVisibleRayInFace) return count > result.maxVisibleRayInFace;
    if (maxArea != result.maxVisibleProjectionArea) return maxArea > result.maxVisibleProjectionArea;
    return total > result.totalVisibleProjectionArea;
}

void VoxelGame::CheckHintInRotation(const Voxel& voxel, const Ray& ray, float pitch, float yaw, float scale,
                                    HintResult& result, MeshTriangles& triangles, MeshVertices& vertices,
                                    MeshNormals& normals) {
    const Node* target = mTargetTransform.Get();
    const Node* model = mVoxelObject.Get();
    if (target == nullptr || model == nullptr) return;

    // W takes the view the candidate pose (this rotation, uniform scale
    // `scale`, the same offset) would give into the model's current pose, so
    // the model itself never moves during the search.
    const Matrix4x4 w = target->LocalToWorldMatrix() * Matrix4x4::Scale(Vector3::One() * (1.0f / scale)) *
                        Matrix4x4::Rotate(Trackball::CreateInverseRotation(pitch, yaw) * target->LocalRotation()) *
                        Matrix4x4::Scale(target->LocalScale()) * target->WorldToLocalMatrix();
    const Vector3 o = w.MultiplyPoint3x4(ray.origin);
    const Vector3 d = w.MultiplyVector(ray.direction).Normalized();

    int32_t bestCount = 0;
    float maxArea = 0.0f, total = 0.0f, facing = -1.0f;
    Vector3 normal = result.hintNormal;
    for (int k = 0; k < HintResult::Faces; ++k) {
        if ((voxel.FaceFlags & (1 << k)) == 0) continue;
        const float c = Vector3::Dot(d, result.normalsInWorld[static_cast<size_t>(k)]);
        if (!(c < 0.0f)) continue;   // turned away from the viewer
        const float f = -c;
        if (!(f > 0.5f * result.maxVisibleProjectionArea)) continue;   // cannot beat the best face
        if (f > facing) {
            facing = f;
            normal = Voxel::Normals[static_cast<size_t>(k)];
        }
        int32_t n = 0;
        for (const auto& row : result.pointsInWorldPerFace[static_cast<size_t>(k)]) {
            for (const Vector3& p : row) {
                ++result.collisionTestCount;
                // From the view plane through o, straight along the view.
                // d is a unit vector already: set, not normalized again per sample.
                Ray sample;
                sample.origin = p - d * Vector3::Dot(p - o, d);
                sample.direction = d;
                if (GetHitVoxel(sample, triangles, vertices, normals) == &voxel) ++n;
            }
        }
        bestCount = std::max(bestCount, n);
        const float fraction = static_cast<float>(n) * HintResult::InvDivideSquare;
        const float a = fraction * f;
        maxArea = std::max(maxArea, a);
        total += fraction * a;
    }

    if (!IsBetterHintResult(result, bestCount, maxArea, total)) return;
    result.maxVisibleRayInFace = bestCount;
    result.maxVisibleProjectionArea = maxArea;
    result.totalVisibleProjectionArea = total;
    result.pitch = pitch;
    result.yaw = yaw;
    result.hintNormal = normal;
    result.offset = o - model->LocalToWorldMatrix().MultiplyPoint3x4(voxel.Origin);
}

bool VoxelGame::GetVoxelHint(Voxel* voxel, bool motionToTarget, bool hintEffect) {
    if (voxel == nullptr || voxel->Index < 0 || static_cast<size_t>(voxel->Index) >= mVoxels.size() ||
        &mVoxels[static_cast<size_t>(voxel->Index)] != voxel)
        return false;
    const Camera* camera = m_Camera.Get();
    Trackball* trackball = m_Trackball.Get();
    Node* model = mVoxelObject.Get();
    Node* target = mTargetTransform.Get();
    if (camera == nullptr || trackball == nullptr || model == nullptr || target == nullptr) return false;

    const Node& eye = camera->GetNode();
    const Ray ray(eye.Position(), eye.Forward());
    HintResult& r = mHintResult;
    r.Reset(*model, voxel);
    float s = trackball->MaxScale() * 0.5f;
    MeshTriangles triangles;
    MeshVertices vertices;
    MeshNormals normals;
    // Each view is cast once per hint: checked again at the same scale it
    // cannot do better (the stored best only improves, and a check only skips
    // more faces as it does), and the coarse grid meets itself at the pitch
    // limits, the preset views and the refinement's centres.
    std::unordered_set<uint64_t> checked;
    checked.reserve(4096);
    auto check = [&](float pitch, float yaw) {
        const uint64_t view = uint64_t{std::bit_cast<uint32_t>(pitch)} << 32 | std::bit_cast<uint32_t>(yaw);
        if (!checked.insert(view).second) return;
        CheckHintInRotation(*voxel, ray, pitch, yaw, s, r, triangles, vertices, normals);
    };

    for (size_t i = 0; i < PresetHintPitch.size(); ++i) check(PresetHintPitch[i], PresetHintYaw[i]);
    bool found = r.totalVisibleProjectionArea > 0.0f;
    if (!found) {
        for (int pitchOffset = 0; pitchOffset <= 10; pitchOffset += 5) {
            for (int yawOffset = 0; yawOffset <= 10; yawOffset += 5) {
                for (int u = -90; u <= 90; u += 15) {
                    const float pitch = Mathf::Clamp(static_cast<float>(pitchOffset + u), -85.0f, 85.0f);
                    for (int w = 0; w <= 345; w += 15) check(pitch, static_cast<float>(yawOffset + w));
                }
                if (r.totalVisibleProjectionArea > 0.0f) break;
            }
            if (r.totalVisibleProjectionArea > 0.0f) break;
        }
        found = r.totalVisibleProjectionArea > 0.0f;
        if (found) {
            // Around the best view; the ends follow the best view as it
            // improves (an inner loop's start is taken when it begins). The
            // cap only guards against a best view that kept moving forever.
            auto refine = [&](float range, float step) {
                int budget = 4096;
                for (float p = r.pitch - range; p <= r.pitch + range && budget > 0; p += step)
                    for (float y = r.yaw - range; y <= r.yaw + range && budget > 0; y += step, --budget)
                        check(Mathf::Clamp(p, -85.0f, 85.0f), y);
            };
            refine(15.0f, 3.0f);
            refine(3.0f, 0.5f);
        }
    }

    bool result = false;
    if (found) {
        if (r.totalVisibleProjectionArea < 0.5f) {
            // Poorly visible: come closer, and let any sample at the new
            // scale replace the stored numbers.
            s *= std::min(2.0f, 1.0f / r.totalVisibleProjectionArea);
            r.maxVisibleRayInFace = 0;
            CheckHintInRotation(*voxel, ray, r.pitch, r.yaw, s, r, triangles, vertices, normals);
        }
        result = true;
        if (motionToTarget) {
            // The offset is in world units of the current pose; taking the
            // target's current scale out of it too (not only its rotation)
            // lands the voxel in the middle of the view at any zoom.
            const Vector3 o = target->InverseTransformVector(r.offset);
            const MyMatrix flight = MyMatrix::GetTranslate(target->LocalPosition())
                                        .Rotate(Trackball::CreateRotation(r.pitch, r.yaw))
                                        .Scale(s)
                                        .Translate(o)
                                        .Scale(1.0f / s)
                                        .Rotate(Trackball::CreateInverseRotation(r.pitch, r.yaw));
            trackball->MotionTo(flight.GetTranslation(), r.pitch, r.yaw, s, 2.0f, Damping::SlowFriction);
        }
    } else {
        // No view shows it: the marker still goes onto its first exposed face.
        for (int k = 0; k < HintResult::Faces; ++k) {
            if (voxel->FaceFlags & (1 << k)) {
                r.hintNormal = Voxel::Normals[static_cast<size_t>(k)];
                break;
            }
        }
    }

    if (hintEffect) {
        if (HintEffect* effect = m_HintEffect.Get()) {
            const Color color = static_cast<size_t>(mCurPalette) < mPalettes.size()
                                    ? mPalettes[static_cast<size_t>(mCurPalette)]
                                    : Color(1, 1, 1, 1);
            effect->StartHint(model, *voxel, r.hintNormal, color);
        }
    }
    return result;
}

}  // namespace kubrin
