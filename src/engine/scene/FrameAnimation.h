#pragma once
// FrameAnimation: shows the children of its node one after another at a
// frame rate, as a flip book (the frames of a finished model's animation).
// Exactly one child is active at a time; with m_Loop the sequence repeats,
// without it the last frame stays.
//
//   auto* a = frames->AddComponent<FrameAnimation>();   // children: frame_00, frame_01, ...
//   a->m_FrameRate = 8;                                 // frames per second (scaled time)
#include "engine/scene/Script.h"

namespace kubrin {

template <class T>
class ComponentType;

class FrameAnimation : public Script {
public:
    static void Describe(ComponentType<FrameAnimation>& type);   // "m_FrameRate", "m_Loop"

    float m_FrameRate = 8.0f;
    bool m_Loop = true;

    int FrameCount() const;
    int CurrentFrame() const { return mShown; }   // -1 before the first frame is shown
    void ShowFrame(int index);                    // and restart the clock from it
    void Restart() { ShowFrame(0); }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Show(int index);
    double mTime = 0.0;   // seconds since frame 0
    int mShown = -1;
};

}  // namespace kubrin
