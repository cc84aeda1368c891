/*
 * Moves one value toward a target, one frame per call to Next, under a spring pull and friction.
 * SetFriction derives the pull, Acceleration applies it, and Next combines four Evaluate samples
 * into a step. The flags _finishNextFrame and _finished decide whether Next still moves.
 */
#include "engine/math/Damping.h"

#include <algorithm>
#include <cmath>

namespace kubrin {

Damping::Damping(float overshoot, float friction) : _initOvershoot(overshoot), _initFriction(friction) {
    SetFriction(overshoot, friction);
}

void Damping::SetFriction(float overshoot, float friction) {
    _friction = std::max(friction, 0.0f);
    _overshoot = overshoot;
    // Friction squared over 4 is critical damping: 50 gives 625 with overshoot 0. A larger
    // overshoot stiffens the spring so that it swings past the target.
    _tension = (overshoot + 1.0f) * _friction * _friction * 0.25f;
}

void Damping::RevertToInitFriction() { SetFriction(_initOvershoot, _initFriction); }

void Damping::Reset(float value, float velocity, float target) {
    _lastValue = value;
    _value = value;
    _velocity = velocity;
    _target = target;
    _time = 0.0f;
    _finishNextFrame = false;
    _finished = velocity == 0.0f && value == target;
}

void Damping::Stop() {
    _target = _value;
    _finished = true;
}

// Can end the rest state but not start it.
void Damping::SetValue(float value) {
    _value = value;
    _finished = _finished && _target == value;
}

void Damping::SetVelocity(float velocity) {
    _velocity = velocity;
    _finished = _finished && velocity == 0.0f;
}

void Damping::SetTarget(float target) {
    _target = target;
    _finished = false;
    // A pending finish belongs to the old target and would stop the motion before it began.
    _finishNextFrame = false;
}

float Damping::Acceleration(float x, float v) const {
    if (Gravity != InvalidGravity) return Gravity;
    return -_tension * (x - _target) - _friction * v;
}

// The derivative at `initial` advanced by `derivative` over dt.
void Damping::Evaluate(const State& initial, float dt, const State& derivative, State& out) const {
    const float x = initial.x + derivative.dx * dt;
    const float v = initial.v + derivative.dv * dt;
    out.x = x;
    out.v = v;
    out.dx = v;
    out.dv = Acceleration(x, v);
}

float Damping::Next(float dt) {
    if (_finished) return _value;
    if (_finishNextFrame) {
        _finishNextFrame = false;
        // Makes Delta() 0 on the closing frame.
        _lastValue = _value;
        _finished = true;
        return _value;
    }
    if (dt <= 0.0f) dt = 1.0f / 60.0f;
    // A long frame advances by 1/30 s at most, so a 0.1 s hitch slows the motion instead of
    // upsetting the integration.
    const float h = std::min(dt, 1.0f / 30.0f);
    _time += h;
    _lastValue = _value;

    _state.x = _value;
    _state.v = _velocity;
    _stateTmp = State{};   // zero derivative: the state itself
    Evaluate(_state, 0.0f, _stateTmp, _StateA);
    Evaluate(_state, h * 0.5f, _StateA, _StateB);
    Evaluate(_state, h * 0.5f, _StateB, _StateC);
    Evaluate(_state, h, _StateC, _StateD);
    _state.x += h * (_StateA.dx + 2.0f * (_StateB.dx + _StateC.dx) + _StateD.dx) / 6.0f;
    _state.v += h * (_StateA.dv + 2.0f * (_StateB.dv + _StateC.dv) + _StateD.dv) / 6.0f;

    _value = _state.x;
    _velocity = _state.v;
    _finishNextFrame = std::fabs(_value - _target) < Tolerance;
    // A swinging spring crosses the target at speed, so being close is not enough to finish.
    if (_overshoot > 0.0f) _finishNextFrame = _finishNextFrame && std::fabs(_velocity) < Tolerance;
    if (_finishNextFrame) _value = _target;
    return _value;
}

}  // namespace kubrin
