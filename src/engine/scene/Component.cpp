/*
 * Forwards a component's name, tag, scene, engine and clock lookups to the node it sits on, so
 * these need an attached component. Enabling also works without a node.
 */
#include "engine/scene/Component.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace kubrin {

Component::Component() : Object(ObjectKind::Component) {}

Component::~Component() = default;

const std::string& Component::Name() const {
    return mNode->Name();
}

const std::string& Component::Tag() const {
    return mNode->Tag();
}

bool Component::CompareTag(std::string_view tag) const {
    return mNode->CompareTag(tag);
}

Scene& Component::GetScene() const {
    return mNode->GetScene();
}

Engine& Component::GetEngine() const {
    return mNode->GetScene().GetEngine();
}

const Clock& Component::Time() const {
    return GetEngine().GetClock();
}

void Behaviour::SetEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    // Without a node only the flag is stored; with one, the lifecycle is told after the flag has
    // changed.
    if (mNode) Lifecycle::EnabledChanged(*this);
}

}  // namespace kubrin
