/*
 * Keeps the look and the on/off state of controls in step with pointer events, enabling and
 * groups. Handlers change the flags first, then ApplyState picks one tint from them. A Toggle
 * sends each change through Set, which has its ToggleGroup switch the other members off by calling
 * their Set in turn; an unchanged value returns at once, which ends the exchange. Toggles join the
 * group's list when enabled and leave it when disabled.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

namespace kubrin {

// [SECTION] Selectable

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable) {
    if (mInteractable == interactable) return;
    mInteractable = interactable;
    // Otherwise a control locked during a press would show as pressed once unlocked.
    if (!mInteractable) mPressed = false;
    ApplyState();
}

bool Selectable::IsInteractable() const { return mInteractable && CanvasGroup::EffectOn(GetNode()).interactable; }

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    mPressed = true;
    ApplyState();
}

// Does not ask IsInteractable, so a control locked during the press is still released.
void Selectable::OnPointerUp(PointerEventData&) {
    mPressed = false;
    ApplyState();
}

void Selectable::OnDisable() {
    mPressed = false;
    ApplyState();
}

void Selectable::ApplyState() {
    Graphic* g = targetGraphic.Get();
    if (!g || transition != SelectableTransition::ColorTint) return;
    Color c = colors.normalColor;
    // Disabled wins over pressed, for instance when a canvas group locks the control under a
    // finger.
    if (!IsInteractable())
        c = colors.disabledColor;
    else if (mPressed)
        c = colors.pressedColor;
    g->SetTint(c * colors.colorMultiplier);
}

// [SECTION] Button

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// [SECTION] Toggle

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = mGroup.Get()) g->RegisterToggle(*this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = mGroup.Get()) g->UnregisterToggle(*this);
    Selectable::OnDisable();
}

void Toggle::SetGroup(Ref<ToggleGroup> groupRef) {
    if (ToggleGroup* old = mGroup.Get()) old->UnregisterToggle(*this);
    mGroup = groupRef;
    ToggleGroup* group = mGroup.Get();
    if (group && IsActiveAndEnabled()) group->RegisterToggle(*this);
    // Joining while on switches the other members off.
    if (group && mIsOn && IsActiveAndEnabled()) group->NotifyToggleOn(*this);
}

void Toggle::Set(bool on, bool notify) {
    if (mIsOn == on) return;
    // Stored before the group is told: when B lights up, A's Set(false) finds B on through
    // AnyTogglesOn and stays off.
    mIsOn = on;
    ToggleGroup* group = mGroup.Get();
    if (group && group->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // Switching off the only lit member without allowSwitchOff finds nobody on, so mIsOn goes
        // back to true and the listeners below receive true.
        if (mIsOn || (!group->AnyTogglesOn() && !group->allowSwitchOff)) {
            mIsOn = true;
            group->NotifyToggleOn(*this, notify);
        }
    }
    ShowGraphic();
    if (notify) onValueChanged.Invoke(mIsOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetCanvasAlpha(mIsOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!mIsOn);
}

// [SECTION] ToggleGroup

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    // OnEnable and SetGroup may both register the same toggle; it is listed once.
    for (const Ref<Toggle>& t : mToggles)
        if (t.Get() == &toggle) return;
    mToggles.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Dead references are swept out along the way.
    std::erase_if(mToggles, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    // Copied: callbacks may change the membership.
    const std::vector<Ref<Toggle>> members = mToggles;
    for (const Ref<Toggle>& t : members) {
        Toggle* other = t.Get();
        if (!other || other == &toggle) continue;
        if (sendCallback)
            other->SetIsOn(false);
        else
            other->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(mToggles.begin(), mToggles.end(), [](const Ref<Toggle>& t) { return t && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : mToggles)
        if (t && t->IsOn()) out.push_back(t.Get());
    return out;
}

void ToggleGroup::EnsureValidState() {
    std::erase_if(mToggles, [](const Ref<Toggle>& t) { return !t; });
    if (!allowSwitchOff && !AnyTogglesOn() && !mToggles.empty()) {
        mToggles.front()->SetIsOn(true);
        // SetIsOn tells the group only if the toggle points to it and both are active; this call
        // covers the other cases.
        NotifyToggleOn(*mToggles.front());
    }
    const std::vector<Toggle*> on = ActiveToggles();
    // With several on, the earliest registered one stays lit.
    if (on.size() > 1) NotifyToggleOn(*on.front());
}

}  // namespace kubrin
