#pragma once
// Script: a behaviour with per-frame hooks, frame routines, delayed calls by
// name and message handlers by name. Game code derives from it.
//
//   class Splash : public Script {
//   public:
//       Splash() { RegisterMessage("HideSplashImage", [this] { HideSplashImage(); }); }
//   protected:
//       void Start() override { Invoke("HideSplashImage", 6.0f); }
//   };
//
// Hooks, in the order they can first run (the frame order is in Engine::Step):
//   Awake        once, when the node is first active in the hierarchy
//   OnEnable     each time it becomes active and enabled
//   Start        once, in the first frame it is enabled, before its first Update
//                (added during a frame's Update: the next frame)
//   Update       every frame while active and enabled
//   LateUpdate   every frame, after the routines of the frame resumed
//   OnDisable    each time it stops being active and enabled
//   OnDestroy    once, when destroyed (after OnDisable), if Awake ran
//
// Delayed calls keep running while the script is disabled or its node
// inactive, and are dropped when it is destroyed. Routines stop when the node
// becomes inactive or the script is destroyed (see Routine.h).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace kubrin {

class Script : public Behaviour {
public:
    // [SECTION] Frame routines
    RoutineHandle StartRoutine(Routine routine);   // runs at once up to its first wait
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // [SECTION] Messages by name
    // Handlers are registered once (usually in the constructor); the same
    // name again replaces the handler.
    void RegisterMessage(std::string name, std::function<void(std::string_view)> handler);
    void RegisterMessage(std::string name, std::function<void()> handler);
    bool HasMessage(std::string_view name) const;
    // Calls the handler registered under `name`; false when there is none.
    bool ReceiveMessage(std::string_view name, std::string_view text = {});

    // [SECTION] Delayed calls by name (handlers registered with RegisterMessage;
    // like routines, these need the script attached to a node)
    void Invoke(std::string_view name, float delaySeconds);                   // scaled time
    void InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds);
    void CancelInvoke();                                                       // every pending call
    void CancelInvoke(std::string_view name);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;

    bool HasStarted() const { return mStarted; }

protected:
    Script() = default;

    // [SECTION] Per-frame hooks (called only by Lifecycle)
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}

private:
    friend class Lifecycle;

    Script* AsScript() override { return this; }

    // Lifecycle state (see Lifecycle.cpp)
    bool mStarted = false;       // Start has run
    bool mStartQueued = false;   // in the scene's start queue
    bool mInUpdateList = false;  // in the scene's update list
    // Messages: few per script, so a list searched in order
    std::vector<std::pair<std::string, std::function<void(std::string_view)>>> mMessages;
};

}  // namespace kubrin
