#pragma once
// Rays, planes and axis-aligned boxes.
//
//   Ray(origin, direction)         direction normalised; GetPoint(distance)
//   Plane(normal, point) / Plane(normal, distance) / Plane(a, b, c)
//                                  points p with Dot(normal, p) + distance == 0;
//                                  Raycast(ray, enter), GetDistanceToPoint, GetSide
//   Bounds(center, size)           center and extents (half size); Min Max Size,
//                                  Encapsulate Expand Contains Intersects IntersectRay
#include <cmath>
#include <utility>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace kubrin {

struct Ray {
    Vector3 origin;
    Vector3 direction{0.0f, 0.0f, 1.0f};

    constexpr Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.Normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    constexpr Plane() = default;
    Plane(const Vector3& normal_, float distance_) : normal(normal_.Normalized()), distance(distance_) {}
    Plane(const Vector3& normal_, const Vector3& point)
        : normal(normal_.Normalized()), distance(-Vector3::Dot(normal, point)) {}
    // Normal along Cross(b - a, c - a): the front side of triangle (a, b, c).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::Cross(b - a, c - a).Normalized()), distance(-Vector3::Dot(normal, a)) {}

    // Signed: positive on the side the normal points to.
    constexpr float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    constexpr bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    constexpr Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    constexpr Plane Flipped() const {
        Plane f;
        f.normal = -normal;
        f.distance = -distance;
        return f;
    }

    // True when the ray meets the plane in front of its origin; `enter` is the
    // distance along the ray (negative when the plane is behind, 0 when parallel).
    bool Raycast(const Ray& ray, float& enter) const {
        const float along = Vector3::Dot(ray.direction, normal);
        const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
        if (Mathf::Approximately(along, 0.0f)) {
            enter = 0.0f;
            return false;
        }
        enter = toPlane / along;
        return enter > 0.0f;
    }
};

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr void SetSize(const Vector3& size) { extents = size * 0.5f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Grows the box to take in a point or another box.
    constexpr void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(Min(), p), Vector3::Max(Max(), p)); }
    constexpr void Encapsulate(const Bounds& b) {
        Encapsulate(b.center - b.extents);
        Encapsulate(b.center + b.extents);
    }
    // Grows the size by `amount` in every direction in total (half on each side).
    constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    // Inclusive of the faces.
    constexpr bool Contains(const Vector3& p) const {
        const Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& b) const {
        const Vector3 lo = Min(), hi = Max(), blo = b.Min(), bhi = b.Max();
        return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
    }
    constexpr Vector3 ClosestPoint(const Vector3& p) const { return Vector3::Min(Vector3::Max(p, Min()), Max()); }
    constexpr float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }

    // Slab test. `distance` is how far along the ray it enters the box, 0 when
    // the origin is already inside; false when the box is missed or behind.
    bool IntersectRay(const Ray& ray, float& distance) const {
        float tMin = -Mathf::Infinity;
        float tMax = Mathf::Infinity;
        const Vector3 lo = Min(), hi = Max();
        for (int axis = 0; axis < 3; ++axis) {
            const float o = ray.origin[axis];
            const float d = ray.direction[axis];
            if (Mathf::Abs(d) < 1e-12f) {
                if (o < lo[axis] || o > hi[axis]) {
                    distance = 0.0f;
                    return false;
                }
                continue;
            }
            float t1 = (lo[axis] - o) / d;
            float t2 = (hi[axis] - o) / d;
            if (t1 > t2) std::swap(t1, t2);
            tMin = Mathf::Max(tMin, t1);
            tMax = Mathf::Min(tMax, t2);
        }
        if (tMax < tMin || tMax < 0.0f) {
            distance = 0.0f;
            return false;
        }
        distance = Mathf::Max(tMin, 0.0f);
        return true;
    }
    bool IntersectRay(const Ray& ray) const {
        float unused;
        return IntersectRay(ray, unused);
    }

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
        return a.center == b.center && a.extents == b.extents;
    }
};

}  // namespace kubrin
