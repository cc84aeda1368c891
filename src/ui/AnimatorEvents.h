#pragma once
// Receivers for the events of the engine's clip animations, set up in
// templates: the clip calls OnAnimatorStart / OnAnimatorEnd / OnAnimatorEvent
// (or HideSelf) by name on the node.
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Script.h"

namespace kubrin {

template <class T> class ComponentType;

// Forwards the clip's events as named messages to m_Callback; the message's
// text is this node's name, since messages carry text.
class AnimatorEventHolder : public Script {
public:
    Ref<Node> m_Callback;
    std::string m_OnAnimatorStart;
    std::string m_OnAnimatorEnd;
    std::string m_OnAnimatorEvent;

    AnimatorEventHolder();
    void OnAnimatorStart() { Send(m_OnAnimatorStart); }
    void OnAnimatorEnd() { Send(m_OnAnimatorEnd); }
    void OnAnimatorEvent() { Send(m_OnAnimatorEvent); }

    static void Describe(ComponentType<AnimatorEventHolder>& type);

private:
    void Send(const std::string& message);
};

class HideOnAnimatorEnd : public Script {
public:
    HideOnAnimatorEnd();
    void HideSelf() { GetNode().SetActive(false); }

    static void Describe(ComponentType<HideOnAnimatorEnd>& type);
};

}  // namespace kubrin
