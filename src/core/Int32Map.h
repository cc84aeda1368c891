#pragma once
// Int32Map: int32 keys to small values (pointers, indices), open addressing
// with linear probing. Entries are only ever added, never removed, which is
// all the replay's cube and vertex tables need; no allocation per entry.
//
//   V* v = map.Find(key);          nullptr when absent
//   map.Insert(key, value);        the key must be absent
//
// StablePool<T>: elements that keep their address while the pool grows, in
// chunks, so records can point at each other.
#include <cstdint>
#include <memory>
#include <vector>

namespace kubrin {

template <class V>
class Int32Map {
public:
    V* Find(int32_t key) {
        if (mSlots.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & mMask) {
            Slot& s = mSlots[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    V& Insert(int32_t key, V value) {
        if ((mCount + 1) * 4 > mSlots.size() * 3) Rehash(mSlots.empty() ? 64 : mSlots.size() * 2);
        size_t i = Home(key);
        while (mSlots[i].used) i = (i + 1) & mMask;
        mSlots[i] = Slot{key, true, value};
        ++mCount;
        return mSlots[i].value;
    }
    size_t Count() const { return mCount; }
    void Reserve(size_t count) {
        size_t slots = 64;
        while (slots * 3 < count * 4) slots *= 2;
        if (slots > mSlots.size()) Rehash(slots);
    }
    void Clear() {
        mSlots.clear();
        mSlots.shrink_to_fit();
        mCount = 0;
        mMask = 0;
        mShift = 32;
    }

private:
    struct Slot {
        int32_t key = 0;
        bool used = false;
        V value{};
    };
    // Fibonacci hashing: keys that differ only in their low bits (neighbouring
    // cubes) still spread over the whole table.
    size_t Home(int32_t key) const { return (static_cast<uint32_t>(key) * 0x9E3779B1u) >> mShift; }
    void Rehash(size_t slotCount) {
        std::vector<Slot> old = std::move(mSlots);
        mSlots.assign(slotCount, Slot{});
        mMask = slotCount - 1;
        mShift = 32;
        for (size_t n = slotCount; n > 1; n >>= 1) --mShift;
        mCount = 0;
        for (const Slot& s : old)
            if (s.used) Insert(s.key, s.value);
    }

    std::vector<Slot> mSlots;
    size_t mCount = 0;
    size_t mMask = 0;
    unsigned mShift = 32;
};

template <class T>
class StablePool {
public:
    static constexpr size_t kChunk = 1024;

    T& Add() {
        if (mUsedInLast == kChunk || mChunks.empty()) {
            mChunks.push_back(std::make_unique<T[]>(kChunk));
            mUsedInLast = 0;
        }
        return mChunks.back()[mUsedInLast++];
    }
    size_t Count() const { return mChunks.empty() ? 0 : (mChunks.size() - 1) * kChunk + mUsedInLast; }
    void Clear() {
        mChunks.clear();
        mChunks.shrink_to_fit();
        mUsedInLast = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> mChunks;
    size_t mUsedInLast = 0;
};

}  // namespace kubrin
