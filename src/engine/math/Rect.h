#pragma once
// Axis-aligned 2D rectangle: position (x, y) of the minimum corner and a size,
// y up (screen pixels from the bottom-left, or UI units).
//
//   XMin/XMax/YMin/YMax (+ Set*, which move one edge and keep the other)
//   Center Size Position Min Max (+ Set*)   Contains(point)  Overlaps(other)
//   MinMaxRect(xmin, ymin, xmax, ymax)   NormalizedToPoint / PointToNormalized
#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace kubrin {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect Zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    // The min edge is x / y itself; a negative size makes the rectangle empty
    // for Contains and Overlaps rather than flipping it.
    constexpr float XMin() const { return x; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMin() const { return y; }
    constexpr float YMax() const { return y + height; }
    constexpr void SetXMin(float v) { const float xmax = x + width; x = v; width = xmax - v; }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMin(float v) { const float ymax = y + height; y = v; height = ymax - v; }
    constexpr void SetYMax(float v) { height = v - y; }

    constexpr Vector2 Position() const { return {x, y}; }
    constexpr void SetPosition(Vector2 p) { x = p.x; y = p.y; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr void SetSize(Vector2 s) { width = s.x; height = s.y; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr void SetCenter(Vector2 c) { x = c.x - width * 0.5f; y = c.y - height * 0.5f; }
    constexpr Vector2 Min() const { return {XMin(), YMin()}; }
    constexpr Vector2 Max() const { return {XMax(), YMax()}; }
    constexpr void SetMin(Vector2 v) { SetXMin(v.x); SetYMin(v.y); }
    constexpr void SetMax(Vector2 v) { SetXMax(v.x); SetYMax(v.y); }

    // Half-open: the min edges are inside, the max edges are not.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax();
    }
    constexpr bool Contains(const Vector3& p) const { return Contains(Vector2{p.x, p.y}); }

    // True when the interiors intersect; rectangles that only touch do not overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
    }

    // (0, 0) is the min corner, (1, 1) the max corner; clamped.
    constexpr Vector2 NormalizedToPoint(Vector2 n) const {
        return {Mathf::Lerp(x, x + width, n.x), Mathf::Lerp(y, y + height, n.y)};
    }
    constexpr Vector2 PointToNormalized(Vector2 p) const {
        return {Mathf::InverseLerp(x, x + width, p.x), Mathf::InverseLerp(y, y + height, p.y)};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kubrin
