#pragma once
// Renderer: draws views (what a camera sees) into render textures or the
// screen, independent of the scene graph: cameras hand it a RenderView and
// their visible meshes.
//
//   Renderer::BeginFrame();
//   Renderer::BeginView(view);                  // binds the target, clears
//   Renderer::Draw(mesh, material, objectToWorld);
//   Renderer::EndView();                        // sorts by queue and distance, draws
//   Renderer::Blit(source, destination, material);
//   Renderer::EndFrame();                       // resolves the screen into the window
//
// Culling: the front of a triangle (a, b, c) is the side cross(b - a, c - a)
// points to, clockwise when seen from the front in this left-handed frame;
// shaders cull the back (@cull Back) unless they say otherwise. A mirroring
// object matrix (negative determinant) keeps its faces front by flipping.
#include <cstdint>
#include <memory>

#include "engine/math/Math.h"

namespace kubrin {

class Material;
class Mesh;
class RenderTexture;
class Texture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct RenderView {
    Matrix4x4 worldToCamera = Matrix4x4::Identity();   // the camera looks along its +z
    Matrix4x4 projection = Matrix4x4::Identity();
    Vector3 position;
    std::shared_ptr<RenderTexture> target;   // null: the screen
    Rect viewport{0, 0, 1, 1};               // normalized rectangle of the target
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background{0.19f, 0.30f, 0.47f, 1.0f};
    std::shared_ptr<Material> skybox;        // for Skybox clears; else RenderSettings::Skybox()
    bool invertCulling = false;              // reflections
};

class Renderer {
public:
    // [SECTION] Frame
    static void BeginFrame();
    static void EndFrame();   // resolves the screen, recycles temporaries

    // [SECTION] Views
    static void BeginView(const RenderView& view);
    // The mesh and material must live until EndView.
    static void Draw(Mesh& mesh, Material& material, const Matrix4x4& objectToWorld);
    static void EndView();

    // [SECTION] Image steps
    // Draws `source` over the whole destination (null: the screen) through
    // `material` (its "_MainTex" is the source), or copies it plainly.
    static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr);

    // [SECTION] The screen
    // The single-sampled framebuffer holding what was drawn to the screen.
    static uint32_t ScreenReadFramebuffer();
    // Framebuffer size of a target (null: the screen).
    static void TargetSize(const RenderTexture* target, int& width, int& height);

    // Seconds fed to shaders as kubrin_Time (the render pipeline sets the frame time).
    static void SetTime(float seconds);

    // Logs GL errors since the last call with `where`; true if there were none.
    static bool CheckErrors(const char* where);
};

}  // namespace kubrin
