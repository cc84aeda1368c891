#pragma once
// MeshCollider: ray casts against a mesh, in world space through the node's
// transform, accelerated by a BVH (TriangleBVH).
//
//   auto* collider = node->AddComponent<MeshCollider>(mesh);
//   RaycastHit hit;
//   if (collider->Raycast(ray, hit, maxDistance)) ...   // this collider alone
//   collider->RaycastParallel(origins, direction, hits, found)  // parallel rays, together
//   Physics::Raycast(ray, hit)                          // nearest over every active collider
//
// The BVH is built on the first cast after the mesh's positions or indices
// change (Mesh::GeometryVersion); writing UVs, normals or colours never
// invalidates it. Front faces only: the front of triangle (a, b, c) is the
// side cross(b - a, c - a) points to, and a ray hits only when it travels
// against it, as the engines' mesh colliders do.
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "engine/math/Math.h"
#include "engine/physics/TriangleBVH.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace kubrin {

class Mesh;
class MeshCollider;
template <class T>
class ComponentType;

struct RaycastHit {
    Vector3 point;                  // world space
    Vector3 normal;                 // unit normal of the hit triangle's front side, world space
    float distance = 0;             // from the ray origin, world units
    int triangleIndex = -1;         // the hit triangle: its indices sit at 3t, 3t + 1, 3t + 2
    Vector3 barycentricCoordinate;  // weights of the triangle's three vertices
    Ref<MeshCollider> collider;
};

class MeshCollider : public Behaviour {
public:
    // Without a mesh of its own, the collider takes its node's MeshFilter
    // mesh when it wakes, as the engines do.
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<Mesh> mesh) : mMesh(std::move(mesh)) {}
    static void Describe(ComponentType<MeshCollider>& type);   // "mesh" (SceneComponents.cpp)

    const std::shared_ptr<Mesh>& SharedMesh() const { return mMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    // Nearest front-face hit of this collider alone within maxDistance; false
    // when disabled, inactive or without a mesh.
    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;

    // Parallel rays of this collider alone: from each world-space origin
    // along `direction` (a grid of samples, as the colouring hint casts).
    // found[i] and hits[i] are exactly what Raycast(Ray(origins[i],
    // direction), hit, maxDistance) gives, for min(origins, hits, found)
    // rays; returns how many hit. Faster than ray by ray: the rays go
    // through the hierarchy together.
    size_t RaycastParallel(std::span<const Vector3> origins, const Vector3& direction, std::span<RaycastHit> hits,
                           std::span<bool> found, float maxDistance = std::numeric_limits<float>::infinity()) const;

    int BuildCount() const { return mBuildCount; }  // BVH builds so far (tests, diagnostics)

private:
    friend class Physics;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    const TriangleBVH& Bvh() const;
    // A hit of the BVH in the mesh's space as a world-space RaycastHit.
    void FillHit(const Vector3& origin, const Vector3& direction, const TriangleHit& th, RaycastHit& hit) const;

    std::shared_ptr<Mesh> mMesh;
    // BVH cache, rebuilt lazily when the mesh or its geometry version changes
    mutable TriangleBVH mBvh;
    mutable const Mesh* mBuiltMesh = nullptr;
    mutable uint64_t mBuiltVersion = 0;
    mutable int mBuildCount = 0;
};

class Physics {
public:
    // Nearest hit over every active and enabled collider whose node's layer
    // is in layerMask.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = ~0);
};

}  // namespace kubrin
