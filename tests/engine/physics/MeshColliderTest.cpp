/*
 * Exercises a mesh collider both on its own and through the scene-wide physics query. Each test
 * puts a small quad on a node, shoots rays whose results can be worked out by hand, and compares
 * hit or miss, point, normal, distance and triangle. The batched cast is held against the single
 * cast, which the hand-worked cases cover. Further tests follow when the collider rebuilds its BVH
 * after mesh edits, how disabling a collider or its node hides it, and where its mesh comes from
 * when none is passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace kubrin;

namespace {

// The unit quad x, y in [0, 1] at z = 0, facing -z: triangles (0, 1, 2)
// above the diagonal and (0, 2, 3) below it.
std::shared_ptr<Mesh> QuadMesh() {
    // Each call makes a new mesh, so a test may edit its own without touching another's. The
    // winding sets the front: for (0, 1, 2), the cross product of (0, 1, 0) and (1, 1, 0) is (0,
    // 0, -1).
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, IndexFormat::UInt32);
    return mesh;
}

// The tolerance is absolute and per component, so it suits the small coordinates used here. A
// mismatch doesn't stop the test; the label tells which case of a table failed.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// GoogleTest constructs the fixture anew for each test, so every test starts with its own engine
// and no nodes left from the one before.
class MeshColliderTest : public ::testing::Test {
protected:
    Engine engine;
    // The node is returned and the collider comes back through the pointer argument. Both are
    // plain pointers that stop being valid once the node is destroyed.
    Node* Make(const char* name, std::shared_ptr<Mesh> mesh, MeshCollider** collider) {
        Node* node = engine.GetScene().CreateNode(name);
        *collider = node->AddComponent<MeshCollider>(std::move(mesh));
        return node;
    }
};

}  // namespace

TEST_F(MeshColliderTest, CastsInWorldSpaceThroughTheNodesTransform) {
    // Point, normal, distance and triangle are read only when a hit is expected; the rows for
    // misses just fill them with zeros.
    struct Case {
        const char* what;
        Vector3 position, euler, scale;
        Ray ray;
        bool hit;
        Vector3 point, normal;
        float distance;
        int triangle;
    };
    // Two rows worked through: in the scaled one, world (1.5, 3) less the position (1, 0) and
    // divided by (2, 4) is local (0.25, 0.75), above the diagonal, so triangle 0. The slanted ray
    // reaches z = 0 after exactly one length of its direction, sqrt(1 + 2.25 + 9) = 3.5.
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, Ray({0.25f, 0.75f, -5}, {0, 0, 1}), true,
         {0.25f, 0.75f, 0}, {0, 0, -1}, 5, 0},
        {"lower triangle", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, Ray({0.75f, 0.25f, -5}, {0, 0, 1}), true,
         {0.75f, 0.25f, 0}, {0, 0, -1}, 5, 1},
        {"miss beside it", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, Ray({1.5f, 0.5f, -5}, {0, 0, 1}), false, {}, {}, 0, 0},
        {"back face is not hit", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, Ray({0.25f, 0.75f, 5}, {0, 0, -1}), false, {}, {}, 0, 0},
        {"moved", {0, 0, 3}, {0, 0, 0}, {1, 1, 1}, Ray({0.25f, 0.75f, -5}, {0, 0, 1}), true,
         {0.25f, 0.75f, 3}, {0, 0, -1}, 8, 0},
        // Euler(0, 90, 0) takes forward to right, so local x goes to -z and the
        // front (-z) faces -x.
        {"turned about y", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, Ray({-5, 0.75f, -0.25f}, {1, 0, 0}), true,
         {0, 0.75f, -0.25f}, {-1, 0, 0}, 5, 0},
        {"scaled: distance stays in world units", {1, 0, 0}, {0, 0, 0}, {2, 4, 7}, Ray({1.5f, 3, -2}, {0, 0, 1}), true,
         {1.5f, 3, 0}, {0, 0, -1}, 2, 0},
        {"slanted ray on a scaled node", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, Ray({0, 0, -3}, {1, 1.5f, 3}), true,
         {1, 1.5f, 0}, {0, 0, -1}, Vector3(1, 1.5f, 3).Magnitude(), 0},
        // A mirrored node keeps the same faces in front (its outside stays outside).
        {"mirrored in z: the front now faces +z", {0, 0, 0}, {0, 0, 0}, {1, 1, -1}, Ray({0.25f, 0.75f, 5}, {0, 0, -1}),
         true, {0.25f, 0.75f, 0}, {0, 0, 1}, 5, 0},
        {"mirrored in z: from -z is the back", {0, 0, 0}, {0, 0, 0}, {1, 1, -1}, Ray({0.25f, 0.75f, -5}, {0, 0, 1}),
         false, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        MeshCollider* collider;
        Node* node = Make(c.what, QuadMesh(), &collider);
        // The transform is set after the collider was added, so the cast has to use the node's
        // current placement.
        node->SetLocalPosition(c.position);
        node->SetLocalEulerAngles(c.euler);
        node->SetLocalScale(c.scale);
        RaycastHit hit;
        // Stops the test on a mismatch, since the checks below would otherwise read a hit that was
        // never filled in.
        ASSERT_EQ(collider->Raycast(c.ray, hit), c.hit) << c.what;
        if (c.hit) {
            ExpectNear(hit.point, c.point, c.what);
            ExpectNear(hit.normal, c.normal, c.what);
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
            EXPECT_EQ(hit.triangleIndex, c.triangle) << c.what;
            EXPECT_EQ(hit.collider.Get(), collider) << c.what;
            // The weights rebuild the point from the triangle's corners.
            const auto v = collider->SharedMesh()->Vertices();
            const auto t = collider->SharedMesh()->Triangles();
            // Vertices are in local space, hence the TransformPoint below. In the identity row the
            // weights are 0.25, 0.5 and 0.25: x = 0.25 from the third corner, y = 0.5 + 0.25 from
            // the second and third.
            const Vector3 local = v[t[3 * hit.triangleIndex]] * hit.barycentricCoordinate.x +
                                  v[t[3 * hit.triangleIndex + 1]] * hit.barycentricCoordinate.y +
                                  v[t[3 * hit.triangleIndex + 2]] * hit.barycentricCoordinate.z;
            ExpectNear(node->TransformPoint(local), c.point, c.what);
        }
        DestroyImmediate(node);
    }
}

TEST_F(MeshColliderTest, MaxDistanceAndSwitchedOffColliders) {
    MeshCollider* collider;
    Node* node = Make("quad", QuadMesh(), &collider);
    const Ray ray({0.5f, 0.25f, -5}, {0, 0, 1});
    RaycastHit hit;
    // The quad is 5 away, so the two limits lie just short of it and just past it.
    EXPECT_FALSE(collider->Raycast(ray, hit, 4.9f));
    EXPECT_TRUE(collider->Raycast(ray, hit, 5.1f));
    collider->SetEnabled(false);
    EXPECT_FALSE(collider->Raycast(ray, hit));
    // Each switch is turned back on before the next is tried, so every miss has a single cause.
    collider->SetEnabled(true);
    node->SetActive(false);
    EXPECT_FALSE(collider->Raycast(ray, hit));
    node->SetActive(true);
    collider->SetSharedMesh(nullptr);
    EXPECT_FALSE(collider->Raycast(ray, hit));
}

// Parallel rays give what Raycast gives ray by ray, through the node's
// transform; a switched-off collider hits nothing.
TEST_F(MeshColliderTest, ParallelRaysMatchRaycast) {
    struct Case {
        const char* what;
        Vector3 position, euler, scale;
        Vector3 corner, direction;  // the grid's first origin, the shared direction
    };
    const Case cases[] = {
        {"identity, slanted", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {-0.3f, -0.2f, -5}, {0.1f, 0.05f, 1}},
        {"turned and moved", {1, 2, 3}, {20, 60, 10}, {1, 1, 1}, {-4, 1.6f, 2}, {1, 0.1f, 0.2f}},
        {"scaled unevenly", {0, 0, 0}, {0, 0, 0}, {2, 4, 7}, {-0.5f, -0.5f, -3}, {0, 0, 2}},
        {"mirrored in z", {0, 0, 0}, {0, 0, 0}, {1, 1, -1}, {-0.2f, -0.3f, 5}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        MeshCollider* collider;
        Node* node = Make(c.what, QuadMesh(), &collider);
        node->SetLocalPosition(c.position);
        node->SetLocalEulerAngles(c.euler);
        node->SetLocalScale(c.scale);
        // A 7 x 7 grid wide enough that some rays miss the quad.
        std::vector<Vector3> origins;
        // In the identity case the slant shifts rays by (0.5, 0.25) on the way to z = 0. They land
        // at x = 0.2, 0.45 and so on up to 1.7, and y = 0.05 up to 1.55; four of seven fit on each
        // axis, giving 16 hits out of 49.
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j) origins.push_back(c.corner + Vector3(0.25f * float(i), 0.25f * float(j), 0));
        std::vector<RaycastHit> hits(origins.size());
        // Must hold one flag per ray, so its size is tied to the 7 x 7 grid. A std::vector<bool>
        // packs its bits and could not be passed as an array of bool.
        bool found[49];
        const size_t count = collider->RaycastParallel(origins, c.direction, hits, found);
        size_t expected = 0;
        for (size_t k = 0; k < origins.size(); ++k) {
            RaycastHit alone;
            const bool hit = collider->Raycast(Ray(origins[k], c.direction), alone);
            expected += hit;
            ASSERT_EQ(found[k], hit) << c.what << " ray " << k;
            if (!hit) continue;
            EXPECT_EQ(hits[k].triangleIndex, alone.triangleIndex) << c.what << " ray " << k;
            // Distances must be equal to the bit, while the vectors below are allowed rounding.
            EXPECT_EQ(hits[k].distance, alone.distance) << c.what << " ray " << k;
            ExpectNear(hits[k].point, alone.point, c.what);
            ExpectNear(hits[k].normal, alone.normal, c.what);
            ExpectNear(hits[k].barycentricCoordinate, alone.barycentricCoordinate, c.what);
            EXPECT_EQ(hits[k].collider.Get(), collider) << c.what;
        }
        EXPECT_EQ(count, expected) << c.what;
        // Guards the comparison itself: a grid that hit everywhere or nowhere would leave one of
        // the two outcomes untested.
        EXPECT_GT(expected, 0u) << c.what;
        EXPECT_LT(expected, origins.size()) << c.what;

        collider->SetEnabled(false);
        // Starts with every flag true, so the check passes only if the call clears them itself.
        std::fill(std::begin(found), std::end(found), true);
        EXPECT_EQ(collider->RaycastParallel(origins, c.direction, hits, found), 0u) << c.what;
        EXPECT_EQ(std::count(std::begin(found), std::end(found), true), 0) << c.what;
        DestroyImmediate(node);
    }
}

TEST_F(MeshColliderTest, BvhRebuildsOnGeometryChangesOnly) {
    MeshCollider* collider;
    Make("quad", QuadMesh(), &collider);
    // The same mesh the collider holds, so the edits below reach it without assigning the mesh
    // again.
    const std::shared_ptr<Mesh> mesh = collider->SharedMesh();
    const Ray ray({0.25f, 0.75f, -5}, {0, 0, 1});
    RaycastHit hit;
    EXPECT_EQ(collider->BuildCount(), 0) << "built on the first cast, not before";
    ASSERT_TRUE(collider->Raycast(ray, hit));
    ASSERT_TRUE(collider->Raycast(ray, hit));
    EXPECT_EQ(collider->BuildCount(), 1);

    mesh->SetUVs(1, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetUVs(1, 2, std::vector<Vector2>{{0.5f, 0.5f}});
    mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    ASSERT_TRUE(collider->Raycast(ray, hit));
    EXPECT_EQ(collider->BuildCount(), 1) << "UVs and normals never invalidate the BVH";

    mesh->SetVertices({{0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}});
    ASSERT_TRUE(collider->Raycast(ray, hit));
    EXPECT_EQ(collider->BuildCount(), 2);
    // The quad moved from z = 0 to z = 2, and the ray starts at z = -5.
    EXPECT_NEAR(hit.distance, 7, 1e-5f) << "the cast sees the moved positions";

    mesh->SetTriangles({0, 2, 1, 0, 3, 2}, IndexFormat::UInt32);  // flipped: the front now faces +z
    EXPECT_FALSE(collider->Raycast(ray, hit));
    // The rebuild happens even though the cast that triggered it missed.
    EXPECT_EQ(collider->BuildCount(), 3);

    // The new quad faces -z again, so the ray hits. The count carries on from 3 rather than
    // starting over with the new mesh.
    collider->SetSharedMesh(QuadMesh());
    EXPECT_TRUE(collider->Raycast(ray, hit));
    EXPECT_EQ(collider->BuildCount(), 4);
}

TEST_F(MeshColliderTest, PhysicsRaycastFindsTheNearestActiveCollider) {
    MeshCollider *nearCollider, *farCollider;
    Node* nearNode = Make("near", QuadMesh(), &nearCollider);
    Node* farNode = Make("far", QuadMesh(), &farCollider);
    nearNode->SetLocalPosition({0, 0, 2});
    farNode->SetLocalPosition({0, 0, 5});
    farNode->SetLayer(3);
    const Ray ray({0.5f, 0.5f, 0}, {0, 0, 1});
    RaycastHit hit;

    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider.Get(), nearCollider);
    EXPECT_FLOAT_EQ(hit.distance, 2);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 1.5f));

    // ~1 clears bit 0 and leaves bit 3 set, so only the far node's layer passes; the limit of 10
    // still reaches it at 5.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 10, ~1)) << "layer 0 masked out";
    EXPECT_EQ(hit.collider.Get(), farCollider);

    nearCollider->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider.Get(), farCollider);
    // Enabled again first, so that only the inactive node can hide the near collider.
    nearCollider->SetEnabled(true);
    nearNode->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider.Get(), farCollider);

    // The near node is still inactive, so with the far one gone nothing is left to hit.
    DestroyImmediate(farNode);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    EXPECT_FALSE(hit.collider) << "the last hit's handle reads null once its collider is gone";
}

TEST_F(MeshColliderTest, TakesTheMeshFiltersMeshWhenGivenNone) {
    Node* node = engine.GetScene().CreateNode("model");
    auto mesh = QuadMesh();
    node->AddComponent<MeshFilter>(mesh);
    auto* collider = node->AddComponent<MeshCollider>();
    EXPECT_EQ(collider->SharedMesh(), mesh);
    Node* other = engine.GetScene().CreateNode("other");
    other->AddComponent<MeshFilter>(mesh);
    // Comparing shared pointers compares identity, so this second quad differs from the filter's
    // mesh although its contents are the same.
    auto* own = other->AddComponent<MeshCollider>(QuadMesh());
    EXPECT_NE(own->SharedMesh(), mesh) << "a mesh of its own wins";
}
