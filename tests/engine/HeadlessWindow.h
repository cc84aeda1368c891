#pragma once
// An offscreen GL device for rendering tests: the driver's start-up chatter is
// kept out of the test log, and a machine without EGL gives null plus the
// reason, for GTEST_SKIP.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace kubrin::test {

inline std::unique_ptr<Window> CreateHeadlessWindow(int width, int height, std::string& error) {
    Log::Capture quiet;
    WindowOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    return Window::Create(o, &error);
}

// One offscreen device for the tests of a suite; without one they skip:
//
//   static inline test::SuiteDevice sDevice;
//   static void SetUpTestSuite() { sDevice.Open(64, 96); }
//   static void TearDownTestSuite() { sDevice.Close(); }
//   void SetUp() override { if (!sDevice) GTEST_SKIP() << sDevice.SkipReason(); ... }
class SuiteDevice {
public:
    void Open(int width, int height) { mWindow = CreateHeadlessWindow(width, height, mError); }
    // The pooled render targets go while their context is still there.
    void Close() {
        RenderTexture::ClearPool();
        mWindow.reset();
        Screen::Reset();
    }
    explicit operator bool() const { return mWindow != nullptr; }
    std::string SkipReason() const { return "no headless EGL device could be created: " + mError; }

private:
    std::unique_ptr<Window> mWindow;
    std::string mError;
};

// An orthographic camera 10 units in front of the origin, drawing into `target`
// over a solid background.
inline Camera* AddTargetCamera(Scene& scene, std::shared_ptr<RenderTexture> target, float orthographicSize,
                               const Color& background) {
    Node* node = scene.CreateNode("Camera");
    node->SetPosition(Vector3(0, 0, -10));
    Camera* camera = node->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(orthographicSize);
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(background);
    camera->SetTargetTexture(std::move(target));
    return camera;
}

// A node "Quad" facing the camera from `min` to `max` (xy), in one flat colour.
inline Node* AddFlatQuad(Scene& scene, Vector2 min, Vector2 max, const Color& colour) {
    static std::shared_ptr<Shader> shader = Shader::Register("Test/Flat", R"(@queue 2000
@default _Color 1 1 1 1
@vertex
void main() { gl_Position = kubrin_MatrixVP * (kubrin_ObjectToWorld * vec4(in_Position, 1.0)); }
@fragment
uniform vec4 _Color;
void main() { out_Color = _Color; }
)");
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{min.x, min.y, 0}, {min.x, max.y, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}});
    mesh->SetTriangles({0, 1, 2, 2, 1, 3});
    auto material = std::make_shared<Material>(shader);
    material->SetColor("_Color", colour);
    Node* quad = scene.CreateNode("Quad");
    quad->AddComponent<MeshFilter>(mesh);
    quad->AddComponent<MeshRenderer>(material);
    return quad;
}

}  // namespace kubrin::test
