#pragma once
// Scroll rectangle motion as plain functions: the content's bounds and the
// viewport's bounds are rectangles in the viewport's space, the content's
// position is its anchored position; moving it by d moves its bounds by d.
//
//   ScrollSettings           the scroll rectangle's tuning
//   ScrollFitContent         content smaller than the viewport counts as viewport-sized
//   ScrollOffset             how far the content must move to be back in bounds
//   ScrollRubberDelta        how far an over-drag really moves (elastic pull)
//   ScrollDragPosition       where a drag puts the content
//   ScrollFreeStep           one frame after release: inertia, elastic return, clamping
//   ScrollDragVelocity       velocity estimate while the finger drags
//   ScrollNormalizedPosition / ScrollPositionForNormalized   0 = left / bottom, 1 = right / top
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace kubrin {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

struct ScrollSettings {
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;         // seconds to spring back (roughly)
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second of gliding
};

// The content bounds as scrolling sees them: an axis on which the content is
// smaller than the viewport is widened to the viewport around the content's pivot.
Rect ScrollFitContent(const Rect& view, const Rect& content, Vector2 contentPivot);

// The move that would bring `content` shifted by `delta` back inside the view
// (zero on free axes, for unrestricted movement, and when already in bounds).
Vector2 ScrollOffset(const ScrollSettings& s, const Rect& view, const Rect& content, Vector2 delta);

float ScrollRubberDelta(float overStretching, float viewSize);

// The content position for a drag that wants it at `wanted`, with the
// content currently at `position` and its bounds at `content`.
Vector2 ScrollDragPosition(const ScrollSettings& s, const Rect& view, const Rect& content, Vector2 position,
                           Vector2 wanted);

// One frame of free motion (the finger is up). Updates `velocity` (units per second).
Vector2 ScrollFreeStep(const ScrollSettings& s, const Rect& view, const Rect& content, Vector2 position,
                       Vector2& velocity, float deltaTime);

// Blends the velocity towards the drag's speed over the last frame.
Vector2 ScrollDragVelocity(Vector2 velocity, Vector2 previousPosition, Vector2 position, float deltaTime);

float ScrollNormalizedPosition(const Rect& view, const Rect& content, int axis);
// The content position (on `axis`) that shows the normalized position `value`.
float ScrollPositionForNormalized(const Rect& view, const Rect& content, float position, int axis, float value);

}  // namespace kubrin
