/*
 * Gives objects their instance ids and runs the link through which handles see them die: made for
 * the first handle, emptied in the destructor at the latest.
 */
#include "engine/scene/Object.h"

#include <atomic>

#include "engine/scene/Lifecycle.h"

namespace kubrin {

namespace {
std::atomic<std::int64_t> sNextInstanceId{1};
}

Object::Object(ObjectKind kind) : mInstanceId(sNextInstanceId++), mKind(kind) {}

Object::~Object() {
    Unlink();
}

detail::ObjectLink* Object::Link() {
    if (!mLink) mLink = new detail::ObjectLink{this, 0};
    return mLink;
}

void Object::Unlink() {
    if (!mLink) return;
    mLink->object = nullptr;
    // Otherwise the last Ref to let go frees it.
    if (mLink->refs == 0) delete mLink;
    mLink = nullptr;
}

void Destroy(Object* object) {
    if (object) Lifecycle::ScheduleDestroy(*object);
}

void DestroyImmediate(Object* object) {
    if (object) Lifecycle::DestroyNow(*object);
}

}  // namespace kubrin
