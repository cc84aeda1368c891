#pragma once
// The small per-voxel lists of the decomposition.
//
// TriangleIndexList: a voxel's triangles, as the position of each one's first
// index in the mesh's index array. The packer writes a voxel's triangles one
// after another, so while the entries run first, first + 3, first + 6, ...
// only the first and the count are kept; any other entry moves the list to
// the heap. A model of 60,000 voxels then costs no allocation per voxel.
//
// VertexRangeList: the vertices a voxel's triangles use, as runs of
// consecutive vertex numbers. A packed voxel has one run (its faces' four
// vertices each, one after another); other meshes get as many as they need,
// so a fill writes exactly the voxel's vertices and nothing between them.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>

namespace kubrin {

class TriangleIndexList {
public:
    TriangleIndexList() = default;
    TriangleIndexList(const TriangleIndexList& other) { *this = other; }
    TriangleIndexList(TriangleIndexList&&) noexcept = default;
    TriangleIndexList& operator=(TriangleIndexList&&) noexcept = default;
    TriangleIndexList& operator=(const TriangleIndexList& other) {
        if (this == &other) return *this;
        mFirst = other.mFirst;
        mSize = other.mSize;
        mHeap.reset();
        if (other.mHeap) {
            mHeap = std::make_unique<int32_t[]>(Capacity(mSize));
            std::memcpy(mHeap.get(), other.mHeap.get(), mSize * sizeof(int32_t));
        }
        return *this;
    }

    void push_back(int32_t value) {
        if (!mHeap) {
            if (mSize == 0) mFirst = value;
            if (value == mFirst + 3 * static_cast<int32_t>(mSize)) {
                ++mSize;
                return;
            }
            Spill();
        }
        if (mSize == Capacity(mSize)) Grow();
        mHeap[mSize++] = value;
    }

    uint32_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    int32_t operator[](uint32_t i) const { return mHeap ? mHeap[i] : mFirst + 3 * static_cast<int32_t>(i); }
    int32_t front() const { return (*this)[0]; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = int32_t;
        const_iterator() = default;
        const_iterator(const TriangleIndexList* list, uint32_t i) : mList(list), mI(i) {}
        int32_t operator*() const { return (*mList)[mI]; }
        const_iterator& operator++() {
            ++mI;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++mI;
            return before;
        }
        bool operator==(const const_iterator& other) const { return mI == other.mI; }

    private:
        const TriangleIndexList* mList = nullptr;
        uint32_t mI = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, mSize}; }

private:
    // The heap block is sized to the next power of two (at least 8), so the
    // capacity needs no field of its own.
    static uint32_t Capacity(uint32_t size) { return std::max<uint32_t>(8, std::bit_ceil(size)); }
    void Spill() {
        auto heap = std::make_unique<int32_t[]>(Capacity(mSize + 1));
        for (uint32_t i = 0; i < mSize; ++i) heap[i] = mFirst + 3 * static_cast<int32_t>(i);
        mHeap = std::move(heap);
    }
    void Grow() {
        auto grown = std::make_unique<int32_t[]>(Capacity(mSize + 1));
        std::memcpy(grown.get(), mHeap.get(), mSize * sizeof(int32_t));
        mHeap = std::move(grown);
    }

    int32_t mFirst = 0;
    uint32_t mSize = 0;
    std::unique_ptr<int32_t[]> mHeap;   // null while the entries run by 3 from mFirst
};

struct VertexRange {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const VertexRange&) const = default;
};

class VertexRangeList {
public:
    VertexRangeList() = default;
    VertexRangeList(const VertexRangeList& other) { *this = other; }
    VertexRangeList(VertexRangeList&& other) noexcept : mCount(other.mCount) {
        std::memcpy(&mStore, &other.mStore, sizeof mStore);
        other.mCount = 0;
    }
    VertexRangeList& operator=(VertexRangeList&& other) noexcept {
        if (this == &other) return *this;
        Release();
        mCount = other.mCount;
        std::memcpy(&mStore, &other.mStore, sizeof mStore);
        other.mCount = 0;
        return *this;
    }
    VertexRangeList& operator=(const VertexRangeList& other) {
        if (this == &other) return *this;
        Assign(other.Ranges());
        return *this;
    }
    ~VertexRangeList() { Release(); }

    // Adds one vertex to a list of one run when it lies in the run or next to
    // either end; false (list unchanged) otherwise, and the caller builds
    // the runs from the whole vertex set with Assign.
    bool Extend(uint32_t vertex) {
        if (mCount > 1) return false;
        VertexRange& one = mStore.one;
        if (mCount == 0) {
            one = {vertex, 1};
            mCount = 1;
            return true;
        }
        if (vertex >= one.first && vertex - one.first < one.count) return true;
        if (vertex == one.first + one.count) return ++one.count, true;
        if (vertex + 1 == one.first) return --one.first, ++one.count, true;
        return false;
    }
    void Assign(std::span<const VertexRange> ranges) {
        Release();
        if (ranges.size() > 1) {
            mStore.more = new VertexRange[ranges.size()];
            std::copy(ranges.begin(), ranges.end(), mStore.more);
        } else if (ranges.size() == 1) {
            mStore.one = ranges[0];
        }
        mCount = static_cast<uint32_t>(ranges.size());
    }

    std::span<const VertexRange> Ranges() const {
        return {mCount > 1 ? mStore.more : &mStore.one, mCount};
    }

private:
    void Release() {
        if (mCount > 1) delete[] mStore.more;
        mCount = 0;
    }
    // The run itself while there is at most one, else the runs on the heap.
    union Store {
        VertexRange one;
        VertexRange* more;
    } mStore{};
    uint32_t mCount = 0;   // runs
};

}  // namespace kubrin
