/*
 * Keeps reset callbacks in a list keyed by address: registering appends at the back, and a full
 * reset runs the list from the back.
 */
#include "engine/runtime/Singletons.h"

#include <algorithm>
#include <vector>

namespace kubrin {

namespace {

struct Slot {
    const void* key;
    std::function<void()> reset;
};

// The one process-wide list: it only ever holds resets, never state.
std::vector<Slot>& Registry() {
    static std::vector<Slot> slots;
    return slots;
}

}  // namespace

void Singletons::Register(const void* key, std::function<void()> reset) {
    auto& slots = Registry();
    auto it = std::find_if(slots.begin(), slots.end(), [key](const Slot& s) { return s.key == key; });
    // Erased and appended rather than overwritten, so a key registered again counts as the newest.
    if (it != slots.end()) slots.erase(it);
    slots.push_back({key, std::move(reset)});
}

void Singletons::Unregister(const void* key) {
    std::erase_if(Registry(), [key](const Slot& s) { return s.key == key; });
}

void Singletons::ResetAll() {
    // Taken out first, since a reset may register again and would otherwise change the list being
    // walked.
    std::vector<Slot> slots = std::move(Registry());
    Registry().clear();
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
        if (it->reset) it->reset();
    }
}

std::size_t Singletons::Count() {
    return Registry().size();
}

}  // namespace kubrin
