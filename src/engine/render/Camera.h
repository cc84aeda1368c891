#pragma once
// Camera: renders the scene from its node (looking along the node's +z) into
// the screen or a render texture, each frame through the engine's render
// hook, cameras with lower Depth() first.
//
// [SECTION] Projection     orthographic size or vertical field of view, clip planes, aspect
// [SECTION] Target         clear flags, background, skybox, culling mask, depth, viewport rect, target texture
// [SECTION] Conversions    screen (pixels, bottom-left) / viewport (0..1) / world, rays
// [SECTION] Rendering      Render() now; image steps (ImageEffect components on the node)
//
// Image steps: every enabled ImageEffect component on the camera's node, in
// component order, gets the frame as `source` and writes `destination`
// (null for the screen); the camera then renders into a temporary texture first.
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Multicast.h"
#include "engine/scene/Component.h"

namespace kubrin {

class Material;
class RenderTexture;
template <class T>
class ComponentType;

class ImageEffect : public Behaviour {
public:
    // Must draw into `destination` (Renderer::Blit), or the frame is lost.
    virtual void OnRenderImage(RenderTexture& source, RenderTexture* destination) = 0;
};

class Camera : public Behaviour {
public:
    Camera();
    static void Describe(ComponentType<Camera>& type);   // template fields (SceneComponents.cpp)
    ~Camera() override;

    // [SECTION] Projection
    bool Orthographic() const { return mOrthographic; }
    void SetOrthographic(bool orthographic) { mOrthographic = orthographic; }
    float OrthographicSize() const { return mOrthographicSize; }   // half the view height, world units
    void SetOrthographicSize(float size) { mOrthographicSize = size; }
    float FieldOfView() const { return mFieldOfView; }             // vertical, degrees
    void SetFieldOfView(float degrees) { mFieldOfView = degrees; }
    float NearClipPlane() const { return mNear; }
    void SetNearClipPlane(float d) { mNear = d; }
    float FarClipPlane() const { return mFar; }
    void SetFarClipPlane(float d) { mFar = d; }
    float Aspect() const;                                          // pixel width / height

    // [SECTION] Target
    CameraClearFlags ClearFlags() const { return mClearFlags; }
    void SetClearFlags(CameraClearFlags flags) { mClearFlags = flags; }
    Color BackgroundColor() const { return mBackground; }
    void SetBackgroundColor(Color c) { mBackground = c; }
    const std::shared_ptr<Material>& Skybox() const { return mSkybox; }   // null: RenderSettings::Skybox()
    void SetSkybox(std::shared_ptr<Material> skybox) { mSkybox = std::move(skybox); }
    int CullingMask() const { return mCullingMask; }               // bit per layer
    void SetCullingMask(int mask) { mCullingMask = mask; }
    float Depth() const { return mDepth; }
    void SetDepth(float depth) { mDepth = depth; }
    const Rect& ViewportRect() const { return mRect; }             // normalized
    void SetViewportRect(const Rect& r) { mRect = r; }
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return mTarget; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { mTarget = std::move(target); }
    bool InvertCulling() const { return mInvertCulling; }          // for reflections
    void SetInvertCulling(bool invert) { mInvertCulling = invert; }

    // [SECTION] Matrices
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;   // the custom one when set
    void SetProjectionMatrix(const Matrix4x4& m) { mCustomProjection = true; mProjection = m; }
    void ResetProjectionMatrix() { mCustomProjection = false; }
    void SetWorldToCameraMatrix(const Matrix4x4& m) { mCustomView = true; mView = m; }
    void ResetWorldToCameraMatrix() { mCustomView = false; }

    // [SECTION] Conversions. Screen points are pixels of the target from the
    // bottom-left; z is the distance from the camera along its forward axis.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;   // from the near plane
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // [SECTION] Rendering
    void Render();   // draws now (to its target), image steps included
    Multicast<Camera&>& OnPreRender() { return mOnPreRender; }
    Multicast<Camera&>& OnPostRender() { return mOnPostRender; }

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* Main();
    // Live, enabled cameras, in no particular order.
    static const std::vector<Camera*>& AllCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void DrawScene(RenderView& view);

    // Projection
    bool mOrthographic = false;
    float mOrthographicSize = 5.0f;
    float mFieldOfView = 60.0f;
    float mNear = 0.3f;
    float mFar = 1000.0f;
    bool mCustomProjection = false;
    Matrix4x4 mProjection;
    bool mCustomView = false;
    Matrix4x4 mView;
    // Target
    CameraClearFlags mClearFlags = CameraClearFlags::Skybox;
    Color mBackground{0.19f, 0.30f, 0.47f, 0.0f};
    std::shared_ptr<Material> mSkybox;
    int mCullingMask = -1;
    float mDepth = 0.0f;
    Rect mRect{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> mTarget;
    bool mInvertCulling = false;
    // Hooks
    Multicast<Camera&> mOnPreRender;
    Multicast<Camera&> mOnPostRender;
};

}  // namespace kubrin
