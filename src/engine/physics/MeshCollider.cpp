#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Node.h"

namespace kubrin {

namespace {

// Colliders that are active and enabled, kept by OnEnable / OnDisable (which
// always runs before a collider is destroyed).
std::vector<MeshCollider*>& ActiveColliders() {
    static std::vector<MeshCollider*> colliders;
    return colliders;
}

}  // namespace

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mMesh = std::move(mesh);
    mBuiltMesh = nullptr;
}

void MeshCollider::Awake() {
    if (mMesh) return;
    if (const MeshFilter* filter = GetComponent<MeshFilter>()) SetSharedMesh(filter->SharedMesh());
}

void MeshCollider::OnEnable() { ActiveColliders().push_back(this); }

void MeshCollider::OnDisable() { std::erase(ActiveColliders(), this); }

const TriangleBVH& MeshCollider::Bvh() const {
    if (mBuiltMesh != mMesh.get() || mBuiltVersion != mMesh->GeometryVersion()) {
        mBvh.Build(mMesh->Vertices(), mMesh->Triangles());
        mBuiltMesh = mMesh.get();
        mBuiltVersion = mMesh->GeometryVersion();
        ++mBuildCount;
    }
    return mBvh;
}

bool MeshCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!IsActiveAndEnabled() || !mMesh || !(maxDistance >= 0)) return false;
    const Vector3 direction = ray.direction.Normalized();
    if (direction.SqrMagnitude() == 0) return false;
    const TriangleBVH& bvh = Bvh();

    // Cast in the mesh's own space. A unit world direction mapped there keeps
    // the ray parameter equal to the world distance, whatever the scale.
    const Matrix4x4& worldToLocal = GetNode().WorldToLocalMatrix();
    const Vector3 origin = worldToLocal.MultiplyPoint3x4(ray.origin);
    const Vector3 localDirection = worldToLocal.MultiplyVector(direction);
    TriangleHit th;
    if (!bvh.Cast(origin, localDirection, maxDistance, th)) return false;
    FillHit(ray.origin, direction, th, hit);
    return true;
}

size_t MeshCollider::RaycastParallel(std::span<const Vector3> origins, const Vector3& direction,
                                     std::span<RaycastHit> hits, std::span<bool> found, float maxDistance) const {
    const size_t count = std::min({origins.size(), hits.size(), found.size()});
    std::fill(found.begin(), found.begin() + static_cast<ptrdiff_t>(count), false);
    // Normalised as Raycast(Ray(origin, direction)) does it (the Ray, then
    // Raycast), so each ray ends exactly where that call would.
    const Vector3 unit = Ray(Vector3(), direction).direction.Normalized();
    if (!IsActiveAndEnabled() || !mMesh || !(maxDistance >= 0) || unit.SqrMagnitude() == 0) return 0;
    const TriangleBVH& bvh = Bvh();

    // As Raycast, in the mesh's space, a batch of origins at a time.
    constexpr size_t kBatch = 64;
    const Matrix4x4& worldToLocal = GetNode().WorldToLocalMatrix();
    const Vector3 localDirection = worldToLocal.MultiplyVector(unit);
    Vector3 local[kBatch];
    TriangleHit th[kBatch];
    size_t hitCount = 0;
    for (size_t first = 0; first < count; first += kBatch) {
        const size_t n = std::min(kBatch, count - first);
        for (size_t k = 0; k < n; ++k) local[k] = worldToLocal.MultiplyPoint3x4(origins[first + k]);
        hitCount += bvh.CastParallel({local, n}, localDirection, maxDistance, {th, n}, found.subspan(first, n));
        for (size_t k = 0; k < n; ++k)
            if (found[first + k]) FillHit(origins[first + k], unit, th[k], hits[first + k]);
    }
    return hitCount;
}

void MeshCollider::FillHit(const Vector3& origin, const Vector3& direction, const TriangleHit& th,
                           RaycastHit& hit) const {
    const auto vertices = mMesh->Vertices();
    const auto indices = mMesh->Triangles();
    const Vector3 a = vertices[indices[3 * th.triangle]];
    const Vector3 b = vertices[indices[3 * th.triangle + 1]];
    const Vector3 c = vertices[indices[3 * th.triangle + 2]];
    // Normals go through the inverse transpose, which keeps them on the side
    // the ray came from even under non-uniform or mirroring scale.
    const Matrix4x4& worldToLocal = GetNode().WorldToLocalMatrix();
    const Vector3 normal = worldToLocal.Transpose().MultiplyVector(Vector3::Cross(b - a, c - a));
    hit.point = origin + direction * th.t;
    hit.normal = normal.Normalized();
    hit.distance = th.t;
    hit.triangleIndex = static_cast<int>(th.triangle);
    hit.barycentricCoordinate = {1 - th.u - th.v, th.u, th.v};
    hit.collider = Ref<MeshCollider>(const_cast<MeshCollider*>(this));
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    bool found = false;
    float nearest = maxDistance;
    for (MeshCollider* collider : ActiveColliders()) {
        if (((1u << collider->GetNode().Layer()) & static_cast<unsigned>(layerMask)) == 0) continue;
        RaycastHit h;
        if (collider->Raycast(ray, h, nearest) && (!found || h.distance < nearest)) {
            hit = h;
            nearest = h.distance;
            found = true;
        }
    }
    return found;
}

}  // namespace kubrin
