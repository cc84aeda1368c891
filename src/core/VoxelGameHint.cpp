#include "core/VoxelGame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>

#include "core/HintEffect.h"
#include "core/MyMatrix.h"
#include "core/Trackball.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"

// The hint search: a view in which an unfilled voxel of the current palette
// shows, and the camera's flight there.

namespace kubrin {

// [SECTION] The hint grid

namespace {
constexpr int kStep[Voxel::Faces][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// Amanatides and Woo's walk along base + t v from `cell`: per axis the step,
// the t of the next cell boundary and the t one cell takes.
void StartWalk(const Vector3& base, const Vector3& v, const int cell[3], int step[3], float tMax[3], float tDelta[3]) {
    for (int a = 0; a < 3; ++a) {
        step[a] = v[a] > 0.0f ? 1 : (v[a] < 0.0f ? -1 : 0);
        if (step[a] == 0) {
            tMax[a] = tDelta[a] = std::numeric_limits<float>::infinity();
            continue;
        }
        const float boundary = static_cast<float>(step[a] > 0 ? cell[a] + 1 : cell[a]);
        tMax[a] = (boundary - base[a]) / v[a];
        tDelta[a] = 1.0f / std::fabs(v[a]);
    }
}
}  // namespace

void HintGrid::Update(const VoxelGameBase& game) {
    if (mBuilt && game.mResetSerial == mResetSerial) return;
    mBuilt = true;
    mResetSerial = game.mResetSerial;
    mFaces.clear();
    mVoxelCells.clear();
    mOutsideCells.clear();
    const std::vector<Voxel>& voxels = game.mVoxels;
    if (voxels.empty()) return;

    // Cells are unit cubes at integer corners; a voxel centre x.5 is cell x.
    // The box keeps one empty layer around the voxels, where the flood starts.
    // Only whole unit cubes on the unit grid: every face two triangles.
    for (const Voxel& v : voxels) {
        const int faces = std::popcount(static_cast<uint32_t>(v.FaceFlags));
        if (v.OriginHash == -1 || v.mTriangleIndex3s.size() != 2u * static_cast<uint32_t>(faces)) return;
        for (int a = 0; a < 3; ++a)
            if (v.Origin[a] - std::floor(v.Origin[a]) != 0.5f) return;
    }
    auto cellOf = [](const Vector3& origin, int axis) { return static_cast<int>(std::floor(origin[axis])); };
    for (int a = 0; a < 3; ++a) mLo[a] = mHi[a] = cellOf(voxels[0].Origin, a);
    for (const Voxel& v : voxels)
        for (int a = 0; a < 3; ++a)
            mLo[a] = std::min(mLo[a], cellOf(v.Origin, a)), mHi[a] = std::max(mHi[a], cellOf(v.Origin, a));
    for (int a = 0; a < 3; ++a) {
        mLo[a] -= 1;
        mHi[a] += 1;
        mSize[a] = int64_t{mHi[a]} - mLo[a] + 1;
    }
    mStride[0] = 1;
    mStride[1] = mSize[0];
    mStride[2] = mSize[0] * mSize[1];
    const int64_t cellCount = mSize[0] * mSize[1] * mSize[2];
    if (cellCount > kMaxCells) return;
    enum : uint8_t { kEmpty = 0, kVoxel = 1, kOutside = 2 };
    std::vector<uint8_t> cells(static_cast<size_t>(cellCount), kEmpty);
    for (const Voxel& v : voxels) cells[At(cellOf(v.Origin, 0), cellOf(v.Origin, 1), cellOf(v.Origin, 2))] = kVoxel;

    // Empty cells reached from the box's corner through shared faces.
    std::vector<std::array<int, 3>> todo{{mLo[0], mLo[1], mLo[2]}};
    cells[At(mLo[0], mLo[1], mLo[2])] = kOutside;
    while (!todo.empty()) {
        const std::array<int, 3> c = todo.back();
        todo.pop_back();
        for (const auto& step : kStep) {
            const int n[3] = {c[0] + step[0], c[1] + step[1], c[2] + step[2]};
            if (!Inside(n)) continue;
            uint8_t& cell = cells[At(n[0], n[1], n[2])];
            if (cell != kEmpty) continue;
            cell = kOutside;
            todo.push_back({n[0], n[1], n[2]});
        }
    }

    // Both shortcuts need the model's shell closed towards the outside: a
    // ray from outside then meets a face wherever it first enters a voxel's
    // cell. A face whose front cell is empty and was not reached looks into
    // a cavity.
    std::vector<uint8_t> faces(voxels.size(), 0);
    for (size_t i = 0; i < voxels.size(); ++i) {
        const Voxel& v = voxels[i];
        const int c[3] = {cellOf(v.Origin, 0), cellOf(v.Origin, 1), cellOf(v.Origin, 2)};
        for (int k = 0; k < Voxel::Faces; ++k) {
            const uint8_t front = cells[At(c[0] + kStep[k][0], c[1] + kStep[k][1], c[2] + kStep[k][2])];
            const bool face = (v.FaceFlags & (1 << k)) != 0;
            if (front == kOutside && !face) return;   // open towards the outside
            if (face && front == kEmpty) faces[i] = static_cast<uint8_t>(faces[i] | (1 << k));
        }
    }
    mFaces = std::move(faces);
    mVoxelCells.assign(static_cast<size_t>((cellCount + 63) / 64), 0);
    mOutsideCells.assign(mVoxelCells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == kVoxel) mVoxelCells[i >> 6] |= uint64_t{1} << (i & 63);
        if (cells[i] == kOutside) mOutsideCells[i >> 6] |= uint64_t{1} << (i & 63);
    }
}

uint8_t HintGrid::CavityFacesOf(const Voxel& voxel) const {
    const size_t i = static_cast<size_t>(voxel.Index);
    return i < mFaces.size() ? mFaces[i] : 0;
}

bool HintGrid::Inside(const int c[3]) const {
    return c[0] >= mLo[0] && c[0] <= mHi[0] && c[1] >= mLo[1] && c[1] <= mHi[1] && c[2] >= mLo[2] && c[2] <= mHi[2];
}

bool HintGrid::InsideBox(const Vector3& p) const {
    for (int a = 0; a < 3; ++a)
        if (!(p[a] >= static_cast<float>(mLo[a]) && p[a] <= static_cast<float>(mHi[a] + 1))) return false;
    return true;
}

HintGrid::Walk HintGrid::FromFace(const Voxel& voxel, int face, const Vector3& from, const Vector3& to) const {
    if (!Usable() || InsideBox(to)) return Walk::TooLong;
    // Amanatides and Woo's walk through the cells the segment crosses, from
    // the cell in front of the face towards the ray's origin.
    int cell[3], step[3];
    float tMax[3], tDelta[3];
    const Vector3 v = to - from;
    const float length = v.Magnitude();
    for (int a = 0; a < 3; ++a) cell[a] = static_cast<int>(std::floor(voxel.Origin[a])) + kStep[face][a];
    StartWalk(from, v, cell, step, tMax, tDelta);
    if (!Inside(cell)) return Walk::TooLong;
    size_t index = At(cell[0], cell[1], cell[2]);
    if (IsSet(mVoxelCells, index)) return Walk::TooLong;
    bool inVoxel = false;
    for (int n = 0; n < kMaxWalk; ++n) {
        const int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        const float t = tMax[a];
        if (t > 1.0f) return Walk::Clear;
        const int next = cell[a] + step[a];
        if (next < mLo[a] || next > mHi[a]) return Walk::Clear;
        const size_t nextIndex = index + static_cast<size_t>(step[a] * mStride[a]);
        if (inVoxel && IsSet(mOutsideCells, nextIndex) && std::fabs(v[a]) >= kMinCrossing * length) {
            // The ray, coming from its origin, enters this voxel's cell from
            // an outside cell through the face between them, which a closed
            // shell has: it hits that face (or something before it). Only a
            // crossing well inside the face counts, so that the cast's own
            // rounding at the face's edges cannot tell otherwise.
            bool inside = true;
            for (int b = 0; b < 3; ++b) {
                if (b == a) continue;
                const float offset = from[b] + t * v[b] - static_cast<float>(cell[b]);
                inside = inside && offset >= kEdgeMargin && offset <= 1.0f - kEdgeMargin;
            }
            if (inside) return Walk::Blocked;
        }
        cell[a] = next;
        index = nextIndex;
        tMax[a] += tDelta[a];
        inVoxel = IsSet(mVoxelCells, index);
    }
    return Walk::TooLong;
}

HintGrid::Walk HintGrid::FromOrigin(const Voxel& voxel, const Vector3& point, const Vector3& origin) const {
    if (!Usable() || InsideBox(origin)) return Walk::TooLong;
    // The same segment walked from where it enters the box (t = 0 at the
    // origin, 1 at the sample point) up to the first voxel's cell. Every cell
    // before that one is joined to the outside (a path of empty cells from
    // the outside ends only at a voxel's cell), so the ray enters that
    // voxel's cell from the outside through a face a closed shell has.
    const Vector3 v = point - origin;
    float tEnter = 0.0f;
    for (int a = 0; a < 3; ++a) {
        if (v[a] == 0.0f) continue;
        const float near = static_cast<float>(v[a] > 0.0f ? mLo[a] : mHi[a] + 1);
        tEnter = std::max(tEnter, (near - origin[a]) / v[a]);
    }
    if (!(tEnter < 1.0f)) return Walk::TooLong;
    int cell[3], step[3];
    float tMax[3], tDelta[3];
    for (int a = 0; a < 3; ++a)
        cell[a] = std::clamp(static_cast<int>(std::floor(origin[a] + tEnter * v[a])), mLo[a], mHi[a]);
    StartWalk(origin, v, cell, step, tMax, tDelta);
    const int own[3] = {static_cast<int>(std::floor(voxel.Origin[0])), static_cast<int>(std::floor(voxel.Origin[1])),
                        static_cast<int>(std::floor(voxel.Origin[2]))};
    const float length = v.Magnitude();
    size_t index = At(cell[0], cell[1], cell[2]);
    for (int n = 0; n < kMaxWalk; ++n) {
        const int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        const float t = tMax[a];
        if (!(t < 1.0f)) return Walk::Clear;   // at the sample: nothing in between
        cell[a] += step[a];
        tMax[a] += tDelta[a];
        if (cell[a] < mLo[a] || cell[a] > mHi[a]) return Walk::Clear;
        index += static_cast<size_t>(step[a] * mStride[a]);
        if (IsSet(mOutsideCells, index)) continue;
        if (!IsSet(mVoxelCells, index)) return Walk::Unknown;   // rounding took the walk astray
        if (cell[0] == own[0] && cell[1] == own[1] && cell[2] == own[2]) return Walk::Clear;
        // Only a crossing well inside the face counts, so that the cast's
        // own rounding at the face's edges cannot tell otherwise.
        if (!(std::fabs(v[a]) >= kMinCrossing * length)) return Walk::Unknown;
        for (int b = 0; b < 3; ++b) {
            if (b == a) continue;
            const float offset = origin[b] + t * v[b] - static_cast<float>(cell[b]);
            if (!(offset >= kEdgeMargin && offset <= 1.0f - kEdgeMargin)) return Walk::Unknown;
        }
        return Walk::Blocked;
    }
    return Walk::TooLong;
}

// [SECTION] Hints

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
                                    HintResult& result, MeshTriangles& triangles, MeshVertices& /*vertices*/,
                                    MeshNormals& /*normals*/) {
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
    const Vector3 view = w.MultiplyVector(ray.direction);
    const Vector3 d = view.Normalized();
    const uint8_t cavityFaces = mHintGrid.CavityFacesOf(voxel);
    const Matrix4x4& toModel = model->WorldToLocalMatrix();
    const MeshCollider* collider = mMeshCollider.Get();
    constexpr size_t kSamples = HintResult::Divides * HintResult::Divides;
    std::array<Vector3, kSamples> origins;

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
        const bool cavity = (cavityFaces & (1 << k)) != 0;
        // Walks from the face while they end near it, then from the box's
        // side; none once one ends in the open or runs long.
        enum { kFromFace, kFromOrigin, kNoWalk } walk = mHintGrid.Usable() ? kFromFace : kNoWalk;
        size_t cast = 0;
        for (const auto& row : result.pointsInWorldPerFace[static_cast<size_t>(k)]) {
            for (const Vector3& p : row) {
                ++result.collisionTestCount;
                // From the view plane through o, straight along the view.
                const Vector3 origin = p - d * Vector3::Dot(p - o, d);
                // A ray from outside the model's box cannot reach a face of
                // a closed cavity, nor one behind a voxel's cell: it meets
                // another face first. Cast only what the grid cannot tell.
                if (walk != kNoWalk) {
                    using Walk = HintGrid::Walk;
                    const Vector3 modelOrigin = toModel.MultiplyPoint3x4(origin);
                    if (cavity && !mHintGrid.InsideBox(modelOrigin)) continue;
                    const Vector3 point = toModel.MultiplyPoint3x4(p);
                    Walk seen = walk == kFromFace ? mHintGrid.FromFace(voxel, k, point, modelOrigin)
                                                  : mHintGrid.FromOrigin(voxel, point, modelOrigin);
                    if (seen == Walk::TooLong && walk == kFromFace) {
                        walk = kFromOrigin;
                        seen = mHintGrid.FromOrigin(voxel, point, modelOrigin);
                    }
                    if (seen == Walk::Blocked) continue;
                    // A sample in the open, or a long walk: the face's other
                    // samples most likely go the same way, and are cast.
                    if (seen != Walk::Unknown) walk = kNoWalk;
                }
                origins[cast++] = origin;
            }
        }
        // The face's rays go through the collider together. It normalizes
        // its direction twice, as a cast of Ray(origin, direction) does; a
        // single cast along d normalized d once more, so it gets what d was
        // normalized from: the same rays, bit for bit.
        int32_t n = 0;
        if (collider != nullptr && cast > 0) {
            std::array<RaycastHit, kSamples> hits;
            std::array<bool, kSamples> found;
            if (collider->RaycastParallel({origins.data(), cast}, view, {hits.data(), cast}, {found.data(), cast}) > 0)
                for (size_t i = 0; i < cast; ++i)
                    if (found[i] && HitVoxel(hits[i], triangles) == &voxel) ++n;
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
    mHintGrid.Update(*this);
    float s = trackball->MaxScale() * 0.5f;
    MeshTriangles triangles;
    MeshVertices vertices;
    MeshNormals normals;
    // Each view is cast once per hint: checked again at the same scale it
    // cannot do better (the stored best only improves, and a check only skips
    // more faces as it does), and the coarse grid meets itself at the pitch
    // limits, the preset views and the refinement's centres.
    std::unordered_set<uint64_t> checked;
    auto check = [&](float pitch, float yaw) {
        const uint64_t view = uint64_t{std::bit_cast<uint32_t>(pitch)} << 32 | std::bit_cast<uint32_t>(yaw);
        if (!checked.insert(view).second) return;
        CheckHintInRotation(*voxel, ray, pitch, yaw, s, r, triangles, vertices, normals);
    };

    for (size_t i = 0; i < PresetHintPitch.size(); ++i) check(PresetHintPitch[i], PresetHintYaw[i]);
    bool found = r.totalVisibleProjectionArea > 0.0f;
    if (!found) {
        checked.reserve(4096);   // a hint seen from a preset view needs none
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
