#pragma once
// One sample of a damped spring's integration: position, velocity and their
// derivatives. Damping keeps a few of these as preallocated scratch records.

namespace kubrin {

struct State {
    float x = 0.0f;    // position
    float v = 0.0f;    // velocity
    float dx = 0.0f;   // d position / dt
    float dv = 0.0f;   // d velocity / dt
};

}  // namespace kubrin
