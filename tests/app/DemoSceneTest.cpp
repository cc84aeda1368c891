// The demo island is seated as the colouring game seats its models, so the
// numbers on its top faces read upright from the front: seen by the demo's
// camera (in front, looking along +z, a little above), a number's right runs
// to the screen's right (+x) and its up away from the viewer (+z).
#include <gtest/gtest.h>

#include <cmath>

#include "app/DemoScene.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace kubrin {
namespace {

TEST(DemoScene, TopFaceNumbersReadUprightFromTheFront) {
    Engine engine;
    demo::CreateDemoScene(engine);
    Node* island = engine.GetScene().Find("Island");
    ASSERT_NE(island, nullptr);
    auto* filter = island->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->SharedMesh());
    const Mesh& mesh = *filter->SharedMesh();
    const auto positions = mesh.Vertices();
    const auto normals = mesh.Normals();
    const auto numbers = mesh.UV(1);
    ASSERT_EQ(positions.size() % 4, 0u) << "four corners per face";

    int topFaces = 0;
    for (size_t face = 0; face < positions.size(); face += 4) {
        const Vector3 up = island->TransformDirection(normals[face]);
        if (up.y < 0.9f) continue;
        // The corners at the number cell's bottom left, bottom right and top left.
        size_t left = face, right = face, top = face;
        for (size_t i = face; i < face + 4; ++i) {
            const Vector2 n = numbers[i];
            if (n.x + n.y < numbers[left].x + numbers[left].y) left = i;
            if (n.x - n.y > numbers[right].x - numbers[right].y) right = i;
            if (n.y - n.x > numbers[top].y - numbers[top].x) top = i;
        }
        const Vector3 origin = island->TransformPoint(positions[left]);
        const Vector3 alongU = island->TransformPoint(positions[right]) - origin;
        const Vector3 alongV = island->TransformPoint(positions[top]) - origin;
        if (alongU.SqrMagnitude() < 1e-12f) continue;   // a filled voxel shows no number
        ++topFaces;
        EXPECT_GT(alongU.x, 0.0f) << "face " << face / 4 << ": the number is mirrored or turned";
        EXPECT_NEAR(alongU.z, 0.0f, 1e-4f) << face / 4;
        EXPECT_GT(alongV.z, 0.0f) << "face " << face / 4 << ": the number is upside down";
        EXPECT_NEAR(alongV.x, 0.0f, 1e-4f) << face / 4;
    }
    EXPECT_GT(topFaces, 10);
}

}  // namespace
}  // namespace kubrin
