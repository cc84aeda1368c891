#pragma once
// VoxelMap: voxel key to voxel, remembering the order in which keys were
// first added (the game numbers its voxels in that order).
//
//   Voxel* v = map.Find(key);          nullptr when absent
//   Voxel& v = map.FindOrAdd(key);     creates Voxel(key) at the end of the order
//   for (const VoxelRef& v : map)      insertion order
//
// An open-addressing table of int32 keys to positions in the order list: one
// probe sequence per lookup and no allocation per entry, since a reset looks
// up every triangle of the model and picking looks up every ray hit.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Voxel.h"

namespace kubrin {

// Voxels are shared by the map, the game's voxel list and its per-palette
// lists, and outlive them when handed to the replay.
using VoxelRef = std::shared_ptr<Voxel>;

class VoxelMap {
public:
    VoxelMap() = default;

    Voxel* Find(int32_t key) const;
    Voxel& FindOrAdd(int32_t key);
    bool Contains(int32_t key) const { return Find(key) != nullptr; }
    size_t Count() const { return mOrder.size(); }
    bool Empty() const { return mOrder.empty(); }
    void Reserve(size_t count);
    void Clear();

    std::vector<VoxelRef>::const_iterator begin() const { return mOrder.begin(); }
    std::vector<VoxelRef>::const_iterator end() const { return mOrder.end(); }

private:
    static constexpr int32_t kEmpty = -1;   // slot value: no entry
    size_t SlotOf(int32_t key) const;        // the slot holding key, or the empty slot it would take
    void Rehash(size_t slotCount);

    struct Slot {
        int32_t key = 0;
        int32_t entry = kEmpty;   // position in mOrder
    };
    std::vector<Slot> mSlots;
    std::vector<VoxelRef> mOrder;
    size_t mMask = 0;
};

}  // namespace kubrin
