/*
 * Parses two inline node templates, instantiates each into an engine's scene and reads the
 * resulting components back. The first checks that camera settings and a child's builtin quad
 * arrive as the JSON gives them. The second checks that an unknown mesh path still yields a node,
 * with an empty mesh field and a log message.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/io/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"

using namespace kubrin;

namespace {

TEST(SceneTemplates, ACameraAndABuiltinQuadFromATemplate) {
    Engine engine;
    const auto t = NodeTemplate::Parse("view", R"({
        "name": "view",
        "components": [{"component": "Camera", "orthographic": true, "orthographicSize": 7.5, "nearClipPlane": 0.5,
                        "farClipPlane": 300, "clearFlags": "SolidColor", "backgroundColor": "#336699FF", "depth": 2}],
        "children": [{"name": "bg", "components": [{"component": "MeshFilter", "mesh": "Builtin/Quad"}]}]
    })");
    Node* node = t->Instantiate(engine.GetScene());
    const Camera* camera = node->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->Orthographic());
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 7.5f);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 300.0f);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    // The blue byte is 0x99 = 153, and 153 / 255 = 0.6.
    EXPECT_NEAR(camera->BackgroundColor().b, 0.6f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->Depth(), 2.0f);

    const auto& quad = node->FindChild("bg")->GetComponent<MeshFilter>()->SharedMesh();
    ASSERT_TRUE(quad);
    // Four corners shared by two triangles of three indices each.
    EXPECT_EQ(quad->Vertices().size(), 4u);
    EXPECT_EQ(quad->Triangles().size(), 6u);
    // Its front faces a camera that looks along +z.
    const auto v = quad->Vertices();
    const auto i = quad->Triangles();
    // The cross product of two edges gives the first triangle's normal; negative z points back at
    // the viewer. Swapping two indices would flip the sign.
    EXPECT_LT(Vector3::Cross(v[i[1]] - v[i[0]], v[i[2]] - v[i[0]]).z, 0.0f);

    // Any other mesh path in data/ is a problem of the template, logged; the field stays empty.
    Log::Capture log;
    // The capture has to be alive before this call, or the message would be missed.
    Node* other = NodeTemplate::Parse("x", R"({"name": "x", "components": [{"component": "MeshFilter", "mesh": "Builtin/Nope"}]})")
                      ->Instantiate(engine.GetScene());
    EXPECT_FALSE(other->GetComponent<MeshFilter>()->SharedMesh());
    EXPECT_TRUE(log.Contains("Builtin/Nope"));
}

}  // namespace
