#pragma once
// The app-wide scripts (the task scheduler, the request dispatcher) live on
// nodes of their own that survive scene changes, made on first use.
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace kubrin {

// A new kept root node `name` with a T on it; null without an engine.
template <class T>
T* AddOnKeptNode(const char* name) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    Node* node = engine->GetScene().CreateNode(name);
    engine->GetScene().DontDestroyOnLoad(*node);
    return node->AddComponent<T>();
}

}  // namespace kubrin
