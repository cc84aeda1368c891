#pragma once
// ToastView: the app's short notice, a dark pill near the bottom of the
// screen that shows a line of text for two seconds and fades out. The desktop
// host's toast handler feeds it ("Hashtag copied to clipboard.").
//
//   ToastView::Show(scene, "Hashtag copied to clipboard.");   // made on first use, kept across scenes
//
// A new toast replaces the one showing and starts its time again.
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Script.h"

namespace kubrin {

class Scene;
class Text;
template <class T>
class ComponentType;

class ToastView : public Script {
public:
    static constexpr const char* TEMPLATE = "UIRes/Toast/Toast";
    static constexpr float SHOW_SECONDS = 2.0f;
    static constexpr float FADE_SECONDS = 0.3f;

    Ref<Text> m_Label;
    Ref<Node> m_Pill;

    static ToastView* Show(Scene& scene, const std::string& text);
    void ShowText(const std::string& text);
    bool IsShowing() const;
    const std::string& CurrentText() const { return mText; }

    static void Describe(ComponentType<ToastView>& type);

protected:
    void Update() override;

private:
    std::string mText;
    float mShownFor = 0.0f;
};

void RegisterToastView();

}  // namespace kubrin
