/*
 * Turns elapsed time into a frame index and activates only the child at that index; ShowFrame also
 * sets the clock, so Update carries on from the chosen frame.
 */
#include "engine/scene/FrameAnimation.h"

#include <cmath>

#include "engine/runtime/Clock.h"

namespace kubrin {

int FrameAnimation::FrameCount() const { return GetNode().ChildCount(); }

void FrameAnimation::OnEnable() { ShowFrame(0); }

void FrameAnimation::ShowFrame(int index) {
    const int n = FrameCount();
    if (n == 0) return;
    index = std::clamp(index, 0, n - 1);
    mTime = m_FrameRate > 0 ? index / double(m_FrameRate) : 0.0;
    Show(index);
}

void FrameAnimation::Update() {
    const int n = FrameCount();
    if (n == 0 || !(m_FrameRate > 0)) return;
    mTime += Time().DeltaTime();
    // The small addition absorbs rounding: 2.9999999 counts as frame 3.
    long long frame = static_cast<long long>(std::floor(mTime * m_FrameRate + 1e-6));
    if (m_Loop) {
        const double period = n / double(m_FrameRate);
        // The frame was computed before this wrap, so it needs its own modulo: with 4 frames at 8
        // per second, 0.625 s gives 5, then 1.
        if (mTime >= period) mTime = std::fmod(mTime, period);   // keeps the clock small
        frame %= n;
    } else if (frame >= n) {
        frame = n - 1;
    }
    Show(int(frame));
}

void FrameAnimation::Show(int index) {
    Node& node = GetNode();
    // Active flags are set without reordering, so a walk over the children is safe.
    for (int i = 0; i < node.ChildCount(); ++i)
        if (Node* child = node.GetChild(i); child->ActiveSelf() != (i == index)) child->SetActive(i == index);
    mShown = index;
}

}  // namespace kubrin
