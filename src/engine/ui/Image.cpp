/*
 * Builds the mesh for sprite and texture graphics and reports the sizes layout asks for.
 * Image::PopulateMesh narrows the case step by step: no sprite gives a plain coloured quad, a
 * sliced or tiled sprite with borders gives a grid of up to nine quads, and otherwise it emits one
 * quad, a cropped quad or a radial fan. Meshing and measuring both go through ActiveSprite, so an
 * override changes sizes as well as pixels. RawImage follows the same pattern with a texture and a
 * UV rectangle.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace kubrin {

namespace {

// Sprite pixels per canvas unit at scale 1. A 64 pixel wide sprite at 200 pixels per unit gives
// ppu 2 and so a width of 32.
constexpr float kReferencePixelsPerUnit = 100.0f;

UiVertex V(float x, float y, const Color& c, float u, float v) { return {{x, y, 0}, c, {u, v}}; }

// Rect `r` shrunk to the sprite's aspect, centred on the pivot.
Rect PreserveAspect(Rect r, Vector2 pivot, Vector2 spriteSize) {
    // Empty sizes come back unchanged, which keeps both ratio divisions below finite.
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = r.width / r.height;
    // The sprite is relatively wider, so width stays and height shrinks. A 200x100 sprite in a
    // 100x100 rectangle gives h = 50, and a pivot y of 0.5 moves r.y up by 25.
    if (spriteRatio > rectRatio) {
        const float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

// Point where a ray from c in direction (cos a, sin a) leaves the rectangle.
Vector2 ExitPoint(const Rect& r, Vector2 c, float angle) {
    const float dx = std::cos(angle), dy = std::sin(angle);
    // Takes the nearest edge the ray heads for, so c must lie inside the rectangle or on its
    // border. The 1e-6 limits matter when c is on an edge: cos(pi/2) in float is a tiny negative
    // number, and testing the left edge with it would give t = 0 and collapse the fan.
    float t = 1e30f;
    if (dx > 1e-6f) t = std::min(t, (r.XMax() - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.XMin() - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.YMax() - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.YMin() - c.y) / dy);
    if (t > 1e29f) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    mSprite = std::move(sprite);
    SetLayoutDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
    mOverrideSprite = std::move(sprite);
    // Passing null falls back to the normal sprite; either way the preferred size may change.
    SetLayoutDirty();
}

// Layout is not marked, since the preferred sizes do not depend on the fill.
void Image::SetFillAmount(float amount) { fillAmount = Mathf::Clamp01(amount); }

void Image::SetNativeSize() {
    const std::shared_ptr<Sprite>& s = ActiveSprite();
    if (!s) return;
    const float ppu = s->PixelsPerUnit() / kReferencePixelsPerUnit;
    // Uses the full sprite size for every type, unlike PreferredWidth, which counts just the
    // borders when sliced or tiled.
    GetRectTransform().SetSizeWithCurrentAnchors(RectAxis::Horizontal, s->GetRect().width / ppu);
    GetRectTransform().SetSizeWithCurrentAnchors(RectAxis::Vertical, s->GetRect().height / ppu);
}

float Image::PreferredWidth() const {
    const std::shared_ptr<Sprite>& s = ActiveSprite();
    if (!s) return 0;
    const float ppu = s->PixelsPerUnit() / kReferencePixelsPerUnit;
    // The middle can stretch, so only the left and right borders ask for room: 12 and 8 pixels at
    // 100 pixels per unit give 20.
    if (type == ImageType::Sliced || type == ImageType::Tiled) return (s->Border().x + s->Border().z) / ppu;
    return s->GetRect().width / ppu;
}

float Image::PreferredHeight() const {
    const std::shared_ptr<Sprite>& s = ActiveSprite();
    if (!s) return 0;
    const float ppu = s->PixelsPerUnit() / kReferencePixelsPerUnit;
    if (type == ImageType::Sliced || type == ImageType::Tiled) return (s->Border().y + s->Border().w) / ppu;
    return s->GetRect().height / ppu;
}

void Image::PopulateMesh(UiMeshBuilder& mesh) {
    const RectTransform* rt = GetRectTransformIfAny();
    if (!rt) return;
    const std::shared_ptr<Sprite>& sprite = ActiveSprite();
    Rect r = rt->GetRect();
    const Color c = mColor;
    if (!sprite) {
        mesh.SetTexture(WhiteTexture());
        mesh.AddQuad(r, Rect(0, 0, 1, 1), c);
        return;
    }
    mesh.SetTexture(sprite->GetTexture());
    const Rect uv = sprite->UvRect();
    const Vector2 spriteSize = sprite->GetRect().Size();

    // This branch returns before preserveAspect is read. A sliced or tiled sprite without borders
    // falls through to the single quad further down.
    if ((type == ImageType::Sliced || type == ImageType::Tiled) && sprite->HasBorder()) {
        // Borders in canvas units; shrunk together when the rectangle is smaller than both.
        const float unitsPerPixel = kReferencePixelsPerUnit / (sprite->PixelsPerUnit() * pixelsPerUnitMultiplier);
        Vector4 b = sprite->Border();
        float left = b.x * unitsPerPixel, bottom = b.y * unitsPerPixel, right = b.z * unitsPerPixel,
              top = b.w * unitsPerPixel;
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so 15 and 5; the middle column is
        // then empty and gets skipped. The second test prevents a division by zero.
        if (left + right > r.width && left + right > 0) {
            const float k = r.width / (left + right);
            left *= k;
            right *= k;
        }
        if (bottom + top > r.height && bottom + top > 0) {
            const float k = r.height / (bottom + top);
            bottom *= k;
            top *= k;
        }
        const float xs[4] = {r.XMin(), r.XMin() + left, r.XMax() - right, r.XMax()};
        const float ys[4] = {r.YMin(), r.YMin() + bottom, r.YMax() - top, r.YMax()};
        const float tw = uv.width / spriteSize.x, th = uv.height / spriteSize.y;   // uv per sprite pixel
        // UVs use the unscaled border b, so squeezed borders still show all their pixels, just
        // smaller.
        const float us[4] = {uv.XMin(), uv.XMin() + b.x * tw, uv.XMax() - b.z * tw, uv.XMax()};
        const float vs[4] = {uv.YMin(), uv.YMin() + b.y * th, uv.YMax() - b.w * th, uv.YMax()};
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !fillCenter) continue;
                if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
                mesh.AddQuad(V(xs[x], ys[y], c, us[x], vs[y]), V(xs[x], ys[y + 1], c, us[x], vs[y + 1]),
                             V(xs[x + 1], ys[y + 1], c, us[x + 1], vs[y + 1]), V(xs[x + 1], ys[y], c, us[x + 1], vs[y]));
            }
        }
        return;
    }

    if (preserveAspect) r = PreserveAspect(r, rt->Pivot(), spriteSize);
    if (type != ImageType::Filled) {
        mesh.AddQuad(r, uv, c);
        return;
    }
    const float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect fr = r, fu = uv;
        if (fillMethod == FillMethod::Horizontal) {
            // Rectangle and UV are cut by the same fraction, so the picture is cropped, not
            // squashed. Width 200 at amount 0.25 leaves 50, and origin 1 moves that strip to the
            // right end.
            fr.width *= amount;
            fu.width *= amount;
            if (fillOrigin == 1) {
                fr.x = r.XMax() - fr.width;
                fu.x = uv.XMax() - fu.width;
            }
        } else {
            fr.height *= amount;
            fu.height *= amount;
            if (fillOrigin == 1) {
                fr.y = r.YMax() - fr.height;
                fu.y = uv.YMax() - fu.height;
            }
        }
        mesh.AddQuad(fr, fu, c);
        return;
    }

    // Radial: a fan from the centre (or an edge midpoint / a corner), cut to the rectangle.
    const float pi = Mathf::PI;
    Vector2 centre = r.Center();
    float start = 0, sweep = 0;   // radians; clockwise on screen is a falling angle
    // Wraps any integer into 0..3 for the tables below; -1 becomes 3, where a single % would stay
    // negative.
    const int origin = ((fillOrigin % 4) + 4) % 4;
    if (fillMethod == FillMethod::Radial360) {
        const float starts[4] = {-pi / 2, 0, pi / 2, pi};   // bottom, right, top, left
        start = starts[origin];
        sweep = 2 * pi;
    } else if (fillMethod == FillMethod::Radial180) {
        const Vector2 edges[4] = {{r.Center().x, r.YMin()}, {r.XMin(), r.Center().y}, {r.Center().x, r.YMax()},
                                  {r.XMax(), r.Center().y}};
        const float inward[4] = {pi / 2, 0, -pi / 2, pi};   // bottom, left, top, right
        centre = edges[origin];
        // Starts a quarter turn to one side of the inward direction. Bottom edge, clockwise:
        // starts at pi (left) and falls to 0 (right).
        start = inward[origin] + (fillClockwise ? pi / 2 : -pi / 2);
        sweep = pi;
    } else {
        const Vector2 corners[4] = {{r.XMin(), r.YMin()}, {r.XMin(), r.YMax()}, {r.XMax(), r.YMax()},
                                    {r.XMax(), r.YMin()}};
        const float inward[4] = {pi / 4, -pi / 4, -3 * pi / 4, 3 * pi / 4};
        centre = corners[origin];
        // Bottom-left corner, clockwise: starts at pi/2 (up) and falls to 0 (right).
        start = inward[origin] + (fillClockwise ? pi / 4 : -pi / 4);
        sweep = pi / 2;
    }
    const float dir = fillClockwise ? -1.0f : 1.0f;
    const float total = sweep * amount;
    // Fan angles: the start, every rectangle corner inside the sweep, the end.
    std::vector<float> steps{0.0f};
    const Vector2 rectCorners[4] = {{r.XMin(), r.YMin()}, {r.XMin(), r.YMax()}, {r.XMax(), r.YMax()},
                                    {r.XMax(), r.YMin()}};
    // Without a step at each corner, a triangle spanning two edges would cut the corner off.
    for (const Vector2& k : rectCorners) {
        const Vector2 d = k - centre;
        // A corner that is itself the fan centre has no direction.
        if (d.SqrMagnitude() < 1e-6f) continue;
        float a = (std::atan2(d.y, d.x) - start) * dir;   // progress along the sweep
        a = std::fmod(a, 2 * pi);
        if (a < 0) a += 2 * pi;
        // Square, Radial360, origin bottom, clockwise, amount 0.25: total is pi/2 and only the
        // bottom-left corner, at pi/4, is kept, giving two triangles. The margins drop corners
        // that coincide with the start or end.
        if (a > 1e-5f && a < total - 1e-5f) steps.push_back(a);
    }
    steps.push_back(total);
    // Corners were visited in a fixed order, not in sweep order.
    std::sort(steps.begin(), steps.end());
    auto uvAt = [&](Vector2 p) {
        // Measured against r after any aspect shrink, so the whole sprite still maps onto it.
        const float u = r.width > 0 ? (p.x - r.x) / r.width : 0, v = r.height > 0 ? (p.y - r.y) / r.height : 0;
        return Vector2{uv.x + u * uv.width, uv.y + v * uv.height};
    };
    const Vector2 cu = uvAt(centre);
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const Vector2 p0 = ExitPoint(r, centre, start + dir * steps[i]);
        const Vector2 p1 = ExitPoint(r, centre, start + dir * steps[i + 1]);
        const Vector2 u0 = uvAt(p0), u1 = uvAt(p1);
        const UiVertex a = V(centre.x, centre.y, c, cu.x, cu.y);
        const UiVertex b = V(p0.x, p0.y, c, u0.x, u0.y);
        const UiVertex d = V(p1.x, p1.y, c, u1.x, u1.y);
        mesh.AddTriangle(a, b, d);   // culling is off for UI: either winding draws
    }
}

// [SECTION] RawImage

void RawImage::SetNativeSize() {
    if (!mTexture) return;
    // Size of the visible part in texture pixels: a 512 wide texture with UV width 0.5 gives 256.
    GetRectTransform().SetSizeWithCurrentAnchors(RectAxis::Horizontal, mTexture->Width() * mUvRect.width);
    GetRectTransform().SetSizeWithCurrentAnchors(RectAxis::Vertical, mTexture->Height() * mUvRect.height);
}

float RawImage::PreferredWidth() const { return mTexture ? mTexture->Width() * mUvRect.width : 0; }
float RawImage::PreferredHeight() const { return mTexture ? mTexture->Height() * mUvRect.height : 0; }

void RawImage::PopulateMesh(UiMeshBuilder& mesh) {
    const RectTransform* rt = GetRectTransformIfAny();
    if (!rt) return;
    if (mTexture)
        mesh.SetTexture(mTexture);
    else
        mesh.SetTexture(WhiteTexture());
    mesh.AddQuad(rt->GetRect(), mUvRect, mColor);
}

}  // namespace kubrin
