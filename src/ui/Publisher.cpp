/*
 * Keeps one callback list per event key in a process-wide instance. The first Register creates the
 * list and the Unregister that empties it erases the key, so HasKey and CallbackCount reflect
 * current registrations.
 */
#include "ui/Publisher.h"

#include "engine/runtime/Singletons.h"

namespace kubrin::Notification {

namespace {
std::unique_ptr<Publisher> sInstance;
}

Publisher& Publisher::Instance() { return Singletons::GetOrCreate(sInstance); }

ListenerId Publisher::Register(std::string_view eventKey, OnReceive callback) {
    // An empty function would fail when invoked; it gets a default id and creates no key.
    if (!callback) return {};
    // The map's transparent comparator lets the view be looked up without building a string.
    auto it = mNotificationListeners.find(eventKey);
    if (it == mNotificationListeners.end())
        it = mNotificationListeners.emplace(std::string(eventKey), std::make_shared<Callbacks>()).first;
    return it->second->Add(std::move(callback));
}

void Publisher::Unregister(std::string_view eventKey, ListenerId callback) {
    auto it = mNotificationListeners.find(eventKey);
    if (it == mNotificationListeners.end()) return;
    it->second->Remove(callback);
    if (it->second->Empty()) mNotificationListeners.erase(it);
}

void Publisher::Publish(std::string_view eventKey, const std::any& eventData) {
    auto it = mNotificationListeners.find(eventKey);
    if (it == mNotificationListeners.end()) return;
    // This copy holds the list during Invoke, even if a callback unregisters the last entry and
    // the map erases it.
    std::shared_ptr<Callbacks> callbacks = it->second;
    const std::string key(eventKey);
    callbacks->Invoke(key, eventData);
}

bool Publisher::HasKey(std::string_view eventKey) const {
    return mNotificationListeners.find(eventKey) != mNotificationListeners.end();
}

int Publisher::CallbackCount(std::string_view eventKey) const {
    auto it = mNotificationListeners.find(eventKey);
    return it == mNotificationListeners.end() ? 0 : int(it->second->Count());
}

}  // namespace kubrin::Notification
