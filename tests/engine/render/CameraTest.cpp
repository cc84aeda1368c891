/*
 * Tests cameras in two stages, first as pure coordinate maths and then by drawing. The maths
 * fixture needs no GL device: it places a camera at z = -10 looking along +z and compares
 * conversions against the default 540 x 960 screen. The drawing fixture shares one headless device
 * across its tests, but builds a fresh engine, target, camera and red quad for each. There a test
 * changes the scene, calls Engine::Step to run a frame, and reads the middle pixel of the target
 * to see which camera, material or image effect had the last word.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>
#include "engine/HeadlessWindow.h"

#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace kubrin {
namespace {

// Compares each component on its own, so a failure names the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CameraMath : public ::testing::Test {
protected:
    void SetUp() override {
        // Screen is global, so the size is set back both before and after each test; the expected
        // pixels below depend on it.
        Screen::Reset();   // 540 x 960
        node = engine.GetScene().CreateNode("Camera");
        node->SetPosition(Vector3(0, 0, -10));
        camera = node->AddComponent<Camera>();
    }
    void TearDown() override { Screen::Reset(); }
    Engine engine;
    Node* node = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraMath, OrthographicMapsSizeToTheScreenEdges) {
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4);
    // Half the view height is 4 world units; the width follows the 540 x 960 aspect.
    ExpectNear(camera->WorldToScreenPoint(Vector3(0, 0, 0)), Vector3(270, 480, 10));
    // The z of a screen point is the distance in front of the camera: 5 - (-10) = 15. A height of
    // 4 equals the orthographic size, so y lands on the top edge, 960.
    ExpectNear(camera->WorldToScreenPoint(Vector3(0, 4, 5)), Vector3(270, 960, 15));
    // The half width is 4 * 540 / 960 = 2.25 units, so x = -2.25 is the left edge, pixel 0.
    ExpectNear(camera->WorldToScreenPoint(Vector3(-4 * 540.0f / 960.0f, 0, 0)), Vector3(0, 480, 10));
    // Rays run along +z from the near plane, whatever the screen point.
    const Ray r = camera->ScreenPointToRay(Vector3(0, 960, 0));
    ExpectNear(r.direction, Vector3(0, 0, 1));
    ExpectNear(r.origin, Vector3(-4 * 540.0f / 960.0f, 4, -10 + camera->NearClipPlane()));
}

TEST_F(CameraMath, PerspectiveRaysFanOutFromTheCamera) {
    camera->SetFieldOfView(90);
    const Ray centre = camera->ScreenPointToRay(Vector3(270, 480, 0));
    ExpectNear(centre.direction, Vector3(0, 0, 1));
    // With a 90 degree vertical field the top edge is 45 degrees up.
    const Ray top = camera->ScreenPointToRay(Vector3(270, 960, 0));
    // At 45 degrees the y and z parts are equal, about 0.707 each once normalized.
    ExpectNear(top.direction, Vector3(0, 1, 1).Normalized());
    EXPECT_NEAR(top.origin.z, -10 + camera->NearClipPlane(), 1e-3f);
}

TEST_F(CameraMath, ScreenAndWorldConversionsRoundTrip) {
    // Turning about two axes keeps the view from lining up with the world axes, where a swapped or
    // transposed term could go unnoticed.
    node->SetRotation(Quaternion::Euler(20, 35, 0));
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho);
        camera->SetOrthographic(ortho);
        for (const Vector3 p : {Vector3(1, 2, 3), Vector3(-4, 0.5f, 9), Vector3(0, 0, 0)}) {
            const Vector3 s = camera->WorldToScreenPoint(p);
            ExpectNear(camera->ScreenToWorldPoint(s), p, 2e-3f);
            const Vector3 v = camera->WorldToViewportPoint(p);
            ExpectNear(camera->ViewportToWorldPoint(v), p, 2e-3f);
            ExpectNear(camera->ScreenToViewportPoint(s), v, 1e-4f);
            // The ray through the point's screen position passes through it.
            const Ray ray = camera->ScreenPointToRay(s);
            const Vector3 toP = p - ray.origin;
            // The cross product of parallel vectors is zero, so this holds when the point lies on
            // the ray's line, however far along it. The tolerance is wider because the error grows
            // with the length of toP.
            ExpectNear(Vector3::Cross(toP, ray.direction), Vector3(0, 0, 0), 5e-3f);
        }
    }
}

TEST_F(CameraMath, ViewportRectAndTargetDefineThePixels) {
    // The rectangle is in fractions of the output: x = 0.5 * 540 = 270, width 270 and height 0.5 *
    // 960 = 480. Its centre is therefore (270 + 135, 240), the (405, 240) expected below.
    camera->SetViewportRect(Rect(0.5f, 0, 0.5f, 0.5f));
    const Rect r = camera->PixelRect();
    EXPECT_FLOAT_EQ(r.x, 270);
    EXPECT_FLOAT_EQ(r.width, 270);
    EXPECT_FLOAT_EQ(r.height, 480);
    EXPECT_FLOAT_EQ(camera->Aspect(), 270.0f / 480.0f);
    // The centre of the viewport is the centre of that rectangle.
    ExpectNear(camera->WorldToScreenPoint(Vector3(0, 0, 0)), Vector3(405, 240, 10));
    camera->SetTargetTexture(std::make_shared<RenderTexture>(100, 50, 0));
    // The fractions now apply to the 100 x 50 texture instead of the screen, giving 50 x 25.
    EXPECT_EQ(camera->PixelWidth(), 50);
    EXPECT_EQ(camera->PixelHeight(), 25);
}

TEST_F(CameraMath, MainIsTheCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    node->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), camera);
    // The tag alone is not enough: a disabled camera is passed over, and with no other candidate
    // the result is null.
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

// [SECTION] Drawing through the engine's render phase

class CameraRendering : public ::testing::Test {
protected:
    // The device outlives every fixture object of the suite, so the textures and materials that a
    // test holds are let go while the context still exists.
    static void SetUpTestSuite() { sDevice.Open(32, 32); }
    static void TearDownTestSuite() { sDevice.Close(); }
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test meets the null target,
        // camera and quad left behind by this early return.
        if (!sDevice) GTEST_SKIP() << sDevice.SkipReason();
        RenderSettings::Reset();
        RenderPipeline::Attach(engine);
        target = std::make_shared<RenderTexture>(32, 32, 24);
        camera = test::AddTargetCamera(engine.GetScene(), target, 2, Color(0, 0, 0, 1));
        // A quad 2 x 2 at the origin facing the camera, in a flat colour.
        quad = test::AddFlatQuad(engine.GetScene(), {-1, -1}, {1, 1}, Color(1, 0, 0, 1));
        red = quad->GetComponent<MeshRenderer>()->SharedMaterial();
    }

    // Reads the target back and returns a pixel at its middle. ReadPixels takes its data from the
    // active render texture, so the target is made active first and cleared afterwards to keep it
    // from leaking into the next frame.
    Color32 Centre() {
        Texture2D out(32, 32, TextureFormat::RGBA32, false);
        RenderTexture::SetActive(target);
        EXPECT_TRUE(out.ReadPixels(Rect(0, 0, 32, 32), 0, 0));
        RenderTexture::SetActive(nullptr);
        return out.GetPixel32(16, 16);
    }

    static inline test::SuiteDevice sDevice;
    Engine engine;
    Camera* camera = nullptr;
    Node* quad = nullptr;
    std::shared_ptr<RenderTexture> target;
    std::shared_ptr<Material> red;
};

TEST_F(CameraRendering, DrawsVisibleRenderersOfItsLayers) {
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(255, 0, 0, 255));
    quad->SetLayer(5);
    // Every bit but 5 is set, so the quad, just moved to layer 5, is left out and only the black
    // clear remains.
    camera->SetCullingMask(~(1 << 5));
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(0, 0, 0, 255));
    // -1 sets all the bits, so the quad's layer is visible again and the black result below can
    // come only from deactivating it.
    camera->SetCullingMask(-1);
    quad->SetActive(false);
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(0, 0, 0, 255));
    quad->SetActive(true);
    quad->SetPosition(Vector3(50, 0, 0));   // outside the view: culled, nothing drawn
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(0, 0, 0, 255));
}

TEST_F(CameraRendering, HigherDepthDrawsLaterAndOwnMaterialIsACopy) {
    Node* n = engine.GetScene().CreateNode("Overlay");
    n->SetPosition(Vector3(0, 0, -10));
    auto* overlay = n->AddComponent<Camera>();
    overlay->SetTargetTexture(target);
    overlay->SetClearFlags(CameraClearFlags::SolidColor);
    overlay->SetBackgroundColor(Color(0, 0, 1, 1));
    overlay->SetCullingMask(0);   // a plain blue clear
    overlay->SetDepth(5);
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(0, 0, 255, 255));
    // Now the overlay clears to blue first, and the main camera then clears to black and draws the
    // red quad over it.
    overlay->SetDepth(-5);
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(255, 0, 0, 255));

    auto* renderer = quad->GetComponent<MeshRenderer>();
    // GetMaterial gives this renderer its own copy, so the green written next shows on the quad
    // while the shared red material keeps its green at 0.
    auto own = renderer->GetMaterial();
    EXPECT_NE(own, red);
    own->SetColor("_Color", Color(0, 1, 0, 1));
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(0, 255, 0, 255));
    EXPECT_EQ(red->GetColor("_Color").g, 0.0f);
}

// Post-render step: swaps red and blue on the way out.
class SwapChannels : public ImageEffect {
public:
    // Draws source into destination through a shader that reads the channels as bgra. The material
    // is built on the first call and kept, so later frames reuse it. One pass turns red (255, 0,
    // 0) into blue (0, 0, 255), and a second pass turns it back.
    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override {
        if (!material)
            material = std::make_shared<Material>(Shader::Register("Test/Swap", R"(@cull Off
@zwrite Off
@ztest Always
@vertex
out vec2 v_UV;
void main() { gl_Position = vec4(in_Position.xy, 0.0, 1.0); v_UV = in_UV0; }
@fragment
uniform sampler2D _MainTex;
in vec2 v_UV;
void main() { out_Color = texture(_MainTex, v_UV).bgra; }
)"));
        ++calls;
        Renderer::Blit(&source, destination, material.get());
    }
    std::shared_ptr<Material> material;
    int calls = 0;
};

TEST_F(CameraRendering, ImageStepsRunInOrderAfterTheScene) {
    auto* first = camera->GetNode().AddComponent<SwapChannels>();
    engine.Step(0.016f);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(Centre(), Color32(0, 0, 255, 255));
    auto* second = camera->GetNode().AddComponent<SwapChannels>();
    engine.Step(0.016f);
    // The effect was added after the first frame, so it has run once while the first one has run
    // twice.
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(Centre(), Color32(255, 0, 0, 255));   // swapped twice
    // With the second effect disabled only one swap is left, so the quad is blue again.
    second->SetEnabled(false);
    engine.Step(0.016f);
    EXPECT_EQ(Centre(), Color32(0, 0, 255, 255));
}

TEST_F(CameraRendering, WillRenderListenersSeeTheCamera) {
    int seen = 0;
    Camera* who = nullptr;
    // The listener captures locals by reference, so no frame may be stepped once this body has
    // returned.
    quad->GetComponent<MeshRenderer>()->OnWillRenderObject().Add([&](Camera& c) {
        ++seen;
        who = &c;
    });
    engine.Step(0.016f);
    // One camera and one frame give exactly one call for the quad.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(who, camera);
}

}  // namespace
}  // namespace kubrin
