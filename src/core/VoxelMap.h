#pragma once
// VoxelMap: voxel key to the voxel's position in the game's voxel array.
//
//   int32_t i = map.Find(key);              -1 when absent
//   auto [i, added] = map.FindOrAdd(key, next);   `next` stored when the key is new
//
// An open-addressing table of int32 keys: one probe sequence per lookup and
// no allocation per entry, since a reset looks up every triangle of the model.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kubrin {

class VoxelMap {
public:
    VoxelMap() = default;

    int32_t Find(int32_t key) const;
    // The index stored for `key`, and whether it was stored just now.
    std::pair<int32_t, bool> FindOrAdd(int32_t key, int32_t index);
    size_t Count() const { return mCount; }
    bool Empty() const { return mCount == 0; }
    void Reserve(size_t count);
    void ShrinkToFit();   // a table more than four times the entries it needs goes down
    void Clear();   // keeps the table's storage for the next model

private:
    static constexpr int32_t kEmpty = -1;   // slot value: no entry
    size_t SlotOf(int32_t key) const;        // the slot holding key, or the empty slot it would take
    void Rehash(size_t slotCount);

    struct Slot {
        int32_t key = 0;
        int32_t entry = kEmpty;   // index in the voxel array
    };
    std::vector<Slot> mSlots;
    size_t mCount = 0;
    size_t mMask = 0;
};

}  // namespace kubrin
