#include "core/VoxelMap.h"

namespace kubrin {

namespace {
// Spreads the packed coordinate fields over the low bits used as the slot.
inline uint32_t Mix(int32_t key) {
    uint32_t h = static_cast<uint32_t>(key);
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
}  // namespace

size_t VoxelMap::SlotOf(int32_t key) const {
    size_t slot = Mix(key) & mMask;
    while (mEntries[slot] != kEmpty && mKeys[slot] != key) slot = (slot + 1) & mMask;
    return slot;
}

Voxel* VoxelMap::Find(int32_t key) const {
    if (mEntries.empty()) return nullptr;
    const size_t slot = SlotOf(key);
    return mEntries[slot] == kEmpty ? nullptr : mOrder[mEntries[slot]].get();
}

Voxel& VoxelMap::FindOrAdd(int32_t key) {
    // Keep the table at most half full so probe runs stay short.
    if ((mOrder.size() + 1) * 2 > mEntries.size()) Rehash(mEntries.empty() ? 64 : mEntries.size() * 2);
    const size_t slot = SlotOf(key);
    if (mEntries[slot] != kEmpty) return *mOrder[mEntries[slot]];
    mKeys[slot] = key;
    mEntries[slot] = static_cast<int32_t>(mOrder.size());
    mOrder.push_back(std::make_shared<Voxel>(key));
    return *mOrder.back();
}

void VoxelMap::Reserve(size_t count) {
    size_t slots = 64;
    while (slots < count * 2) slots *= 2;
    if (slots > mEntries.size()) Rehash(slots);
    mOrder.reserve(count);
}

void VoxelMap::Rehash(size_t slotCount) {
    mKeys.assign(slotCount, 0);
    mEntries.assign(slotCount, kEmpty);
    mMask = slotCount - 1;
    for (size_t i = 0; i < mOrder.size(); ++i) {
        const size_t slot = SlotOf(mOrder[i]->OriginHash);
        mKeys[slot] = mOrder[i]->OriginHash;
        mEntries[slot] = static_cast<int32_t>(i);
    }
}

void VoxelMap::Clear() {
    mKeys.clear();
    mEntries.clear();
    mOrder.clear();
    mMask = 0;
}

}  // namespace kubrin
