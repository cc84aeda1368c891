/*
 * Checks the helpers that find a node by name, set a label's text and fit a background picture to
 * the camera's view. The tests build small scenes and read back the nodes, and nodes lacking the
 * needed component, or null, must be passed over quietly. The background test also sets the global
 * screen size, which it has to reset before it ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "ui/SceneUtil.h"

using namespace kubrin;

namespace {

TEST(SceneUtil, FindChildSearchesTheRootAndItsTreeDepthFirstInPreOrder) {
    Engine engine;
    Scene& scene = engine.GetScene();
    Node* root = scene.CreateNode("root");
    Node* a = scene.CreateNode("a", root);
    // Deeper than the other x but reached first, as the search finishes the branch under a before
    // it goes on to the next child of the root. A search level by level would return the shallow
    // one.
    Node* deep = scene.CreateNode("x", scene.CreateNode("a1", a));
    Node* shallow = scene.CreateNode("x", root);   // later in pre-order than a/a1/x
    shallow->SetActive(false);
    Node* hidden = scene.CreateNode("hidden", shallow);

    EXPECT_EQ(SceneUtil::FindChild(root, "root"), root);
    EXPECT_EQ(SceneUtil::FindChild(root, "x"), deep);
    EXPECT_EQ(SceneUtil::FindChild(root, "hidden"), hidden) << "inactive nodes are found too";
    EXPECT_EQ(SceneUtil::FindChildTransform(a, "x"), deep);
    EXPECT_EQ(SceneUtil::FindChild(root, "none"), nullptr);
    EXPECT_EQ(SceneUtil::FindChild(nullptr, "x"), nullptr);
}

TEST(SceneUtil, SetTextSetsTheNodesTextAndIgnoresOtherNodes) {
    Engine engine;
    Node* label = engine.GetScene().CreateNode("label");
    Text* text = label->AddComponent<Text>();
    SceneUtil::SetText(label, "12");
    EXPECT_EQ(text->GetText(), "12");
    SceneUtil::SetText(engine.GetScene().CreateNode("plain"), "ignored");
    SceneUtil::SetText(nullptr, "ignored");
}

TEST(SceneUtil, AFullScreenBackgroundSpansTheWidthAndMeetsTheTopOfTheView) {
    Engine engine;
    Screen::SetSize(1080, 1920);
    Node* cameraNode = engine.GetScene().CreateNode("camera");
    Camera* camera = cameraNode->AddComponent<Camera>();
    camera->SetOrthographic(true);
    // The orthographic size is half the height of the view, so the view is 10 units high and one
    // pixel measures 10 / 1920 units.
    camera->SetOrthographicSize(5);
    Node* bg = engine.GetScene().CreateNode("bg");
    bg->SetLocalPosition({3, 4, 50});
    auto material = std::make_shared<Material>();
    material->SetMainTexture(std::make_shared<Texture2D>(512, 1024, TextureFormat::RGBA32, false));
    bg->AddComponent<MeshRenderer>(material);

    SceneUtil::SetFullScreenBackground(bg, camera);
    const float e = 10.0f / 1920.0f * 1082.0f;   // the width plus one pixel each side
    EXPECT_FLOAT_EQ(bg->LocalScale().x, e);
    // The 512x1024 picture is twice as high as it is wide, so the height is twice the width of
    // about 5.635, or 11.27. That is more than the 10 units in view.
    EXPECT_FLOAT_EQ(bg->LocalScale().y, 2.0f * e);
    EXPECT_NEAR(bg->LocalScale().x, 5.635f, 1e-3f);
    EXPECT_NEAR(bg->LocalScale().y, 11.27f, 1e-2f);
    EXPECT_FLOAT_EQ(bg->LocalScale().z, 1.0f);
    EXPECT_FLOAT_EQ(bg->LocalPosition().x, 0.0f);
    // The centre lies at 5 - 5.635 = -0.635, so the excess height falls below the view. The old x
    // and y are replaced, while the depth of 50 is kept.
    EXPECT_FLOAT_EQ(bg->LocalPosition().y + bg->LocalScale().y / 2.0f, 5.0f) << "top edge at the top of the view";
    EXPECT_FLOAT_EQ(bg->LocalPosition().z, 50.0f);

    // Without a picture nothing changes.
    Node* bare = engine.GetScene().CreateNode("bare");
    SceneUtil::SetFullScreenBackground(bare, camera);
    EXPECT_EQ(bare->LocalScale(), Vector3::One());
    // The screen size is shared by the whole process and would otherwise carry over into later
    // tests.
    Screen::Reset();
}

}  // namespace
