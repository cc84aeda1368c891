#pragma once
// Sprite: a rectangle of a texture as UI images draw it, with nine-slice
// borders and a pivot. Loaded from a PNG or JPEG resource (see Resources) with
// an optional sidecar "<name>.sprite.json":
//     { "border": [left, bottom, right, top], "pivot": [x, y], "pixelsPerUnit": 100 }
// Borders are pixels of the sprite's rectangle; the pivot is a fraction of it.
#include <memory>
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture2D.h"

namespace kubrin {

class Sprite {
public:
    // The whole texture when `rect` is empty.
    Sprite(std::shared_ptr<Texture2D> texture, Rect rect = {}, Vector2 pivot = {0.5f, 0.5f},
           Vector4 border = {}, float pixelsPerUnit = 100.0f);

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    const std::shared_ptr<Texture2D>& GetTexture() const { return mTexture; }
    const Rect& GetRect() const { return mRect; }           // pixels of the texture
    Vector2 Pivot() const { return mPivot; }                // fraction of the rect
    Vector4 Border() const { return mBorder; }              // left, bottom, right, top (pixels)
    bool HasBorder() const { return mBorder.x > 0 || mBorder.y > 0 || mBorder.z > 0 || mBorder.w > 0; }
    float PixelsPerUnit() const { return mPixelsPerUnit; }
    // UV rectangle of the sprite in its texture (0..1, bottom-left origin).
    Rect UvRect() const;

private:
    std::string mName;
    std::shared_ptr<Texture2D> mTexture;
    Rect mRect;
    Vector2 mPivot;
    Vector4 mBorder;
    float mPixelsPerUnit;
};

}  // namespace kubrin
