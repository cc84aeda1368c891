/*
 * Checks MyMatrix against the same results worked out with quaternions, vectors and node
 * transforms. One test covers the order in which chained steps apply; the other covers carrying a
 * matrix between a node's local frame and the world.
 */
#include <gtest/gtest.h>

#include "core/MyMatrix.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace kubrin;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(MyMatrix, AChainAppliesItsLastStepFirst) {
    const Vector3 p(1, 2, 3), x(0.5f, -1, 2);
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const MyMatrix m = MyMatrix::GetTranslate(p).Rotate(q).Scale(2.0f).Translate(x);
    // The origin is moved to x, doubled to (1, -2, 4), turned by q and only then shifted by p.
    ExpectNear(m.MultiplyPoint(Vector3::Zero()), p + q * (x * 2.0f));
    // A direction ignores both translations, leaving the scale and the turn.
    ExpectNear(m.MultiplyVector(Vector3(1, 0, 0)), q * Vector3(2, 0, 0));
    ExpectNear(m.GetTranslation(), p + q * (x * 2.0f));
    // q1 * q2 turns by q2 first.
    const Quaternion q2 = Quaternion::Euler(0, 90, 0);
    ExpectNear(MyMatrix::GetRotate(q, q2).MultiplyVector(Vector3(0, 0, 1)), q * (q2 * Vector3(0, 0, 1)));
    // Halving comes first: (2, 2, 2) becomes (1, 1, 1), then (1, 2, 3).
    ExpectNear(MyMatrix::GetScale(Vector3(1, 2, 3)).Scale(0.5f).MultiplyPoint(Vector3(2, 2, 2)), Vector3(1, 2, 3));
}

TEST(MyMatrix, ChangesOfFrameGoThroughTheNodesMatrix) {
    Engine engine;
    Node* parent = engine.GetScene().CreateNode("parent");
    parent->SetLocalPosition({3, 0, 1});
    Node* node = engine.GetScene().CreateNode("node", parent);
    node->SetLocalPosition({1, 2, 3});
    node->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // With this scale one local unit up is two world units, so (4, 5, 6) should land on (4, 7, 6).
    node->SetLocalScale({2, 2, 2});

    const MyMatrix local = MyMatrix::GetTranslate(Vector3(0, 1, 0));
    const Vector3 world(4, 5, 6);
    // In the node's own frame, a step up of one local unit.
    ExpectNear(local.TransformToWorld(*node).MultiplyPoint(world),
               node->TransformPoint(local.MultiplyPoint(node->InverseTransformPoint(world))));
    // The reverse case: a world step of one unit shrinks to half a unit in the node's frame.
    const MyMatrix there = MyMatrix::GetTranslate(Vector3(1, 0, 0));
    ExpectNear(there.TransformToLocal(*node).MultiplyPoint(Vector3(1, 1, 1)),
               node->InverseTransformPoint(there.MultiplyPoint(node->TransformPoint(Vector3(1, 1, 1)))));
}

}  // namespace
