/*
 * Implements the script calls that work through the engine's shared services: frame routines,
 * handlers found by name, and timers that call those handlers later. Routines and timers are
 * handed over with this script as their owner, which is how the stop, cancel and pending queries
 * find them again. A handler has to be registered before Invoke or InvokeRepeating names it,
 * because both check for it when scheduling.
 */
#include "engine/scene/Script.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Timers.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Scene.h"

namespace kubrin {

// [SECTION] Frame routines

RoutineHandle Script::StartRoutine(Routine routine) {
    return GetEngine().GetRoutines().Start(std::move(routine), this);
}

void Script::StopRoutine(const RoutineHandle& handle) {
    GetEngine().GetRoutines().Stop(handle);
}

void Script::StopAllRoutines() {
    GetEngine().GetRoutines().StopAll(this);
}

// [SECTION] Messages by name

void Script::RegisterMessage(std::string name, std::function<void(std::string_view)> handler) {
    // Replacing in place keeps each name in the list at most once, so a lookup can stop at the
    // first match.
    auto it = std::find_if(mMessages.begin(), mMessages.end(), [&](const auto& m) { return m.first == name; });
    if (it != mMessages.end()) {
        it->second = std::move(handler);
    } else {
        mMessages.emplace_back(std::move(name), std::move(handler));
    }
}

void Script::RegisterMessage(std::string name, std::function<void()> handler) {
    // An empty handler must stay empty: wrapped in the lambda below it would look callable,
    // HasMessage would return true and the call would throw std::bad_function_call.
    if (!handler) return RegisterMessage(std::move(name), std::function<void(std::string_view)>());
    RegisterMessage(std::move(name), [handler = std::move(handler)](std::string_view) { handler(); });
}

bool Script::HasMessage(std::string_view name) const {
    return std::any_of(mMessages.begin(), mMessages.end(), [&](const auto& m) { return m.first == name && m.second; });
}

bool Script::ReceiveMessage(std::string_view name, std::string_view text) {
    for (auto& [key, handler] : mMessages) {
        if (key != name || !handler) continue;
        // A registration can reallocate mMessages or overwrite this entry, destroying the function
        // while it runs; the copy outlives both.
        auto call = handler;  // the handler may register others meanwhile
        call(text);
        return true;
    }
    return false;
}

// [SECTION] Delayed calls by name

namespace {

bool AddInvoke(Script& script, std::string_view name, float delaySeconds, float repeatSeconds) {
    if (!script.HasMessage(name)) {
        Log::Error(script.Name(), "cannot invoke " + std::string(name) + ": no such method registered");
        return false;
    }
    // The timer can fire long after the caller's string_view has ended, so it keeps its own copy
    // of the name.
    std::string method(name);
    Script* self = &script;  // the timer is dropped with the script, so this stays valid
    script.GetEngine().GetTimers().AddOwned(script, method, delaySeconds, repeatSeconds,
                                            [self, method] { Lifecycle::Deliver(*self, method, {}); });
    return true;
}

}  // namespace

void Script::Invoke(std::string_view name, float delaySeconds) {
    AddInvoke(*this, name, delaySeconds, 0.0f);
}

void Script::InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds) {
    // Zero is what Invoke passes for a call that does not repeat, so it cannot serve as an
    // interval here.
    if (repeatSeconds <= 0.0f) {
        Log::Error(Name(), "cannot invoke " + std::string(name) + " repeatedly without a positive interval");
        return;
    }
    AddInvoke(*this, name, delaySeconds, repeatSeconds);
}

void Script::CancelInvoke() {
    GetEngine().GetTimers().CancelOwned(*this);
}

void Script::CancelInvoke(std::string_view name) {
    // An empty name cancels nothing; cancelling everything takes the overload without a name.
    if (name.empty()) return;
    GetEngine().GetTimers().CancelOwned(*this, name);
}

bool Script::IsInvoking() const {
    return GetEngine().GetTimers().IsOwnedPending(*this);
}

bool Script::IsInvoking(std::string_view name) const {
    return !name.empty() && GetEngine().GetTimers().IsOwnedPending(*this, name);
}

}  // namespace kubrin
