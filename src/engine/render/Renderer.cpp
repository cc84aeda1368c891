#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Renderer";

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
    int screenWidth = 0, screenHeight = 0, screenBufferSamples = 0;
    bool screenNeedsResolve = false;
    // Current view
    bool inView = false;
    RenderView view;
    ShaderGlobals globals;
    std::vector<DrawItem> items;
    int drawCalls = 0;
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

GLenum GlBlend(BlendMode m) {
    switch (m) {
        case BlendMode::Zero: return GL_ZERO;
        case BlendMode::One: return GL_ONE;
        case BlendMode::DstColor: return GL_DST_COLOR;
        case BlendMode::SrcColor: return GL_SRC_COLOR;
        case BlendMode::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendMode::SrcAlpha: return GL_SRC_ALPHA;
        case BlendMode::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendMode::DstAlpha: return GL_DST_ALPHA;
        case BlendMode::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendMode::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendMode::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

GLenum GlCompare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never: return GL_NEVER;
        case CompareFunction::Less: return GL_LESS;
        case CompareFunction::Equal: return GL_EQUAL;
        case CompareFunction::LEqual: return GL_LEQUAL;
        case CompareFunction::Greater: return GL_GREATER;
        case CompareFunction::NotEqual: return GL_NOTEQUAL;
        case CompareFunction::GEqual: return GL_GEQUAL;
        case CompareFunction::Always: return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

void ApplyState(const RenderState& r, bool flipFront) {
    if (r.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(r.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // Our projections keep the left-handed frame's orientation on screen, so
    // a front face (clockwise seen from the front) is clockwise in window space.
    glFrontFace(flipFront ? GL_CCW : GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(r.zTest));
    glDepthMask(r.zWrite ? GL_TRUE : GL_FALSE);
    if (r.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GlBlend(r.src), GlBlend(r.dst));
    } else {
        glDisable(GL_BLEND);
    }
}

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

void DrawFullScreen(Material& material, const ShaderGlobals& globals) {
    auto shader = material.GetShader();
    if (!shader) return;
    RenderState r = shader->ResolveState(material);
    r.cull = CullMode::Off;
    ApplyState(r, false);
    if (!shader->Bind(material, globals)) return;
    Mesh& tri = FullScreenTriangle();
    if (!tri.BindForDraw()) return;
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
}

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
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const GLsizei samples = std::clamp(s.screenSamples, 1, std::max(1, int(maxSamples)));
        const uint64_t gen = GpuResource::Generation();
        GLuint fbo = 0, color = 0, depth = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        s.screenFbo = {fbo, gen};
        s.screenColor = {color, gen};
        s.screenDepth = {depth, gen};
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        GLuint resolveFbo = 0, resolveColor = 0;
        glGenFramebuffers(1, &resolveFbo);
        glGenRenderbuffers(1, &resolveColor);
        s.resolveFbo = {resolveFbo, gen};
        s.resolveColor = {resolveColor, gen};
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (!complete) {
            Log::Warning(kLabel, "multisampled screen buffer unavailable; drawing without antialiasing");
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
    glBindFramebuffer(GL_FRAMEBUFFER, ScreenDrawFramebuffer());
    int w = 0, h = 0;
    TargetSize(nullptr, w, h);
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::EndFrame() {
    if (GpuResource::HasContext()) {
        ScreenReadFramebuffer();
        // A GL fault is logged, but only for the first few frames it shows in.
        static int reportedFrames = 0;
        if (reportedFrames < 5 && !CheckErrors("frame")) ++reportedFrames;
    }
    RenderTexture::CollectTemporaries();
}

void Renderer::SetScreenAntiAliasing(int samples) { S().screenSamples = std::clamp(samples, 1, 8); }
int Renderer::ScreenAntiAliasing() { return S().screenSamples; }

uint32_t Renderer::ScreenReadFramebuffer() {
    State& s = S();
    Window* window = Window::Current();
    if (!window || !GpuResource::HasContext()) return 0;
    if (s.screenNeedsResolve && s.screenFbo.Valid()) {
        const GLint w = s.screenWidth, h = s.screenHeight;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screenFbo.name);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo.name);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo.name);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window->DefaultFramebuffer());
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, window->DefaultFramebuffer());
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
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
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
    s.view = view;
    s.items.clear();
    s.drawCalls = 0;
    ShaderGlobals& g = s.globals;
    g.view = view.worldToCamera;
    g.viewProjection = view.projection * view.worldToCamera;
    g.inverseViewProjection = g.viewProjection.Inverse();
    g.cameraPosition = view.position;
    g.time = Vector4(s.time / 20.0f, s.time, s.time * 2.0f, s.time * 3.0f);
    const Vector3 toLight = RenderSettings::LightDirection() * -1.0f;
    g.lightDirection = Vector4(toLight.x, toLight.y, toLight.z, 0);
    g.lightColor = RenderSettings::LightColor();
    RenderSettings::ResolveAmbient(g.ambientSky, g.ambientEquator, g.ambientGround);
    if (!GpuResource::HasContext()) return;

    const uint32_t fbo = view.target ? view.target->DrawFramebuffer() : ScreenDrawFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    int tw = 0, th = 0;
    TargetSize(view.target.get(), tw, th);
    const int x0 = int(std::lround(std::clamp(view.viewport.x, 0.0f, 1.0f) * tw));
    const int y0 = int(std::lround(std::clamp(view.viewport.y, 0.0f, 1.0f) * th));
    const int x1 = int(std::lround(std::clamp(view.viewport.x + view.viewport.width, 0.0f, 1.0f) * tw));
    const int y1 = int(std::lround(std::clamp(view.viewport.y + view.viewport.height, 0.0f, 1.0f) * th));
    glViewport(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    std::shared_ptr<Material> sky = view.skybox ? view.skybox : RenderSettings::Skybox();
    switch (view.clearFlags) {
        case CameraClearFlags::Skybox:
            if (sky && sky->GetShader()) {
                glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                DrawFullScreen(*sky, g);
                break;
            }
            [[fallthrough]];
        case CameraClearFlags::SolidColor:
            glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::Draw(Mesh& mesh, Material& material, const Matrix4x4& objectToWorld) {
    State& s = S();
    if (!s.inView) {
        Log::Warning(kLabel, "Draw outside BeginView/EndView");
        return;
    }
    const Vector3 p = s.view.worldToCamera.MultiplyPoint(objectToWorld.GetPosition());
    s.items.push_back({&mesh, &material, objectToWorld, material.RenderQueue(), p.z, s.items.size()});
}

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
        if (a.queue > RenderQueue::AlphaTest + 50) return a.depth > b.depth;
        return a.depth < b.depth;
    });
    for (const DrawItem& item : s.items) {
        auto shader = item.material->GetShader();
        if (!shader) continue;
        const RenderState r = shader->ResolveState(*item.material);
        const bool mirrored = item.objectToWorld.Determinant() < 0;
        ApplyState(r, mirrored != s.view.invertCulling);
        ShaderGlobals g = s.globals;
        g.objectToWorld = item.objectToWorld;
        if (!shader->Bind(*item.material, g)) continue;
        if (!item.mesh->BindForDraw()) continue;
        glDrawElements(GL_TRIANGLES, GLsizei(item.mesh->Triangles().size()),
                       item.mesh->IndexIs32Bit() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        ++s.drawCalls;
    }
    s.items.clear();
    glBindVertexArray(0);
}

int Renderer::DrawCallsLastView() { return S().drawCalls; }

void Renderer::SetTime(float seconds) { S().time = seconds; }

// [SECTION] Image steps

void Renderer::Blit(Texture* source, RenderTexture* destination, Material* material) {
    State& s = S();
    if (!GpuResource::HasContext()) return;
    if (!material) {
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
    std::shared_ptr<Texture> previousMain = material->GetTexture("_MainTex");
    if (source) {
        // The material samples the source as its main texture. Share ownership
        // without taking it: the caller keeps the source alive for the call.
        material->SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>(), source));
    }
    const uint32_t fbo = destination ? destination->DrawFramebuffer() : ScreenDrawFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    int w = 0, h = 0;
    TargetSize(destination, w, h);
    glViewport(0, 0, w, h);
    ShaderGlobals g;
    DrawFullScreen(*material, g);
    if (source) material->SetTexture("_MainTex", previousMain);
    glBindVertexArray(0);
}

}  // namespace kubrin
