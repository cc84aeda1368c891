#pragma once
// ScreenshotSwitch: the white flash shown before the finished-model
// animation. The cover fades in; when it is full, the stored action runs
// (once) so the scene can change behind it; then it fades out and the switch
// removes itself.
//
//   ScreenshotSwitch* s = ScreenshotSwitch::Show(parent);
//   s->onAlphaFill = [] { ... };
//
// Its look and times are the template's (PATH); every Graphic under the node
// fades together. Showing the node again plays it again.
#include <functional>

#include "engine/scene/Script.h"

namespace kubrin {

class Node;
template <class T> class ComponentType;

class ScreenshotSwitch : public Script {
public:
    static constexpr const char* PATH = "VoxelGame/effect/screenshot_switch/screenshot_switch";

    float m_FillSeconds = 0.15f;   // to a full white cover (unscaled)
    float m_FadeSeconds = 0.35f;   // and back to clear
    bool m_DestroyAtEnd = true;    // false: the node only hides, to be shown again (the share flash)
    std::function<void()> onAlphaFill;
    std::function<void()> onAnimationEnd;   // after the node hid

    static void Describe(ComponentType<ScreenshotSwitch>& type);
    // Null (with a warning) when the template cannot be loaded.
    static ScreenshotSwitch* Show(Node* parent);

    void OnAlphaFill();
    void OnAnimationEnd();

protected:
    void OnEnable() override;
    void Update() override;

private:
    void SetAlpha(float alpha);

    float mElapsed = 0.0f;
    bool mFilled = false;
};

}  // namespace kubrin
