#pragma once
// Publisher: the process-wide bus of named events. A part registers a
// callback under an event key; another publishes the key with an optional
// payload, and every callback of the key runs in registration order.
//
//   ListenerId id = Publisher::Instance().Register(EventKeyDef::LOCALIZATION,
//       [this](const std::string& key, const std::any& data) { RefreshTexts(); });
//   Publisher::Instance().Publish(EventKeyDef::LOCALIZATION);   // data: empty (null)
//   Publisher::Instance().Unregister(EventKeyDef::LOCALIZATION, id);   // when destroyed
//
// Registering the same function twice gives two entries (two ids), each
// called and removed on its own. A callback that throws stops that Publish;
// the failure reaches the publisher. Main thread only.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/Multicast.h"

namespace kubrin::Notification {

struct EventKeyDef {
    static constexpr const char* LOCALIZATION = "notification_event_key_localization";
};

class Publisher {
public:
    using OnReceive = std::function<void(const std::string& eventKey, const std::any& eventData)>;

    static Publisher& Instance();   // created on first use; tests reset it with the other singletons

    ListenerId Register(std::string_view eventKey, OnReceive callback);
    // Removes that registration; the key goes away with its last callback.
    // An unknown key or id does nothing.
    void Unregister(std::string_view eventKey, ListenerId callback);
    void Publish(std::string_view eventKey, const std::any& eventData = {});

    bool HasKey(std::string_view eventKey) const;
    int CallbackCount(std::string_view eventKey) const;

private:
    using Callbacks = Multicast<const std::string&, const std::any&>;
    // Shared so that a key emptied by its own callback outlives that Publish.
    std::map<std::string, std::shared_ptr<Callbacks>, std::less<>> mNotificationListeners;
};

}  // namespace kubrin::Notification
