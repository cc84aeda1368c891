/*
 * Gives animation clips handlers they can call by name. AnimatorEventHolder passes each event on
 * to another node under a message name set in its fields, and HideOnAnimatorEnd deactivates its
 * own node.
 */
#include "ui/AnimatorEvents.h"

#include "engine/scene/ComponentRegistry.h"

namespace kubrin {

AnimatorEventHolder::AnimatorEventHolder() {
    RegisterMessage("OnAnimatorStart", [this] { OnAnimatorStart(); });
    RegisterMessage("OnAnimatorEnd", [this] { OnAnimatorEnd(); });
    RegisterMessage("OnAnimatorEvent", [this] { OnAnimatorEvent(); });
}

void AnimatorEventHolder::Send(const std::string& message) {
    // An event whose field was left empty is not forwarded.
    if (message.empty()) return;
    // The target is looked up at each send, and without one the event is dropped.
    if (Node* target = m_Callback.Get()) target->SendMessage(message, GetNode().Name());
}

void AnimatorEventHolder::Describe(ComponentType<AnimatorEventHolder>& type) {
    type.Field("m_Callback", &AnimatorEventHolder::m_Callback)
        .Field("m_OnAnimatorStart", &AnimatorEventHolder::m_OnAnimatorStart)
        .Field("m_OnAnimatorEnd", &AnimatorEventHolder::m_OnAnimatorEnd)
        .Field("m_OnAnimatorEvent", &AnimatorEventHolder::m_OnAnimatorEvent);
}

HideOnAnimatorEnd::HideOnAnimatorEnd() { RegisterMessage("HideSelf", [this] { HideSelf(); }); }

void HideOnAnimatorEnd::Describe(ComponentType<HideOnAnimatorEnd>&) {}

}  // namespace kubrin
