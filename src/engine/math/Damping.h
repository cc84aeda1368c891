#pragma once
// Damping: a one-dimensional damped spring, integrated with fourth-order
// Runge-Kutta. It animates the trackball pose, the palette strip and the UI tweens.
//
//   Damping d(0, Damping::TouchFriction);   overshoot 0 = critically damped
//   d.Reset(value, velocity, target);       start over
//   d.SetTarget(t);                         move the rest position, wakes it up
//   d.Next(dt);                             one frame; returns the new value
//   d.Finished()                            at rest
//
// A step that brings the value within Tolerance of the target snaps it there
// and finishes the motion one step later, so the last frame still shows the
// target before the spring reports rest.
#include "engine/math/State.h"

namespace kubrin {

class Damping {
public:
    static constexpr float FastFriction = 80.0f;
    static constexpr float TouchFriction = 50.0f;
    static constexpr float AnimationFriction = 30.0f;
    static constexpr float SlowFriction = 15.0f;
    static constexpr float DefaultTolerance = 0.001f;
    static constexpr float InvalidGravity = -3.4028235e38f;

    Damping() : Damping(0.0f, TouchFriction) {}
    Damping(float overshoot, float friction);

    float Tolerance = DefaultTolerance;
    float Gravity = InvalidGravity;   // constant acceleration instead of the spring when set

    // [SECTION] Set-up
    void SetFriction(float overshoot, float friction);
    void RevertToInitFriction();
    void Reset(float value, float velocity, float target);
    void Stop();   // rest where it is

    // [SECTION] Properties
    float Value() const { return _value; }
    void SetValue(float value);
    float Velocity() const { return _velocity; }
    void SetVelocity(float velocity);
    float Target() const { return _target; }
    void SetTarget(float target);
    bool Finished() const { return _finished; }
    bool FinishNextFrame() const { return _finishNextFrame; }
    float LastValue() const { return _lastValue; }
    float Delta() const { return _value - _lastValue; }
    float Time() const { return _time; }
    float Friction() const { return _friction; }
    float Tension() const { return _tension; }
    float Overshoot() const { return _overshoot; }

    // [SECTION] Stepping
    float Next(float dt);

private:
    float Acceleration(float x, float v) const;
    void Evaluate(const State& initial, float dt, const State& derivative, State& out) const;

    float _tension = 0.0f;
    float _friction = 0.0f;
    float _overshoot = 0.0f;
    bool _finished = true;
    float _lastValue = 0.0f;
    float _value = 0.0f;
    float _target = 0.0f;
    float _velocity = 0.0f;
    float _time = 0.0f;
    bool _finishNextFrame = false;
    float _initOvershoot = 0.0f;
    float _initFriction = 0.0f;
    // Integrator scratch, kept so stepping allocates nothing.
    State _state, _StateA, _StateB, _StateC, _StateD, _stateTmp;
};

}  // namespace kubrin
