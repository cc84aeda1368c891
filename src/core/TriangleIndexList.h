#pragma once
// TriangleIndexList: the triangle list of one voxel. A visible cube has one
// to six faces of two triangles each, so the first six entries live inline
// and only larger lists (three faces and more) go to the heap; a model of
// 60,000 voxels then costs a few thousand allocations, not 60,000.
#include <cstdint>
#include <cstring>
#include <memory>

namespace kubrin {

class TriangleIndexList {
public:
    static constexpr uint32_t kInline = 6;

    TriangleIndexList() = default;
    TriangleIndexList(const TriangleIndexList& other) { *this = other; }
    TriangleIndexList& operator=(const TriangleIndexList& other) {
        if (this == &other) return *this;
        clear();
        reserve(other.mSize);
        std::memcpy(data(), other.data(), other.mSize * sizeof(int32_t));
        mSize = other.mSize;
        return *this;
    }

    void push_back(int32_t value) {
        if (mSize == capacity()) reserve(mSize * 2);
        data()[mSize++] = value;
    }
    void reserve(uint32_t count) {
        if (count <= capacity()) return;
        auto grown = std::make_unique<int32_t[]>(count);
        std::memcpy(grown.get(), data(), mSize * sizeof(int32_t));
        mHeap = std::move(grown);
        mCapacity = count;
    }
    void clear() {
        mHeap.reset();
        mCapacity = kInline;
        mSize = 0;
    }

    uint32_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    uint32_t capacity() const { return mCapacity; }
    int32_t* data() { return mHeap ? mHeap.get() : mInline; }
    const int32_t* data() const { return mHeap ? mHeap.get() : mInline; }
    int32_t operator[](uint32_t i) const { return data()[i]; }
    int32_t front() const { return data()[0]; }
    int32_t back() const { return data()[mSize - 1]; }
    const int32_t* begin() const { return data(); }
    const int32_t* end() const { return data() + mSize; }

private:
    int32_t mInline[kInline] = {};
    std::unique_ptr<int32_t[]> mHeap;
    uint32_t mSize = 0;
    uint32_t mCapacity = kInline;
};

}  // namespace kubrin
