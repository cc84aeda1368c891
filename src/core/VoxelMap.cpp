#include "core/VoxelMap.h"

#include <algorithm>

namespace kubrin {

namespace {
// Spreads the bits over the low bits used as the slot.
inline uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// Neighbouring cubes are looked up one after another, so each 4 x 4 x 4
// block of key space gets 64 consecutive slots (a few cache lines) at a
// scattered place: the block is hashed, the position inside it is not.
inline uint32_t Spread(int32_t key) {
    const uint32_t k = static_cast<uint32_t>(key);
    const uint32_t fine = (k & 3U) | ((k >> 10 & 3U) << 2) | ((k >> 20 & 3U) << 4);
    const uint32_t block = k & ~((3U << 20) | (3U << 10) | 3U);
    return (Mix(block) << 6) | fine;
}
}  // namespace

size_t VoxelMap::SlotOf(int32_t key) const {
    size_t slot = Spread(key) & mMask;
    while (mSlots[slot].entry != kEmpty && mSlots[slot].key != key) slot = (slot + 1) & mMask;
    return slot;
}

int32_t VoxelMap::Find(int32_t key) const {
    if (mSlots.empty()) return kEmpty;
    return mSlots[SlotOf(key)].entry;
}

std::pair<int32_t, bool> VoxelMap::FindOrAdd(int32_t key, int32_t index) {
    // Keep the table at most half full so probe runs stay short.
    if ((mCount + 1) * 2 > mSlots.size()) Rehash(mSlots.empty() ? 64 : mSlots.size() * 2);
    Slot& slot = mSlots[SlotOf(key)];
    if (slot.entry != kEmpty) return {slot.entry, false};
    slot.key = key;
    slot.entry = index;
    ++mCount;
    return {index, true};
}

void VoxelMap::Reserve(size_t count) {
    size_t slots = 64;
    while (slots < count * 2) slots *= 2;
    if (slots > mSlots.size()) Rehash(slots);
}

void VoxelMap::ShrinkToFit() {
    size_t slots = 64;
    while (slots < mCount * 2) slots *= 2;
    if (mSlots.size() > 4 * slots) Rehash(slots);
}

void VoxelMap::Rehash(size_t slotCount) {
    std::vector<Slot> old = std::move(mSlots);
    mSlots.assign(slotCount, Slot{});
    mMask = slotCount - 1;
    for (const Slot& s : old)
        if (s.entry != kEmpty) mSlots[SlotOf(s.key)] = s;
}

void VoxelMap::Clear() {
    std::fill(mSlots.begin(), mSlots.end(), Slot{});
    mCount = 0;
}

}  // namespace kubrin
