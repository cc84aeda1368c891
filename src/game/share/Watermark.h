#pragma once
// Watermark: an image step on the share camera that crops the frame to the
// on-screen share frame (square if asked) and lays the watermark picture over
// it, keeping the watermark's distance from the frame's nearer edges.
//
//   Watermark* w = camera.GetNode().AddComponent<Watermark>();
//   w->CreateMaterial(frameRect, watermarkImage, false);
//   w->Screenshot(Screen::Width(), Screen::Height(), true, 1, [](std::shared_ptr<RenderTexture> rt) { ... });
//
// The captured texture is a temporary render texture the callback owns (hand
// it back with RenderTexture::ReleaseTemporary).
#include <functional>
#include <memory>

#include "engine/math/Math.h"
#include "engine/render/Camera.h"

namespace kubrin {

class Image;
class Material;
class RectTransform;
class RenderTexture;

// The crop and the overlay, in the shader's terms ("Hidden/Watermark").
struct WatermarkLayout {
    int outputWidth = 0, outputHeight = 0;   // pixels
    Vector4 imageScaleAndOffset;             // "_ImageScaleAndOffset": screen uv = uv * xy + zw
    Vector4 watermarkOffsetAndScale;         // "_WatermarkOffsetAndScale": mark uv = (uv + xy) * zw

    // Nothing (false) while the frame has no area or the viewport is unset.
    // Rectangles are screen pixels from the bottom left.
    static bool Compute(const Rect& frame, Vector2 watermarkMin, Vector2 watermarkMax, int viewportWidth,
                        int viewportHeight, bool squareOutput, bool transparent, WatermarkLayout& out);
};

class Watermark : public ImageEffect {
public:
    using CapturedAction = std::function<void(std::shared_ptr<RenderTexture>)>;
    static constexpr const char* SHADER = "Hidden/Watermark";

    void CreateMaterial(RectTransform* frame, Image* watermarkImage, bool transparent);
    void Screenshot(int viewportWidth, int viewportHeight, bool squareOutput, int screenCount,
                    CapturedAction onCaptured);
    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;

    const WatermarkLayout& Layout() const { return mLayout; }
    const std::shared_ptr<Material>& GetMaterial() const { return mMaterial; }
    // The rectangles as CreateMaterial found them (tests set them directly).
    void SetRects(const Rect& frame, Vector2 watermarkMin, Vector2 watermarkMax);

private:
    void UpdateWatermark();

    std::shared_ptr<Material> mMaterial;
    int mScreenshotCount = 0;
    int mViewportWidth = 0, mViewportHeight = 0;
    bool mSquareOutput = false;
    int mOutputWidth = 0, mOutputHeight = 0;
    CapturedAction mOnCapturedAction;
    Rect mFrameRect;
    float mWatermarkRectMin_x = 0, mWatermarkRectMin_y = 0, mWatermarkRectMax_x = 0, mWatermarkRectMax_y = 0;
    bool mTransparentWatermark = false;
    WatermarkLayout mLayout;
};

}  // namespace kubrin
