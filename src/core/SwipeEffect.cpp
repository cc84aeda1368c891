/*
 * Places the child node under a screen position at a fixed depth, then switches it on if needed;
 * without a camera or child it does nothing.
 */
#include "core/SwipeEffect.h"

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"

namespace kubrin {

void SwipeEffect::OnSwip(const Camera* camera, const Vector3& position) {
    Node* trail = child.Get();
    if (trail == nullptr || camera == nullptr) return;
    Vector3 world = camera->ScreenToWorldPoint(position);
    world.z = -10.0f;
    trail->SetPosition(world);
    if (!trail->ActiveSelf()) trail->SetActive(true);
}

void SwipeEffect::Describe(ComponentType<SwipeEffect>& type) { type.Field("child", &SwipeEffect::child); }

}  // namespace kubrin
