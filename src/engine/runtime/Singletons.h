#pragma once
// Lazily created singletons that tests can reset between cases.
//
//   static std::unique_ptr<GameData> sInstance;
//   static GameData& Instance() { return Singletons::GetOrCreate(sInstance); }
//
//   // A scene script that stores itself when created:
//   void Awake() override { sInstance = this; Singletons::Track(sInstance); }
//
// Singletons::ResetAll() empties every registered slot, newest first. The
// engine calls it when it shuts down, after the scene is gone, so a fresh
// engine never sees a previous one's singletons.
#include <functional>
#include <memory>
#include <utility>

namespace kubrin {

class Singletons {
public:
    // Remembers how to reset the slot at `key`; the same key again replaces it.
    static void Register(const void* key, std::function<void()> reset);
    static void Unregister(const void* key);
    // Runs every reset, newest first, and forgets them. Singletons created
    // meanwhile stay registered for the next call.
    static void ResetAll();
    static std::size_t Count();

    template <class T, class... Args>
    static T& GetOrCreate(std::unique_ptr<T>& slot, Args&&... args) {
        if (!slot) {
            slot = std::make_unique<T>(std::forward<Args>(args)...);
            Register(&slot, [&slot] { slot.reset(); });
        }
        return *slot;
    }

    // A raw slot owned elsewhere (a scene script): reset to null.
    template <class T>
    static void Track(T*& slot) {
        Register(&slot, [&slot] { slot = nullptr; });
    }
};

}  // namespace kubrin
