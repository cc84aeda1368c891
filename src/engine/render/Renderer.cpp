/*
 * Queues the meshes of one view at a time, then sorts and draws them into a render texture or the
 * screen, and also runs full-screen passes. BeginView binds and clears the target and fixes the
 * shader globals, Draw only records items, and EndView issues the GL calls into whatever
 * framebuffer is still bound. Screen output goes to a multisampled buffer that
 * ScreenReadFramebuffer copies to the window when something has drawn since the last copy. One
 * static State holds the buffers, the current view and the queue, so views cannot nest.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/Window.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Renderer";

// One recorded Draw call. Mesh and material are borrowed pointers that EndView dereferences, while
// the matrix, queue and depth are captured when Draw runs.
struct DrawItem {
    Mesh* mesh;
    Material* material;
    Matrix4x4 objectToWorld;
    int queue;
    float depth;   // view-space z of the object's origin
    size_t order;
};

struct State {
    // Screen drawing buffer (multisampled) and what it resolves into.
    int screenSamples = 4;
    GpuName screenFbo, screenColor, screenDepth;
    // The resolve target: same format as the multisampled buffer (a resolving
    // blit needs identical formats; the window's own may lack alpha).
    GpuName resolveFbo, resolveColor;
    // Size and sample count the current buffers were built for. ScreenDrawFramebuffer rebuilds
    // them when one differs from the window or from screenSamples.
    int screenWidth = 0, screenHeight = 0, screenBufferSamples = 0;
    // Set whenever the multisampled buffer is handed out for drawing and cleared once its content
    // has reached the window.
    bool screenNeedsResolve = false;
    // Current view
    bool inView = false;
    RenderView view;
    ShaderGlobals globals;
    std::vector<DrawItem> items;
    float time = 0.0f;
    // Shared pieces
    std::unique_ptr<Mesh> fullScreenTriangle;
    std::shared_ptr<Material> blitCopy;
    bool warnedNoBlitShader = false;
};

State& S() {
    static State s;
    return s;
}

using GlDevice::Attachment;
using GlDevice::FramebufferTarget;
using GlDevice::RenderbufferFormat;

// A single triangle larger than the screen, built on first use. Its corners reach 3 in clip space
// so that it covers the whole -1 to 1 square. UVs follow u = (x + 1) / 2, so x = 1 gives u = 1 at
// the screen edge and the part with u above 1 is clipped away.
Mesh& FullScreenTriangle() {
    auto& m = S().fullScreenTriangle;
    if (!m) {
        m = std::make_unique<Mesh>();
        m->SetName("full-screen triangle");
        m->SetVertices({{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}});
        m->SetUVs(0, {{0, 0}, {2, 0}, {0, 2}});
        m->SetTriangles({0, 1, 2});
    }
    return *m;
}

// Draws over the current viewport of the bound framebuffer; the caller sets up both. It returns
// without drawing when the material has no shader, the shader fails to bind or the mesh cannot be
// bound.
void DrawFullScreen(Material& material, const ShaderGlobals& globals) {
    auto shader = material.GetShader();
    if (!shader) return;
    RenderState r = shader->ResolveState(material);
    // The triangle must show whatever its winding, so the shader's own cull setting is overridden.
    r.cull = CullMode::Off;
    GlDevice::ApplyRenderState(r, false);
    if (!shader->Bind(material, globals)) return;
    Mesh& tri = FullScreenTriangle();
    if (!tri.BindForDraw()) return;
    GlDevice::DrawTriangles(3, false);
}

// Returns the framebuffer for drawing to the screen and marks it for a resolve. It is the window's
// own framebuffer when antialiasing is off, and 0 when there is no window. Buffers are made on
// first use and remade when the window size or the sample setting changes.
uint32_t ScreenDrawFramebuffer() {
    State& s = S();
    Window* window = Window::Current();
    if (!window) return 0;
    if (s.screenSamples <= 1) return window->DefaultFramebuffer();
    const int w = window->Width(), h = window->Height();
    if (!s.screenFbo.Valid() || s.screenWidth != w || s.screenHeight != h || s.screenBufferSamples != s.screenSamples) {
        s.screenFbo.Release(GpuObjectKind::Framebuffer);
        s.screenColor.Release(GpuObjectKind::Renderbuffer);
        s.screenDepth.Release(GpuObjectKind::Renderbuffer);
        s.resolveFbo.Release(GpuObjectKind::Framebuffer);
        s.resolveColor.Release(GpuObjectKind::Renderbuffer);
        // Drivers cap the sample count: a request for 8 where the maximum is 4 gets 4.
        const int samples = std::clamp(s.screenSamples, 1, GlDevice::MaxSamples());
        s.screenFbo = GpuName::Create(GpuObjectKind::Framebuffer);
        s.screenColor = GpuName::Create(GpuObjectKind::Renderbuffer);
        s.screenDepth = GpuName::Create(GpuObjectKind::Renderbuffer);
        GlDevice::RenderbufferStorageMultisample(s.screenColor.name, samples, RenderbufferFormat::RGBA8, w, h);
        GlDevice::RenderbufferStorageMultisample(s.screenDepth.name, samples, RenderbufferFormat::Depth24Stencil8, w, h);
        GlDevice::BindFramebuffer(FramebufferTarget::Both, s.screenFbo.name);
        GlDevice::AttachRenderbuffer(Attachment::Color0, s.screenColor.name);
        GlDevice::AttachRenderbuffer(Attachment::DepthStencil, s.screenDepth.name);
        // Completeness is asked of the bound framebuffer, so each of the two is tested while it is
        // bound.
        bool complete = GlDevice::FramebufferComplete();
        s.resolveFbo = GpuName::Create(GpuObjectKind::Framebuffer);
        s.resolveColor = GpuName::Create(GpuObjectKind::Renderbuffer);
        GlDevice::RenderbufferStorage(s.resolveColor.name, RenderbufferFormat::RGBA8, w, h);
        GlDevice::BindFramebuffer(FramebufferTarget::Both, s.resolveFbo.name);
        GlDevice::AttachRenderbuffer(Attachment::Color0, s.resolveColor.name);
        complete = complete && GlDevice::FramebufferComplete();
        GlDevice::BindFramebuffer(FramebufferTarget::Both, s.screenFbo.name);
        if (!complete) {
            Log::Warning(kLabel, "multisampled screen buffer unavailable; drawing without antialiasing");
            // Dropping the setting to 1 makes later calls take the early return above instead of
            // failing and warning again every frame.
            s.screenSamples = 1;
            s.screenFbo.Release(GpuObjectKind::Framebuffer);
            s.screenColor.Release(GpuObjectKind::Renderbuffer);
            s.screenDepth.Release(GpuObjectKind::Renderbuffer);
            s.resolveFbo.Release(GpuObjectKind::Framebuffer);
            s.resolveColor.Release(GpuObjectKind::Renderbuffer);
            return window->DefaultFramebuffer();
        }
        s.screenWidth = w;
        s.screenHeight = h;
        // Stores the requested count, not the clamped one. With 8 requested and 4 granted, storing
        // 4 would make the test above differ on every call and rebuild the buffers each time.
        s.screenBufferSamples = s.screenSamples;
    }
    s.screenNeedsResolve = true;
    return s.screenFbo.name;
}

}  // namespace

// [SECTION] Frame

void Renderer::BeginFrame() {
    // Screen areas no camera covers show black, not the last frame.
    if (!GpuResource::HasContext() || !Window::Current()) return;
    GlDevice::BindFramebuffer(FramebufferTarget::Both, ScreenDrawFramebuffer());
    int w = 0, h = 0;
    TargetSize(nullptr, w, h);
    GlDevice::Viewport(0, 0, w, h);
    // Write masks limit clears too, so masks left by an earlier draw must be opened before
    // clearing.
    GlDevice::EnableAllWrites();
    GlDevice::ClearColorDepthStencil(0, 0, 0, 1);
}

void Renderer::EndFrame() {
    if (GpuResource::HasContext()) {
        // Resolving before the error check lets errors from the resolving blits be reported with
        // this frame.
        ScreenReadFramebuffer();
        // A GL fault is logged, but only for the first few frames it shows in.
        static int reportedFrames = 0;
        // Only frames with errors count towards the five. After that the short circuit skips
        // CheckErrors altogether.
        if (reportedFrames < 5 && !CheckErrors("frame")) ++reportedFrames;
    }
    RenderTexture::CollectTemporaries();
}

// Brings the window's framebuffer up to date and returns it, or 0 without a window or context. A
// second call with no drawing in between copies nothing, so it can be used in mid-frame as well as
// by EndFrame.
uint32_t Renderer::ScreenReadFramebuffer() {
    State& s = S();
    Window* window = Window::Current();
    if (!window || !GpuResource::HasContext()) return 0;
    if (s.screenNeedsResolve && s.screenFbo.Valid()) {
        // Two steps: the first merges the samples between buffers of equal format and size, the
        // second is a single-sampled copy that may convert to the window's format.
        GlDevice::BlitColor(s.screenFbo.name, s.resolveFbo.name, s.screenWidth, s.screenHeight);
        GlDevice::BlitColor(s.resolveFbo.name, window->DefaultFramebuffer(), s.screenWidth, s.screenHeight);
        GlDevice::BindFramebuffer(FramebufferTarget::Both, window->DefaultFramebuffer());
    }
    s.screenNeedsResolve = false;
    return window->DefaultFramebuffer();
}

void Renderer::TargetSize(const RenderTexture* target, int& width, int& height) {
    if (target) {
        width = target->Width();
        height = target->Height();
    } else if (Window* w = Window::Current()) {
        width = w->Width();
        height = w->Height();
    } else {
        width = height = 0;
    }
}

bool Renderer::CheckErrors(const char* where) {
    if (!GpuResource::HasContext()) return true;
    bool clean = true;
    // GL can hold several error flags at once, so they are popped until none is left. Errors left
    // over from earlier calls are therefore reported under this label.
    for (uint32_t e = GlDevice::PopError(); e != 0; e = GlDevice::PopError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", unsigned(e));
        Log::Warning(kLabel, std::string("GL error ") + code + " in " + where);
        clean = false;
    }
    return clean;
}

// [SECTION] Views

void Renderer::BeginView(const RenderView& view) {
    State& s = S();
    s.inView = true;
    // The copy shares ownership of the target, which keeps it alive for EndView and until the next
    // BeginView replaces it.
    s.view = view;
    s.items.clear();
    ShaderGlobals& g = s.globals;
    g.view = view.worldToCamera;
    g.viewProjection = view.projection * view.worldToCamera;
    g.inverseViewProjection = g.viewProjection.Inverse();
    g.cameraPosition = view.position;
    // Slower and faster clocks for shaders: at 10 seconds this is (0.5, 10, 20, 30).
    g.time = Vector4(s.time / 20.0f, s.time, s.time * 2.0f, s.time * 3.0f);
    // Shaders get the direction towards the light, the reverse of the way it shines.
    const Vector3 toLight = RenderSettings::LightDirection() * -1.0f;
    g.lightDirection = Vector4(toLight.x, toLight.y, toLight.z, 0);
    g.lightColor = RenderSettings::LightColor();
    RenderSettings::ResolveAmbient(g.ambientSky, g.ambientEquator, g.ambientGround);
    // Without a context the view still opens, so Draw keeps accepting items and EndView discards
    // them.
    if (!GpuResource::HasContext()) return;

    const uint32_t fbo = view.target ? view.target->DrawFramebuffer() : ScreenDrawFramebuffer();
    GlDevice::BindFramebuffer(FramebufferTarget::Both, fbo);
    int tw = 0, th = 0;
    TargetSize(view.target.get(), tw, th);
    // Both edges are rounded, not the width, so neighbouring views meet without a gap or overlap.
    // On a target 101 pixels wide, halves split at 50.5, which rounds to 51: one covers 0 to 51,
    // the other 51 to 101.
    const int x0 = int(std::lround(std::clamp(view.viewport.x, 0.0f, 1.0f) * tw));
    const int y0 = int(std::lround(std::clamp(view.viewport.y, 0.0f, 1.0f) * th));
    const int x1 = int(std::lround(std::clamp(view.viewport.x + view.viewport.width, 0.0f, 1.0f) * tw));
    const int y1 = int(std::lround(std::clamp(view.viewport.y + view.viewport.height, 0.0f, 1.0f) * th));
    GlDevice::Viewport(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    // A GL clear ignores the viewport but obeys the scissor, which keeps the clears below inside
    // this view's rectangle.
    GlDevice::EnableScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    GlDevice::EnableAllWrites();
    std::shared_ptr<Material> sky = view.skybox ? view.skybox : RenderSettings::Skybox();
    switch (view.clearFlags) {
        case CameraClearFlags::Skybox:
            // The sky covers the colour, so only depth and stencil are cleared first. With no sky
            // material or no shader on it, the case falls through to the background colour.
            if (sky && sky->GetShader()) {
                GlDevice::ClearDepthStencil();
                DrawFullScreen(*sky, g);
                break;
            }
            [[fallthrough]];
        case CameraClearFlags::SolidColor:
            GlDevice::ClearColorDepthStencil(view.background.r, view.background.g, view.background.b,
                                             view.background.a);
            break;
        case CameraClearFlags::Depth: GlDevice::ClearDepthStencil(); break;
        case CameraClearFlags::Nothing: break;
    }
    GlDevice::DisableScissor();
}

// Records the mesh without touching GL. The queue is read now but the material's other properties
// in EndView, so a material changed between two Draw calls shows its last values in both.
void Renderer::Draw(Mesh& mesh, Material& material, const Matrix4x4& objectToWorld) {
    State& s = S();
    if (!s.inView) {
        Log::Warning(kLabel, "Draw outside BeginView/EndView");
        return;
    }
    // The camera looks along +z, so a larger z is farther away. Only the object's origin is
    // measured, not its extent.
    const Vector3 p = s.view.worldToCamera.MultiplyPoint(objectToWorld.GetPosition());
    s.items.push_back({&mesh, &material, objectToWorld, material.RenderQueue(), p.z, s.items.size()});
}

// Sorts and draws the recorded items. Nothing is bound again here, so the framebuffer and viewport
// set by BeginView must still be in place; a Blit in between would redirect the drawing.
void Renderer::EndView() {
    State& s = S();
    s.inView = false;
    if (!GpuResource::HasContext()) {
        s.items.clear();
        return;
    }
    // Opaque queues near to far (cheap depth rejection), transparent ones far
    // to near (correct blending); draw order breaks ties.
    std::stable_sort(s.items.begin(), s.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // With origins at z 2 and 5, an opaque queue draws 2 first and a transparent one 5 first.
        if (a.queue > RenderQueue::AlphaTest + 50) return a.depth > b.depth;
        return a.depth < b.depth;
    });
    for (const DrawItem& item : s.items) {
        auto shader = item.material->GetShader();
        if (!shader) continue;
        const RenderState r = shader->ResolveState(*item.material);
        // Scale (-1, 1, 1) has determinant -1 and reverses the winding. In a view that already
        // inverts culling the two flips cancel, hence the inequality below.
        const bool mirrored = item.objectToWorld.Determinant() < 0;
        GlDevice::ApplyRenderState(r, mirrored != s.view.invertCulling);
        ShaderGlobals g = s.globals;
        g.objectToWorld = item.objectToWorld;
        if (!shader->Bind(*item.material, g)) continue;
        if (!item.mesh->BindForDraw()) continue;
        GlDevice::DrawTriangles(int(item.mesh->Triangles().size()), item.mesh->IndexIs32Bit());
    }
    s.items.clear();
    // Unbinding keeps later index buffer bindings from being recorded in the last mesh's vertex
    // array.
    GlDevice::BindVertexArray(0);
}

// Takes effect at the next BeginView, which copies the time into the globals.
void Renderer::SetTime(float seconds) { S().time = seconds; }

// [SECTION] Image steps

void Renderer::Blit(Texture* source, RenderTexture* destination, Material* material) {
    State& s = S();
    if (!GpuResource::HasContext()) return;
    if (!material) {
        // The copy material is made on first use and kept. A missing shader is looked up again on
        // each call but warned about once.
        if (!s.blitCopy) {
            auto shader = Shader::Find("Hidden/BlitCopy");
            if (!shader) {
                if (!s.warnedNoBlitShader) Log::Warning(kLabel, "Blit: shader Hidden/BlitCopy is missing");
                s.warnedNoBlitShader = true;
                return;
            }
            s.blitCopy = std::make_shared<Material>(shader);
        }
        material = s.blitCopy.get();
    }
    // Remembered so the caller's material gets its own texture back; otherwise it would keep a
    // non-owning pointer to the source after the call.
    std::shared_ptr<Texture> previousMain = material->GetTexture("_MainTex");
    if (source) {
        // The material samples the source as its main texture. Share ownership
        // without taking it: the caller keeps the source alive for the call.
        material->SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>(), source));
    }
    const uint32_t fbo = destination ? destination->DrawFramebuffer() : ScreenDrawFramebuffer();
    GlDevice::BindFramebuffer(FramebufferTarget::Both, fbo);
    int w = 0, h = 0;
    TargetSize(destination, w, h);
    GlDevice::Viewport(0, 0, w, h);
    // Image passes get default globals: the camera, light and time of the current view do not
    // reach them.
    ShaderGlobals g;
    DrawFullScreen(*material, g);
    if (source) material->SetTexture("_MainTex", previousMain);
    GlDevice::BindVertexArray(0);
}

}  // namespace kubrin
