/*
 * Converts between world, viewport and screen coordinates and renders the scene through a camera,
 * using view and projection matrices that custom ones may replace. Cameras enter a shared registry
 * while enabled, and Main searches it. Render fires the pre-render event, captures a RenderView
 * and hands it to DrawScene, which culls renderers and issues the draw calls. With image effects
 * enabled the scene goes to a temporary texture, and each effect passes its result to the next
 * until the last writes to the target. PixelRect underlies the aspect ratio and the screen
 * conversions.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/platform/Screen.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"

namespace kubrin {

namespace {

std::vector<Camera*>& Registry() {
    static std::vector<Camera*> all;
    return all;
}

// Whether a world box can touch the view volume of `vp` (clip-space test on
// its eight corners; conservative).
bool MayBeVisible(const Bounds& b, const Matrix4x4& vp) {
    // A flag stays true only if all eight corners lie beyond that one plane, so a box spread
    // across several planes is kept.
    bool outside[6] = {true, true, true, true, true, true};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign of x, y and z, so 5 gives +x, -y, +z.
        const Vector3 c(b.center.x + (i & 1 ? b.extents.x : -b.extents.x),
                        b.center.y + (i & 2 ? b.extents.y : -b.extents.y),
                        b.center.z + (i & 4 ? b.extents.z : -b.extents.z));
        const Vector4 p = vp * Vector4(c.x, c.y, c.z, 1.0f);
        // Comparing with w instead of dividing by it keeps corners with zero or negative w from
        // flipping the result.
        outside[0] = outside[0] && p.x < -p.w;
        outside[1] = outside[1] && p.x > p.w;
        outside[2] = outside[2] && p.y < -p.w;
        outside[3] = outside[3] && p.y > p.w;
        outside[4] = outside[4] && p.z < -p.w;
        outside[5] = outside[5] && p.z > p.w;
    }
    return std::none_of(std::begin(outside), std::end(outside), [](bool o) { return o; });
}

}  // namespace

Camera::Camera() = default;
Camera::~Camera() {
    // Covers a camera destroyed while still enabled, which would leave a dangling pointer in the
    // registry.
    std::erase(Registry(), this);
}

void Camera::OnEnable() {
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}
void Camera::OnDisable() { std::erase(Registry(), this); }

const std::vector<Camera*>& Camera::AllCameras() { return Registry(); }

// Returns the earliest registered match. With an engine current, cameras of other engines are
// skipped; without one, any tagged camera counts.
Camera* Camera::Main() {
    Engine* engine = Engine::Current();
    for (Camera* c : Registry())
        if ((!engine || &c->GetEngine() == engine) && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

// [SECTION] Projection and target

Rect Camera::PixelRect() const {
    int w = 0, h = 0;
    if (mTarget) {
        w = mTarget->Width();
        h = mTarget->Height();
    } else {
        w = Screen::Width();
        h = Screen::Height();
    }
    const float x0 = std::clamp(mRect.x, 0.0f, 1.0f) * w, y0 = std::clamp(mRect.y, 0.0f, 1.0f) * h;
    // The far edge is clamped by itself, so a rect at x 0.5 with width 1 on 540 pixels runs from
    // 270 to 540.
    const float x1 = std::clamp(mRect.x + mRect.width, 0.0f, 1.0f) * w;
    const float y1 = std::clamp(mRect.y + mRect.height, 0.0f, 1.0f) * h;
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

int Camera::PixelWidth() const { return int(std::lround(PixelRect().width)); }
int Camera::PixelHeight() const { return int(std::lround(PixelRect().height)); }

float Camera::Aspect() const {
    const Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    if (mCustomView) return mView;
    const Node& n = GetNode();
    // Scale is left out, so a scaled node does not stretch the view.
    return Matrix4x4::TRS(n.Position(), n.Rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
    if (mCustomProjection) return mProjection;
    const float aspect = Aspect();
    // mOrthographicSize is half the visible height: 5 shows 10 units vertically and, at an aspect
    // of 0.5625, 5.625 horizontally.
    if (mOrthographic)
        return Matrix4x4::Ortho(-mOrthographicSize * aspect, mOrthographicSize * aspect, -mOrthographicSize,
                                mOrthographicSize, mNear, mFar);
    return Matrix4x4::Perspective(mFieldOfView, aspect, mNear, mFar);
}

// [SECTION] Conversions

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Matrix4x4 view = WorldToCameraMatrix();
    const Vector4 clip = ProjectionMatrix() * (view * Vector4(world.x, world.y, world.z, 1.0f));
    const float inv = clip.w != 0 ? 1.0f / clip.w : 0.0f;
    // The returned z is view-space depth, the form ViewportToWorldPoint takes back.
    const float depth = view.MultiplyPoint3x4(world).z;
    return Vector3((clip.x * inv + 1.0f) * 0.5f, (clip.y * inv + 1.0f) * 0.5f, depth);
}

// Unprojects the point at both ends of the depth range, then walks the line between them to the
// wanted view depth: with end depths 1 and 101, a depth of 26 gives t = 0.25. Equal depths yield
// the near point.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Matrix4x4 view = WorldToCameraMatrix();
    const Matrix4x4 inverse = (ProjectionMatrix() * view).Inverse();
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    const Vector3 nearPoint = inverse.MultiplyPoint(Vector3(nx, ny, -1.0f));
    const Vector3 farPoint = inverse.MultiplyPoint(Vector3(nx, ny, 1.0f));
    // Points on the line between them have linearly varying view depth.
    const float zn = view.MultiplyPoint3x4(nearPoint).z, zf = view.MultiplyPoint3x4(farPoint).z;
    const float t = zf != zn ? (viewport.z - zn) / (zf - zn) : 0.0f;
    return nearPoint + (farPoint - nearPoint) * t;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Rect r = PixelRect();
    return Vector3(r.width > 0 ? (screen.x - r.x) / r.width : 0.0f, r.height > 0 ? (screen.y - r.y) / r.height : 0.0f,
                   screen.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const Rect r = PixelRect();
    return Vector3(r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Matrix4x4 inverse = (ProjectionMatrix() * WorldToCameraMatrix()).Inverse();
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    const Vector3 nearPoint = inverse.MultiplyPoint(Vector3(nx, ny, -1.0f));
    const Vector3 farPoint = inverse.MultiplyPoint(Vector3(nx, ny, 1.0f));
    // The ray starts on the near plane, not at the camera's position.
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

// [SECTION] Rendering

void Camera::DrawScene(RenderView& view) {
    const Matrix4x4 vp = view.projection * view.worldToCamera;
    // Pick the visible renderers and tell them first: a listener may render
    // another camera (reflections), which must not happen inside our view.
    std::vector<Ref<MeshRenderer>> visible;
    const std::vector<MeshRenderer*> all = MeshRenderer::All();
    for (MeshRenderer* r : all) {
        if (&r->GetEngine() != &GetEngine() || !r->IsActiveAndEnabled()) continue;
        if (!(mCullingMask & (1 << r->GetNode().Layer()))) continue;
        auto* filter = r->GetNode().GetComponent<MeshFilter>();
        if (!filter || !filter->SharedMesh() || filter->SharedMesh()->TriangleCount() == 0) continue;
        if (!MayBeVisible(r->GetBounds(), vp)) continue;
        // A listener may destroy or disable a renderer, so each entry is tested again before it is
        // called or drawn.
        visible.emplace_back(r);
    }
    for (auto& r : visible)
        if (r) r->OnWillRenderObject().Invoke(*this);

    Renderer::BeginView(view);
    for (auto& r : visible) {
        if (!r || !r->IsActiveAndEnabled()) continue;
        auto* filter = r->GetNode().GetComponent<MeshFilter>();
        if (!filter || !filter->SharedMesh()) continue;
        const Matrix4x4& m = r->GetNode().LocalToWorldMatrix();
        for (const auto& material : r->SharedMaterials())
            if (material) Renderer::Draw(*filter->SharedMesh(), *material, m);
    }
    Renderer::EndView();
    // The meshes and materials were held by the renderers' nodes throughout.
}

void Camera::Render() {
    // Runs before the view is captured, so a listener's changes to the camera still count for this
    // frame.
    mOnPreRender.Invoke(*this);

    RenderView view;
    view.worldToCamera = WorldToCameraMatrix();
    view.projection = ProjectionMatrix();
    view.position = GetNode().Position();
    view.target = mTarget;
    view.viewport = mRect;
    view.clearFlags = mClearFlags;
    view.background = mBackground;
    view.skybox = mSkybox;
    view.invertCulling = mInvertCulling;

    std::vector<ImageEffect*> effects;
    for (ImageEffect* e : GetNode().GetComponents<ImageEffect>())
        if (e->IsActiveAndEnabled()) effects.push_back(e);

    if (effects.empty()) {
        DrawScene(view);
    } else {
        // Kept at 1 or more so an empty rect still gives a texture size.
        const int w = std::max(1, PixelWidth()), h = std::max(1, PixelHeight());
        std::shared_ptr<RenderTexture> source = RenderTexture::GetTemporary(w, h, 24);
        view.target = source;
        view.viewport = Rect(0, 0, 1, 1);
        DrawScene(view);
        for (size_t i = 0; i < effects.size(); ++i) {
            const bool last = i + 1 == effects.size();
            // The last effect writes to mTarget, which is null when the camera has no render
            // texture. With three effects, the source and two intermediates are taken, and each is
            // released once its effect has read it.
            std::shared_ptr<RenderTexture> destination = last ? mTarget : RenderTexture::GetTemporary(w, h, 0);
            effects[i]->OnRenderImage(*source, destination.get());
            RenderTexture::ReleaseTemporary(source);
            source = last ? nullptr : destination;
        }
    }

    mOnPostRender.Invoke(*this);
}

}  // namespace kubrin
