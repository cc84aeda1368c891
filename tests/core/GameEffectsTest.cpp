/*
 * Drives the hint marker and the swipe trail in small scenes built by hand, without templates. The
 * hint test wires the effect's nested nodes, starts it on a voxel, then steps frames to sample its
 * pulse before stopping it. The swipe test passes one screen point through an orthographic camera
 * and checks where the trail lands.
 */
#include <gtest/gtest.h>

#include "core/HintEffect.h"
#include "core/SwipeEffect.h"
#include "core/Voxel.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "TrackballHarness.h"

using namespace kubrin;

namespace {

TEST(HintEffect, SitsOnTheVoxelAndPulsesBetweenOneAndThreeEveryTwoSeconds) {
    test::FrameHarness frames;
    Scene& scene = frames.GetScene();
    Node* target = scene.CreateNode("target");
    Node* model = scene.CreateNode("model", target);
    model->SetLocalPosition({1, 2, 3});
    model->SetLocalScale({0.5f, 0.5f, 0.5f});
    Node* node = scene.CreateNode("_HintEffect", target);
    HintEffect* effect = node->AddComponent<HintEffect>();
    effect->m_Child = scene.CreateNode("child", node);
    effect->m_HintFace = scene.CreateNode("face", effect->m_Child.Get());
    effect->m_Scalable = scene.CreateNode("pulse", effect->m_HintFace.Get());
    // Switched off first, so the active check after StartHint proves that the call itself turns
    // the node on.
    node->SetActive(false);

    Voxel voxel(0);
    voxel.Origin = Vector3(2.5f, 0.5f, -1.5f);
    effect->StartHint(model, voxel, Vector3(0, 1, 0), Color(1, 0, 0, 1));
    EXPECT_TRUE(node->ActiveSelf());
    EXPECT_EQ(node->LocalPosition(), model->LocalPosition());
    EXPECT_EQ(node->LocalScale(), model->LocalScale());
    EXPECT_EQ(effect->m_Child->LocalPosition(), voxel.Origin);
    // The face sits 0.6 along the normal passed in, so (0, 1, 0) gives (0, 0.6, 0).
    EXPECT_EQ(effect->m_HintFace->LocalPosition(), Vector3(0, 0.6f, 0));
    EXPECT_EQ(effect->m_Scalable->LocalScale(), Vector3::One());

    // Half a period: 60 steps take the scale from 1 to its peak of 3, and the next 60 bring it
    // back.
    frames.Steps(60);
    EXPECT_NEAR(effect->m_Scalable->LocalScale().x, 3.0f, 1e-3f);
    frames.Steps(60);
    EXPECT_NEAR(effect->m_Scalable->LocalScale().x, 1.0f, 1e-3f);

    effect->StopHint();
    EXPECT_FALSE(effect->IsShown());
    EXPECT_FALSE(node->ActiveSelf());
}

TEST(SwipeEffect, TheTrailFollowsTheFingerInFrontOfTheModel) {
    test::FrameHarness frames;
    Screen::Reset();
    Scene& scene = frames.GetScene();
    Node* cameraNode = scene.CreateNode("camera");
    cameraNode->SetLocalPosition({0, 0, -20});
    Camera* camera = cameraNode->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);
    SwipeEffect* effect = scene.CreateNode("swipe")->AddComponent<SwipeEffect>();
    effect->child = scene.CreateNode("trail", &effect->GetNode());

    // The orthographic size is half the view's height, so the top edge is y = 5 and the right edge
    // is x = 5 * 540 / 960 = 2.8125. The expected z of -10 lies 10 units ahead of the camera at
    // -20.
    effect->OnSwip(camera, Vector3(540, 960, 0));   // the top-right corner
    const Vector3 p = effect->child->Position();
    EXPECT_NEAR(p.x, 5.0f * 540.0f / 960.0f, 1e-3f);
    EXPECT_NEAR(p.y, 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, -10.0f);
}

}  // namespace
