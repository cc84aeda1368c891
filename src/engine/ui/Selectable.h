#pragma once
// Controls: Selectable (press tint), Button (click), Toggle and ToggleGroup.
//
//   button->onClick.Add([] { ... });                      // a click that began and ended on it
//   toggle->onValueChanged.Add([](bool on) { ... });
//   toggle->SetIsOn(true);  toggle->SetIsOnWithoutNotify(false);
//   toggle->SetGroup(group);                              // at most one on (exactly one unless allowSwitchOff)
//
// A control is interactable when its own flag is set and no canvas group
// above it says otherwise. The target graphic is tinted with the colour of the
// current state (normal, pressed, disabled).
#include <vector>

#include "engine/runtime/Multicast.h"
#include "engine/scene/Component.h"
#include "engine/scene/Script.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace kubrin {

template <class T>
class ComponentType;

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

enum class SelectableTransition { None, ColorTint };

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;   // default: the graphic on the same node

    bool Interactable() const { return mInteractable; }
    void SetInteractable(bool interactable);
    // Own flag and every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return mPressed; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void Awake() override;
    void OnEnable() override { ApplyState(); }
    void OnDisable() override;
    void ApplyState();

private:
    bool mInteractable = true;
    bool mPressed = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Multicast<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    static void Describe(ComponentType<Button>& type);
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;   // shown while on (the tick)
    Multicast<bool> onValueChanged;

    bool IsOn() const { return mIsOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* Group() const { return mGroup.Get(); }
    void SetGroup(Ref<ToggleGroup> group);

    void OnPointerClick(PointerEventData& e) override;
    static void Describe(ComponentType<Toggle>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool mIsOn = true;
    Ref<ToggleGroup> mGroup;
};

class ToggleGroup : public Script {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Switches every other member off (with or without their callbacks).
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // Without allowSwitchOff and with nobody on, the first member is switched on.
    void EnsureValidState();
    const std::vector<Ref<Toggle>>& Toggles() const { return mToggles; }

    static void Describe(ComponentType<ToggleGroup>& type);

protected:
    void Start() override { EnsureValidState(); }

private:
    std::vector<Ref<Toggle>> mToggles;
};

}  // namespace kubrin
