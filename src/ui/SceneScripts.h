#pragma once
// Small scene scripts shared by the screens, as templates name them.
//
//   RegisterSceneScripts();      once at start-up: "UIDepth", "TagData", "SpriteGroup",
//                                "TextHolder", "PressImageController", "RectTransformListener",
//                                "SimpleSwitch", "MaskProgressBar", "LinkImageText",
//                                "TextSizeAdapter", "ImageSizeAdapter" (the localisation
//                                scripts: RegisterLocalizationScripts, ui/shell/LocalizationUI.h)
//
//   UIDepth               drawing order of a subtree relative to its layer's order
//   TagData               a data slot for a node
//   SpriteGroup           a sprite per state on the node's image (normal, disabled)
//   TextHolder            a title text a screen sets through SceneUtil::SetTitle
//   PressImageController  the pressed look of a control while the pointer is down
//   RectTransformListener an event when the node's rectangle changes size
//   SimpleSwitch          one of two nodes shown
//   MaskProgressBar       a bar shown by sizing a mask over it, with an optional thumb
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Multicast.h"
#include "engine/scene/Script.h"
#include "engine/ui/EventSystem.h"

namespace kubrin {

template <class T>
class ComponentType;
class Sprite;
class Text;

void RegisterSceneScripts();

class UIDepth : public Script {
public:
    int order = 0;
    bool isUI = false;
    int rootOrder = -1;

    // Every UIDepth of the tree (inactive ones too) takes the root order.
    static void ApplySortingOrderInViewTree(Node* t, int rootOrder);
    void SetOrder(int rootOrder);
    // Renderers of this platform draw by render queue and distance and keep no
    // sorting order, so there is nothing to shift for them yet.
    static void SetRenderOrder(Node* t, int delta) {}

    static void Describe(ComponentType<UIDepth>& type);

protected:
    void Start() override;
};

class TagData : public Script {
public:
    int data = 0;
    std::any obj;   // set by code only

    static void Describe(ComponentType<TagData>& type);
};

class SpriteGroup : public Script {
public:
    static constexpr int StateNormal = 0;
    static constexpr int StateDisabled = 1;

    std::vector<std::shared_ptr<Sprite>> m_Sprites;

    int State() const { return _state; }
    void SetState(int state);
    bool StateEnabled() const { return _state == StateNormal; }
    void SetStateEnabled(bool enabled) { SetState(enabled ? StateNormal : StateDisabled); }

    static void Describe(ComponentType<SpriteGroup>& type);

private:
    int _state = 0;
};

class TextHolder : public Script {
public:
    Ref<Text> text;

    void SetText(const std::string& s);
    void SetTextActive(bool b);

    static void Describe(ComponentType<TextHolder>& type);
};

class PressImageController : public Script, public IPointerDownHandler, public IPointerUpHandler {
public:
    std::shared_ptr<Sprite> m_ImageUp;
    std::shared_ptr<Sprite> m_ImageDown;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

    static void Describe(ComponentType<PressImageController>& type);
};

class RectTransformListener : public Script {
public:
    Multicast<> m_OnRectTransformDimensionsChange;

    static void Describe(ComponentType<RectTransformListener>&) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ListenerId mListener;
};

class SimpleSwitch : public Script {
public:
    Ref<Node> m_Off;
    Ref<Node> m_On;

    void Switch(bool off);

    static void Describe(ComponentType<SimpleSwitch>& type);
};

class MaskProgressBar : public Script {
public:
    Ref<Node> m_Mask;
    Ref<Node> m_Bar;
    Ref<Node> m_Thumb;   // optional
    bool m_Vertical = false;
    int m_MinValue = 0;
    int m_MaxValue = 100;
    int m_Progress = 0;

    // The value shown, rounded half to even; -1 before any was applied.
    int Progress() const;
    void SetProgress(int v) { Apply(float(v)); }
    float FloatProgress() const { return _progress; }
    void SetFloatProgress(float v) { Apply(v); }

    static void Describe(ComponentType<MaskProgressBar>& type);

protected:
    void Start() override { Apply(float(m_Progress)); }

private:
    void Apply(float v);

    float _progress = -1.0f;
    // The thumb's coordinate along the bar at the first value: it moves from
    // there by the fill length, so repeated values do not push it further.
    bool mHasThumbBase = false;
    float mThumbBase = 0.0f;
};

}  // namespace kubrin
