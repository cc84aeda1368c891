#pragma once
// AutoHide: hides its node a while after it was shown (the palette-change
// banner of the colouring scene). Each activation starts the time again.
#include "engine/scene/Script.h"

namespace kubrin {

template <class T> class ComponentType;

class AutoHide : public Script {
public:
    float m_Seconds = 1.2f;   // shown this long (scaled time)

    static void Describe(ComponentType<AutoHide>& type);

protected:
    void OnEnable() override { mShownFor = 0.0f; }
    void Update() override;

private:
    float mShownFor = 0.0f;   // seconds
};

}  // namespace kubrin
