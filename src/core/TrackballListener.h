#pragma once
// TrackballListener: what the trackball reports, in this order. Positions are
// screen points in pixels (origin bottom-left) with z = 0.
#include "engine/math/Math.h"

namespace kubrin {

class Trackball;

class TrackballListener {
public:
    virtual ~TrackballListener() = default;

    virtual void OnTrackballTouchStart() = 0;                      // touches went from 0 to more
    virtual void OnTrackballTouchEnd() = 0;                        // touches went back to 0
    virtual void OnTrackballSwipe(const Vector3& pos) = 0;         // one-finger move, swipe reporting on
    virtual bool OnTrackballClick(const Vector3& pos) = 0;         // a tap; true: the listener used it
    virtual void OnTrackballLongClick(const Vector3& Pos) = 0;     // held still past the long-click time
    virtual void OnTrackballTranslate(const Vector3& position) = 0;  // the target's offset was set
    virtual void OnTrackballRotate(float pitch, float yaw) = 0;    // the target's rotation was set
    virtual void OnTrackballScale(float scale) = 0;                // the target's scale was set
    virtual void OnTrackballTransform(Trackball& trackball) = 0;   // a frame in which a spring moved
    virtual void OnTrackballMotionStop(Trackball& trackball) = 0;  // a frame with every spring at rest
};

}  // namespace kubrin
