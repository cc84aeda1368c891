/*
 * Works out how an on-screen frame and a mark map onto a captured picture, and renders that
 * capture on request. The rectangles arrive through CreateMaterial or SetRects and the viewport
 * size through Screenshot, in either order; both paths end in UpdateWatermark, which changes
 * nothing until the two are known. It then keeps the output size and loads the shader vectors, and
 * OnRenderImage reads that state while captures are still owed, passing the camera picture on in
 * any case.
 */
#include "game/share/Watermark.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace kubrin {

bool WatermarkLayout::Compute(const Rect& frame, Vector2 wmMin, Vector2 wmMax, int vw, int vh, bool square,
                              bool transparent, WatermarkLayout& out) {
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones. On
    // false, out is left untouched.
    if (!(frame.width > 0 && frame.height > 0) || vw <= 0 || vh <= 0) return false;
    float minX = frame.x, minY = frame.y, maxX = frame.x + frame.width, maxY = frame.y + frame.height;
    // The square takes the shorter side and stays centred: a frame at (100, 400) of 880 x 1000 has
    // its centre at (540, 900), so the crop runs from x 100 to 980 and from y 460 to 1340.
    if (square) {
        const float side = std::min(frame.width, frame.height);
        const Vector2 centre = frame.Center();
        minX = centre.x - side / 2;
        maxX = centre.x + side / 2;
        minY = centre.y - side / 2;
        maxY = centre.y + side / 2;
    }
    const float cropW = maxX - minX, cropH = maxY - minY;
    out.outputWidth = int(std::floor(cropW));
    out.outputHeight = int(std::floor(cropH));
    // Built from the unrounded crop, so flooring the output size does not move the sampled area.
    // The square above on a 1080 x 1920 viewport gives a scale of about (0.815, 0.458) and an
    // offset of about (0.093, 0.240).
    out.imageScaleAndOffset = Vector4(cropW / float(vw), cropH / float(vh), minX / float(vw), minY / float(vh));
    const float markW = wmMax.x - wmMin.x, markH = wmMax.y - wmMin.y;
    // A crop under one pixel still returns true, but with an output size of 0, which OnRenderImage
    // treats as having no frame. The early exit also keeps the divisions below from dividing by
    // zero.
    if (transparent || out.outputWidth <= 0 || out.outputHeight <= 0 || !(markW > 0) || !(markH > 0)) {
        out.watermarkOffsetAndScale = Vector4(0, 0, 0, 0);
        return true;
    }
    // Measured against the whole frame, not the crop: the mark keeps its
    // distance from the nearer edge, so a square crop of a tall frame does
    // not push a corner mark out of the picture.
    const float frameMaxX = frame.x + frame.width, frameMaxY = frame.y + frame.height;
    const float outW = float(out.outputWidth), outH = float(out.outputHeight);
    // In that 880 pixel square, a mark from x 780 to 960 lies 680 from the left edge and 20 from
    // the right, so rx = 1 - 200 / 880, about 0.773. Its right side then ends 20 output pixels
    // before the edge. Equal distances take the right-hand or top formula.
    const float rx = std::abs(wmMin.x - frame.x) < std::abs(wmMax.x - frameMaxX) ? (wmMin.x - frame.x) / outW
                                                                                 : 1 - (frameMaxX - wmMin.x) / outW;
    const float ry = std::abs(wmMin.y - frame.y) < std::abs(wmMax.y - frameMaxY) ? (wmMin.y - frame.y) / outH
                                                                                 : 1 - (frameMaxY - wmMin.y) / outH;
    out.watermarkOffsetAndScale = Vector4(-rx, -ry, outW / markW, outH / markH);
    return true;
}

void Watermark::CreateMaterial(RectTransform* frame, Image* watermarkImage, bool transparent) {
    mTransparentWatermark = transparent;
    // The material is made once; a later call refreshes the flag and the rectangles but keeps the
    // texture bound here.
    if (!mMaterial) {
        std::shared_ptr<Shader> shader = Shader::Find(SHADER);
        if (!shader) Log::Warning("Watermark", std::string("no shader ") + SHADER + "; the capture is not cropped");
        else mMaterial = std::make_shared<Material>(shader);
        if (mMaterial && watermarkImage != nullptr) {
            std::shared_ptr<Texture> texture;
            if (const auto& sprite = watermarkImage->ActiveSprite()) texture = sprite->GetTexture();
            if (texture) {
                // Mark uvs run outside 0..1 over most of the picture; clamping repeats the border
                // texels there instead of tiling the mark.
                texture->SetWrapMode(TextureWrapMode::Clamp);
                mMaterial->SetTexture("_WatermarkTex", texture);
            }
        }
    }
    if (frame == nullptr) return;
    const Rect frameRect = frame->ScreenRect();
    Rect mark;
    if (watermarkImage != nullptr)
        if (RectTransform* rt = RectTransform::Of(&watermarkImage->GetNode())) mark = rt->ScreenRect();
    SetRects(frameRect, Vector2(mark.x, mark.y), Vector2(mark.x + mark.width, mark.y + mark.height));
}

void Watermark::SetRects(const Rect& frame, Vector2 watermarkMin, Vector2 watermarkMax) {
    mFrameRect = frame;
    mWatermarkRectMin_x = watermarkMin.x;
    mWatermarkRectMin_y = watermarkMin.y;
    mWatermarkRectMax_x = watermarkMax.x;
    mWatermarkRectMax_y = watermarkMax.y;
    UpdateWatermark();
}

void Watermark::Screenshot(int viewportWidth, int viewportHeight, bool squareOutput, int screenCount,
                           CapturedAction onCaptured) {
    mViewportWidth = viewportWidth;
    mViewportHeight = viewportHeight;
    mSquareOutput = squareOutput;
    mScreenshotCount = screenCount;
    mOnCapturedAction = std::move(onCaptured);
    UpdateWatermark();
}

void Watermark::UpdateWatermark() {
    // Filled in a local first, so a failed Compute leaves the last good layout and output size in
    // force.
    WatermarkLayout layout;
    if (!WatermarkLayout::Compute(mFrameRect, Vector2(mWatermarkRectMin_x, mWatermarkRectMin_y),
                                  Vector2(mWatermarkRectMax_x, mWatermarkRectMax_y), mViewportWidth,
                                  mViewportHeight, mSquareOutput, mTransparentWatermark, layout))
        return;
    mLayout = layout;
    mOutputWidth = layout.outputWidth;
    mOutputHeight = layout.outputHeight;
    if (mMaterial) {
        mMaterial->SetVector("_ImageScaleAndOffset", layout.imageScaleAndOffset);
        mMaterial->SetVector("_WatermarkOffsetAndScale", layout.watermarkOffsetAndScale);
    }
}

void Watermark::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
    // One capture per rendered frame until the count runs out, each in its own temporary texture
    // handed to the same callback.
    if (mScreenshotCount > 0) {
        --mScreenshotCount;
        // Without a frame the capture is the whole source.
        const int w = mOutputWidth > 0 ? mOutputWidth : source.Width();
        const int h = mOutputHeight > 0 ? mOutputHeight : source.Height();
        std::shared_ptr<RenderTexture> shot = RenderTexture::GetTemporary(w, h, 24);
        // Without a layout the material's vectors are unset, so a plain copy is made. With a
        // layout but no shader, the whole source is scaled into the crop-sized texture.
        Renderer::Blit(&source, shot.get(), mOutputWidth > 0 ? mMaterial.get() : nullptr);
        if (mOnCapturedAction) mOnCapturedAction(shot);
        else RenderTexture::ReleaseTemporary(shot);
    }
    // The camera's own output never goes through the material, so the mark shows up only in
    // captures.
    Renderer::Blit(&source, destination);
}

}  // namespace kubrin
