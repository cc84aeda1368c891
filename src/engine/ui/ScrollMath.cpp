/*
 * Computes scroll movement without keeping state: the caller holds position and velocity and
 * passes them in again. ScrollOffset is the common core. A drag uses it to pull the wanted
 * position back to the edge, and a free step uses it as the spring's target or as a final clamp.
 * The content bounds passed in must belong to the position passed with them, since moves are
 * measured as differences from it.
 */
#include "engine/ui/ScrollMath.h"

#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"

namespace kubrin {

// Growth is split by the pivot, so the pivot's point stays fixed. Content from -20 to 20 with
// pivot 1 in a view of 100 has an excess of 60; the centre moves by -30 and the result runs from
// -80 to 20.
Rect ScrollFitContent(const Rect& view, const Rect& content, Vector2 contentPivot) {
    Vector2 size = content.Size();
    Vector2 center = content.Center();
    for (int a = 0; a < 2; ++a) {
        const float excess = view.Size()[a] - size[a];
        if (excess > 0.0f) {
            center[a] -= excess * (contentPivot[a] - 0.5f);
            size[a] = view.Size()[a];
        }
    }
    Rect out(Vector2{}, size);
    out.SetCenter(center);
    return out;
}

// View 0 to 100 and content 30 to 230 after the shift leave a gap at the left, so x is -30. The
// tolerance ignores rounding noise.
Vector2 ScrollOffset(const ScrollSettings& s, const Rect& view, const Rect& content, Vector2 delta) {
    Vector2 offset;
    if (s.movementType == ScrollMovement::Unrestricted) return offset;
    const Vector2 min = content.Min() + delta;
    const Vector2 max = content.Max() + delta;
    if (s.horizontal) {
        const float maxOffset = view.XMax() - max.x;
        const float minOffset = view.XMin() - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (s.vertical) {
        const float maxOffset = view.YMax() - max.y;
        const float minOffset = view.YMin() - min.y;
        // Vertically the top edge wins: a short list sticks to the top.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Grows ever more slowly and stays below the view size: 100 units of over-drag in a view of 100
// give about 35.5.
float ScrollRubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

Vector2 ScrollDragPosition(const ScrollSettings& s, const Rect& view, const Rect& content, Vector2 position,
                           Vector2 wanted) {
    const Vector2 offset = ScrollOffset(s, view, content, wanted - position);
    Vector2 out = wanted + offset;
    // Adding the offset put the content exactly at the edge. The rubber delta has the offset's
    // sign, so subtracting it lets the content out again by the damped amount.
    if (s.movementType == ScrollMovement::Elastic) {
        if (offset.x != 0.0f) out.x -= ScrollRubberDelta(offset.x, view.width);
        if (offset.y != 0.0f) out.y -= ScrollRubberDelta(offset.y, view.height);
    }
    if (!s.horizontal) out.x = position.x;
    if (!s.vertical) out.y = position.y;
    return out;
}

Vector2 ScrollFreeStep(const ScrollSettings& s, const Rect& view, const Rect& content, Vector2 position,
                       Vector2& velocity, float deltaTime) {
    // Written as a negation so that NaN is caught along with zero and negative times.
    if (!(deltaTime > 0.0f)) return position;
    const Vector2 offset = ScrollOffset(s, view, content, Vector2{});
    Vector2 out = position;
    for (int a = 0; a < 2; ++a) {
        // The spring takes precedence over inertia on an axis that is out of bounds. Speeds below
        // 1 are cut to zero so that motion ends.
        if (s.movementType == ScrollMovement::Elastic && offset[a] != 0.0f) {
            float speed = velocity[a];
            out[a] = Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, s.elasticity,
                                       std::numeric_limits<float>::infinity(), deltaTime);
            if (std::fabs(speed) < 1.0f) speed = 0.0f;
            velocity[a] = speed;
        } else if (s.inertia) {
            // The power makes the decay independent of the frame rate: two steps of half a second
            // slow it as much as one of a second.
            velocity[a] *= std::pow(s.decelerationRate, deltaTime);
            if (std::fabs(velocity[a]) < 1.0f) velocity[a] = 0.0f;
            out[a] += velocity[a] * deltaTime;
        } else {
            velocity[a] = 0.0f;
        }
    }
    // The bounds still describe the old position, so the step made so far is passed as the shift.
    if (s.movementType == ScrollMovement::Clamped) out += ScrollOffset(s, view, content, out - position);
    if (!s.horizontal) out.x = position.x;
    if (!s.vertical) out.y = position.y;
    return out;
}

// A move of 10 in 0.02 seconds is a speed of 500; blended at 0.02 * 10 = 0.2 from rest, it gives
// 100.
Vector2 ScrollDragVelocity(Vector2 velocity, Vector2 previousPosition, Vector2 position, float deltaTime) {
    if (!(deltaTime > 0.0f)) return velocity;
    const Vector2 current = (position - previousPosition) / deltaTime;
    return Vector2::Lerp(velocity, current, deltaTime * 10.0f);
}

float ScrollNormalizedPosition(const Rect& view, const Rect& content, int axis) {
    const float contentSize = content.Size()[axis];
    const float viewSize = view.Size()[axis];
    const float contentMin = content.Min()[axis];
    const float viewMin = view.Min()[axis];
    // With nothing to scroll the division would fail or lose meaning, so the answer is one end or
    // the other.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize)) return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

// Inverts the ratio above. With 200 units hidden and the view's min at 0, a value of 0.25 wants
// the content's min at -50, and the position shifts by the difference from the current min.
float ScrollPositionForNormalized(const Rect& view, const Rect& content, float position, int axis, float value) {
    const float hidden = content.Size()[axis] - view.Size()[axis];
    const float wantedMin = view.Min()[axis] - value * hidden;
    return position + wantedMin - content.Min()[axis];
}

}  // namespace kubrin
