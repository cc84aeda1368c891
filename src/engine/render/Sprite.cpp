/*
 * Builds a sprite over a shared texture and turns its pixel rectangle into UVs on each request, so
 * the result follows the texture's current size.
 */
#include "engine/render/Sprite.h"

namespace kubrin {

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, Vector4 border, float pixelsPerUnit)
    : mTexture(std::move(texture)), mRect(rect), mPivot(pivot), mBorder(border), mPixelsPerUnit(pixelsPerUnit) {
    if (mTexture && (mRect.width <= 0 || mRect.height <= 0))
        mRect = Rect(0, 0, static_cast<float>(mTexture->Width()), static_cast<float>(mTexture->Height()));
    if (mTexture) mName = mTexture->Name();
}

Rect Sprite::UvRect() const {
    if (!mTexture || mTexture->Width() <= 0 || mTexture->Height() <= 0) return Rect(0, 0, 1, 1);
    const float w = static_cast<float>(mTexture->Width()), h = static_cast<float>(mTexture->Height());
    // A 64x32 rectangle at (32, 0) in a 128x64 texture gives (0.25, 0, 0.5, 0.5).
    return Rect(mRect.x / w, mRect.y / h, mRect.width / w, mRect.height / h);
}

}  // namespace kubrin
