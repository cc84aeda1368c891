/*
 * Keeps a mesh's arrays on the CPU and sends the changed parts to the GPU when it is drawn.
 * Setters store new data and mark blocks of the matching channel dirty; BindForDraw then uploads
 * what is pending and leaves the vertex array bound for the draw. Compact mode packs positions,
 * normals and UVs into smaller formats on the way up. A channel's CPU copy can be given up after
 * an upload, and from then on its GPU buffer holds the sole copy, which is lost with the context
 * or when the vertex count changes.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/render/GlDevice.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Mesh";

bool ValidChannel(int channel) { return channel >= 0 && channel < Mesh::kUVChannels; }

// Positions are left out because bounds, normals and the index checks read them on the CPU.
constexpr uint32_t kReleasable = Mesh::ChannelBit(Mesh::kNormal) | Mesh::ChannelBit(Mesh::kColor) |
                                 Mesh::ChannelBit(Mesh::kUV0) | Mesh::ChannelBit(Mesh::kUV1);
// Indexed by attribute number, so the order must match the channel constants.
constexpr const char* kChannelNames[Mesh::kAttributeCount] = {"positions", "normals", "colours", "first UVs",
                                                              "second UVs"};

// Elements of an array of `n` covered by the dirty blocks (the last block may be short).
size_t DirtyElements(const std::vector<uint8_t>& dirtyBlocks, size_t block, size_t n) {
    // With blocks of 4 and n = 10, dirty blocks 1 and 2 count 4 + 2 = 6. A block starting at or
    // past n counts 0, which keeps n - b * block from wrapping.
    size_t pending = 0;
    for (size_t b = 0; b < dirtyBlocks.size(); ++b)
        if (dirtyBlocks[b]) pending += std::min(block, n > b * block ? n - b * block : 0);
    return pending;
}

// Calls upload(first, last) once per run of consecutive dirty blocks, so each
// run becomes one sub-upload; `last` is exclusive and clamped to `n`.
template <class Upload>
void ForEachDirtyRun(const std::vector<uint8_t>& dirtyBlocks, size_t block, size_t n, Upload&& upload) {
    const size_t blocks = dirtyBlocks.size();
    for (size_t b = 0; b < blocks;) {
        if (!dirtyBlocks[b]) {
            ++b;
            continue;
        }
        // With blocks of 4, n = 10 and flags 0 1 1, the run covers blocks 1 and 2 and upload gets
        // (4, 10). A run wholly past n is skipped.
        size_t e = b;
        while (e < blocks && dirtyBlocks[e]) ++e;
        const size_t first = b * block;
        const size_t last = std::min(e * block, n);
        if (first < last) upload(first, last);
        b = e;
    }
}

// Round to nearest, ties to even, like the GPU's own conversions.
uint16_t ToHalf(float value) {
    uint32_t x;
    std::memcpy(&x, &value, sizeof x);
    const uint32_t sign = (x >> 16) & 0x8000u;
    const int32_t exponent = int32_t((x >> 23) & 0xFFu);
    uint32_t mantissa = x & 0x7FFFFFu;
    // Infinity keeps an empty mantissa; a NaN gets one fixed mantissa bit, so it stays a NaN
    // though its payload is dropped.
    if (exponent == 0xFF) return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Moves the exponent bias from 127 to 15: 1.0 has exponent 127, so e is 15 and the result is
    // 0x3C00.
    const int32_t e = exponent - 127 + 15;
    // From 65536 up the value is infinity. 65520 gets there too, through the rounding carry at the
    // end.
    if (e >= 31) return uint16_t(sign | 0x7C00u);
    if (e <= 0) {
        // Below 2^-25, half the smallest subnormal, the value rounds to a signed zero. Float zeros
        // and subnormals leave here as well.
        if (e < -10) return uint16_t(sign);
        mantissa |= 0x800000u;
        // A half subnormal counts in steps of 2^-24, so the implicit leading bit is written out
        // and shifted down. 2^-15 has e = 0 and shift 14, giving 0x200, or 512 steps.
        const uint32_t shift = uint32_t(14 - e);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1u), midpoint = 1u << (shift - 1u);
        // Rounding 0x3FF up gives 0x400, which is the bit pattern of the smallest normal half, so
        // no special case is needed.
        if (rest > midpoint || (rest == midpoint && (half & 1u))) ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = sign | (uint32_t(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;   // a carry moves into the exponent, as it should
    return uint16_t(half);
}

float FromHalf(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu, mantissa = half & 0x3FFu;
    float magnitude;
    // Subnormals are mantissa * 2^-24. Normal values put the hidden bit back: 0x3C00 has exponent
    // 15, so 1024 * 2^-10 = 1.
    if (exponent == 0) magnitude = std::ldexp(float(mantissa), -24);
    else if (exponent == 31) magnitude = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else magnitude = std::ldexp(float(mantissa | 0x400u), int(exponent) - 25);
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // The sign is set as a bit, so that negative zero survives.
    bits |= sign;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A round trip decides: 0.5 and 2048 come back equal, 0.1 and 2049 do not. A NaN differs from
// itself, so it counts as not exact.
bool ExactInHalf(const Vector3& p) {
    return FromHalf(ToHalf(p.x)) == p.x && FromHalf(ToHalf(p.y)) == p.y && FromHalf(ToHalf(p.z)) == p.z;
}

// Its size is also the stride handed to the GPU, so a field added here changes the vertex layout.
struct HalfPosition {
    uint16_t x, y, z;
};
HalfPosition EncodePosition(const Vector3& p) { return {ToHalf(p.x), ToHalf(p.y), ToHalf(p.z)}; }

struct HalfUV {
    uint16_t u, v;
};
HalfUV EncodeUV(const Vector2& uv) { return {ToHalf(uv.x), ToHalf(uv.y)}; }

// Signed normalized 10-bit x, y, z (GL_INT_2_10_10_10_REV), w 0.
uint32_t EncodeNormal(const Vector3& n) {
    // Scaling by 511 keeps the range symmetric: 1 becomes 511 and -1 becomes -511. The mask keeps
    // the low ten bits of the two's complement value, so -511 is stored as 0x201 and cannot spill
    // into the next field.
    auto field = [](float c) {
        const int32_t q = int32_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 511.0f));
        return uint32_t(q) & 0x3FFu;
    };
    return field(n.x) | (field(n.y) << 10) | (field(n.z) << 20);
}

}  // namespace

// [SECTION] Dirty ranges

void Mesh::Channel::MarkRange(size_t first, size_t last) {
    // Both ends are inclusive: with blocks of 4, elements 3 to 8 mark blocks 0 to 2. The flags
    // grow on demand, so a block past the end of dirtyBlocks is clean. Once everything is dirty
    // there is nothing to add.
    if (allDirty) return;
    const size_t b0 = first / kBlock, b1 = last / kBlock;
    if (dirtyBlocks.size() <= b1) dirtyBlocks.resize(b1 + 1, 0);
    std::fill(dirtyBlocks.begin() + b0, dirtyBlocks.begin() + b1 + 1, uint8_t(1));
}

// Finds the blocks an incoming array really changes, so setting nearly the same data again uploads
// little. It needs the old array intact, so callers run it before they move the new one in. A
// change of length marks the whole channel, as the buffer must be made anew.
template <class T>
void Mesh::Diff(Channel& channel, const std::vector<T>& oldData, const std::vector<T>& newData) {
    if (channel.allDirty) return;
    if (oldData.size() != newData.size()) {
        channel.MarkAll();
        return;
    }
    const size_t n = newData.size();
    for (size_t start = 0; start < n; start += kBlock) {
        const size_t count = std::min(kBlock, n - start);
        // Bytes are compared, not values: 0.0 and -0.0 differ, which costs an upload but loses no
        // change.
        if (std::memcmp(oldData.data() + start, newData.data() + start, count * sizeof(T)) != 0)
            channel.MarkRange(start, start + count - 1);
    }
}

// An empty array passes and means the mesh has no such channel. Otherwise the length must match
// the positions already stored, so positions have to be set first.
template <class T>
bool Mesh::CheckLength(const char* what, const std::vector<T>& v) const {
    if (v.empty() || v.size() == mVertices.size()) return true;
    Log::Warning(kLabel, std::string(what) + ": " + std::to_string(v.size()) + " elements for " +
                             std::to_string(mVertices.size()) + " vertices in mesh '" + mName + "'; ignored");
    return false;
}

// [SECTION] Construction

Mesh::Mesh() = default;

Mesh::~Mesh() {
    for (auto& c : mChannels) c.buffer.Release(GpuObjectKind::Buffer);
    // The index buffer lives outside mChannels and needs its own release.
    mIndexChannel.buffer.Release(GpuObjectKind::Buffer);
    mVertexArray.Release(GpuObjectKind::VertexArray);
}

// This is a view into the mesh's own storage, good until the set is next replaced, resized,
// cleared or released; GetUVs returns a copy instead. A released set reads as empty.
std::span<const Vector2> Mesh::UV(int channel) const {
    if (!ValidChannel(channel)) return {};
    return mUVs[channel];
}

std::vector<Vector2> Mesh::GetUVs(int channel) const {
    if (!ValidChannel(channel)) return {};
    return mUVs[channel];
}

// The count goes up when the set is written, resized, cleared or freed, so that data derived from
// it can be checked for staleness.
uint64_t Mesh::UVVersion(int channel) const { return ValidChannel(channel) ? mUVVersion[channel] : 0; }

// [SECTION] Setters

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    // Replaces the positions and brings the other channels to the new length. Indices are not
    // touched, so a smaller mesh may keep indices past its end until SetTriangles is called;
    // BindForDraw refuses to draw it meanwhile.
    Diff(mChannels[kPosition], mVertices, vertices);
    const size_t n = vertices.size();
    // A GPU-only channel cannot be resized with the positions.
    for (int a = kNormal; a < kAttributeCount; ++a)
        if (IsReleased(a) && mChannels[a].gpuElements != n) DropReleased(a);
    mVertices = std::move(vertices);
    // Keeps the rule that a channel is either empty or as long as the positions. Growing from 4 to
    // 6 vertices appends two default elements; shrinking cuts the tail.
    auto fit = [&](auto& channel, Channel& gpu) {
        if (!channel.empty() && channel.size() != n) {
            channel.resize(n);
            gpu.MarkAll();
        }
    };
    fit(mNormals, mChannels[kNormal]);
    fit(mColors, mChannels[kColor]);
    for (int c = 0; c < kUVChannels; ++c) {
        const size_t before = mUVs[c].size();
        fit(mUVs[c], mChannels[kUV0 + c]);
        if (mUVs[c].size() != before) ++mUVVersion[c];
    }
    ++mGeometryVersion;
    RecalculateBounds();
}

void Mesh::SetCompactUpload(bool compact) {
    if (compact == mCompactUpload) return;
    mCompactUpload = compact;
    // The element layout differs between the modes, so these channels must go up whole. Colours
    // are sent the same way in both. A released channel is skipped by BindForDraw and keeps the
    // layout it was uploaded with.
    mChannels[kPosition].MarkAll();
    mChannels[kNormal].MarkAll();
    mChannels[kUV0].MarkAll();
    mChannels[kUV1].MarkAll();
}

// An empty array removes the normals, and the draw then uses a constant in their place. A refused
// array leaves the old normals as they were.
bool Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!CheckLength("SetNormals", normals)) return false;
    MakeResident(kNormal);
    Diff(mChannels[kNormal], mNormals, normals);
    mNormals = std::move(normals);
    return true;
}

bool Mesh::SetColors32(std::vector<Color32> colors) {
    if (!CheckLength("SetColors32", colors)) return false;
    MakeResident(kColor);
    Diff(mChannels[kColor], mColors, colors);
    mColors = std::move(colors);
    return true;
}

bool Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
    if (!ValidChannel(channel)) {
        Log::Warning(kLabel, "SetUVs: no UV channel " + std::to_string(channel));
        return false;
    }
    if (!CheckLength("SetUVs", uvs)) return false;
    MakeResident(kUV0 + channel);
    Diff(mChannels[kUV0 + channel], mUVs[channel], uvs);
    mUVs[channel] = std::move(uvs);
    ++mUVVersion[channel];
    return true;
}

bool Mesh::SetUVs(int channel, size_t start, std::span<const Vector2> uvs) {
    if (!ValidChannel(channel)) {
        Log::Warning(kLabel, "SetUVs: no UV channel " + std::to_string(channel));
        return false;
    }
    // Overwrites part of an existing set and cannot grow it. A released set is empty here, so a
    // range with elements in it is refused.
    auto& set = mUVs[channel];
    if (start > set.size() || uvs.size() > set.size() - start) {
        Log::Warning(kLabel, "SetUVs: range " + std::to_string(start) + "+" + std::to_string(uvs.size()) +
                                 " outside UV set of " + std::to_string(set.size()) + " in mesh '" + mName + "'");
        return false;
    }
    // MarkRange takes an inclusive last element, which an empty range does not have: start 0 would
    // wrap to a huge number.
    if (uvs.empty()) return true;
    std::copy(uvs.begin(), uvs.end(), set.begin() + std::ptrdiff_t(start));
    mChannels[kUV0 + channel].MarkRange(start, start + uvs.size() - 1);
    ++mUVVersion[channel];
    return true;
}

bool Mesh::SetTriangles(std::vector<uint32_t> indices, IndexFormat format) {
    if (indices.size() % 3 != 0) {
        Log::Warning(kLabel, "SetTriangles: " + std::to_string(indices.size()) +
                                 " indices is not a multiple of 3 in mesh '" + mName + "'; ignored");
        return false;
    }
    // The checks run before anything is stored, so a refused list leaves the mesh as it was. An
    // empty list passes with maxIndex 0 even when there are no vertices.
    uint32_t maxIndex = 0;
    for (uint32_t i : indices) maxIndex = std::max(maxIndex, i);
    if (!indices.empty() && maxIndex >= mVertices.size()) {
        Log::Warning(kLabel, "SetTriangles: index " + std::to_string(maxIndex) + " refers past the " +
                                 std::to_string(mVertices.size()) + " vertices of mesh '" + mName + "'; ignored");
        return false;
    }
    if (format == IndexFormat::UInt16 && maxIndex > 0xFFFF) {
        Log::Warning(kLabel, "SetTriangles: index " + std::to_string(maxIndex) +
                                 " does not fit 16-bit indices in mesh '" + mName + "'; ignored");
        return false;
    }
    mIndices = std::move(indices);
    mMaxIndex = maxIndex;
    mIndexFormat = format;
    mIndexChannel.MarkAll();
    // New indices deserve a new warning if they turn out not to fit at draw time.
    mWarnedBadIndices = false;
    ++mGeometryVersion;
    return true;
}

namespace {

bool RangeFits(const char* what, size_t start, size_t count, size_t size, const std::string& mesh) {
    // Testing start first keeps size - start from wrapping, and the subtraction avoids an overflow
    // in start + count. For 8+5 in 10 elements, 5 is more than 2, so it fails.
    if (start <= size && count <= size - start) return true;
    Log::Warning(kLabel, std::string(what) + ": range " + std::to_string(start) + "+" + std::to_string(count) +
                             " outside the " + std::to_string(size) + " elements of mesh '" + mesh + "'");
    return false;
}

}  // namespace

bool Mesh::SetVertices(size_t start, std::span<const Vector3> values) {
    if (!RangeFits("SetVertices", start, values.size(), mVertices.size(), mName)) return false;
    if (values.empty()) return true;
    std::copy(values.begin(), values.end(), mVertices.begin() + std::ptrdiff_t(start));
    mChannels[kPosition].MarkRange(start, start + values.size() - 1);
    // The bounds can only grow here, because the overwritten positions are not compared. After
    // moving vertices inwards, RecalculateBounds makes them tight again.
    Vector3 lo = mBounds.Min(), hi = mBounds.Max();
    for (const Vector3& v : values) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    mBounds.SetMinMax(lo, hi);
    ++mGeometryVersion;
    return true;
}

bool Mesh::SetNormals(size_t start, std::span<const Vector3> values) {
    if (!RangeFits("SetNormals", start, values.size(), mNormals.size(), mName)) return false;
    if (values.empty()) return true;
    std::copy(values.begin(), values.end(), mNormals.begin() + std::ptrdiff_t(start));
    mChannels[kNormal].MarkRange(start, start + values.size() - 1);
    return true;
}

// The range need not start or end on a triangle, since the total length does not change.
bool Mesh::SetTriangles(size_t start, std::span<const uint32_t> values) {
    if (!RangeFits("SetTriangles", start, values.size(), mIndices.size(), mName)) return false;
    if (values.empty()) return true;
    uint32_t maxIndex = 0;
    for (uint32_t i : values) maxIndex = std::max(maxIndex, i);
    if (maxIndex >= mVertices.size()) {
        Log::Warning(kLabel, "SetTriangles: index " + std::to_string(maxIndex) + " refers past the " +
                                 std::to_string(mVertices.size()) + " vertices of mesh '" + mName + "'; ignored");
        return false;
    }
    if (mIndexFormat == IndexFormat::UInt16 && maxIndex > 0xFFFF) {
        Log::Warning(kLabel, "SetTriangles: index " + std::to_string(maxIndex) +
                                 " does not fit 16-bit indices in mesh '" + mName + "'; ignored");
        return false;
    }
    std::copy(values.begin(), values.end(), mIndices.begin() + std::ptrdiff_t(start));
    // An upper bound: overwritten indices may have been larger.
    mMaxIndex = std::max(mMaxIndex, maxIndex);
    mIndexChannel.MarkRange(start, start + values.size() - 1);
    ++mGeometryVersion;
    return true;
}

bool Mesh::SetIndexFormat(IndexFormat format) {
    if (format == mIndexFormat) return true;
    // 0x10000 vertices still fit, as the last index is then 0xFFFF. mMaxIndex may be higher than
    // the largest index now stored, so a switch can be refused although the current indices would
    // fit.
    if (format == IndexFormat::UInt16 && (mMaxIndex > 0xFFFF || mVertices.size() > 0x10000)) {
        Log::Warning(kLabel, "SetIndexFormat: mesh '" + mName + "' has " + std::to_string(mVertices.size()) +
                                 " vertices, too many for 16-bit indices");
        return false;
    }
    mIndexFormat = format;
    mIndexChannel.MarkAll();
    return true;
}

// Empties the mesh but keeps its name, index format and GPU buffers; the buffers are refilled once
// there is data again.
void Mesh::Clear() {
    mVertices.clear();
    mNormals.clear();
    mColors.clear();
    for (int c = 0; c < kUVChannels; ++c) {
        mUVs[c].clear();
        ++mUVVersion[c];
    }
    mIndices.clear();
    mMaxIndex = 0;
    for (auto& c : mChannels) c.MarkAll();
    mIndexChannel.MarkAll();
    ++mGeometryVersion;
    mBounds = Bounds();
    // Forgets GPU-only channels too. With their bits cleared, the next upload sees an empty
    // channel and switches its attribute off instead of drawing the old data.
    mReleaseRequested = mReleased = mWarnedLost = 0;
}

// [SECTION] CPU copies given up

void Mesh::ReleaseAfterUpload(uint32_t attributes) {
    // Only records the wish; the memory is freed at the end of the next BindForDraw that succeeds.
    // Bits that cannot be released are dropped with a warning, and the rest still count.
    if (attributes & ~kReleasable)
        Log::Warning(kLabel, "ReleaseAfterUpload: positions and indices stay on the CPU in mesh '" + mName + "'");
    mReleaseRequested |= uint8_t(attributes & kReleasable);
}

bool Mesh::IsReleased(int attribute) const {
    return attribute > kPosition && attribute < kAttributeCount && (mReleased & ChannelBit(attribute)) != 0;
}

size_t Mesh::ReleasedElements(int attribute) const { return IsReleased(attribute) ? mChannels[attribute].gpuElements : 0; }

size_t Mesh::CpuElements(int attribute) const {
    switch (attribute) {
        case kPosition: return mVertices.size();
        case kNormal: return mNormals.size();
        case kColor: return mColors.size();
        default: return mUVs[attribute - kUV0].size();
    }
}

// Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
void Mesh::FreeCpuChannel(int attribute) {
    switch (attribute) {
        case kNormal: std::vector<Vector3>().swap(mNormals); break;
        case kColor: std::vector<Color32>().swap(mColors); break;
        case kUV0:
        case kUV1:
            std::vector<Vector2>().swap(mUVs[attribute - kUV0]);
            ++mUVVersion[attribute - kUV0];
            break;
        default: break;
    }
}

void Mesh::ReleaseUploaded() {
    for (int a = kNormal; a < kAttributeCount; ++a) {
        if (!(mReleaseRequested & ChannelBit(a))) continue;
        const Channel& c = mChannels[a];
        const size_t n = CpuElements(a);
        // Only what the GPU holds whole and current; an empty channel has nothing to give up.
        if (n == 0 || !c.buffer.Valid() || c.allDirty || !c.dirtyBlocks.empty() || c.gpuElements != n) continue;
        FreeCpuChannel(a);
        mReleased |= uint8_t(ChannelBit(a));
    }
    // A request is good for one draw: a channel that did not qualify is not tried again until it
    // is asked for anew.
    mReleaseRequested = 0;
}

// Turns a GPU-only channel back into an ordinary empty one. Its CPU array was already freed, so
// the next BindForDraw switches the attribute off and supplies a constant.
void Mesh::DropReleased(int attribute) {
    Channel& c = mChannels[attribute];
    if (!(mWarnedLost & ChannelBit(attribute)))
        Log::Warning(kLabel, std::string("mesh '") + mName + "' gave up the CPU copy of its " + kChannelNames[attribute] +
                                 ", which no longer reach the GPU; drawn without them");
    mWarnedLost |= uint8_t(ChannelBit(attribute));
    mReleased &= uint8_t(~ChannelBit(attribute));
    c.buffer.Release(GpuObjectKind::Buffer);
    c.gpuElements = 0;
    c.MarkAll();
}

// [SECTION] Derived data

void Mesh::RecalculateBounds() {
    if (mVertices.empty()) {
        mBounds = Bounds();
        return;
    }
    // Starts from a real vertex, not zero, so that a mesh away from the origin does not get bounds
    // that include it.
    Vector3 lo = mVertices[0], hi = mVertices[0];
    for (const Vector3& v : mVertices) {
        lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    // Bounds takes a centre and a full size: x from 1 to 5 gives centre 3 and size 4.
    mBounds = Bounds((lo + hi) * 0.5f, hi - lo);
}

// Gives smooth normals: a vertex sums the normals of the triangles that share it, then the sum is
// brought to length 1. A right triangle with legs of 2 adds a vector of length 4, one with legs of
// 1 a vector of length 1. Indices are used unchecked and must lie within the positions.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(mVertices.size(), Vector3(0, 0, 0));
    for (size_t i = 0; i + 2 < mIndices.size(); i += 3) {
        const Vector3 a = mVertices[mIndices[i]], b = mVertices[mIndices[i + 1]], c = mVertices[mIndices[i + 2]];
        const Vector3 e1 = b - a, e2 = c - a;
        // cross(b - a, c - a) points to the front; its length weights by area.
        const Vector3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        for (int k = 0; k < 3; ++k) normals[mIndices[i + k]] = normals[mIndices[i + k]] + n;
    }
    for (Vector3& n : normals) {
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A vertex in no triangle, or one whose triangles cancel out, keeps a zero normal instead
        // of dividing by zero.
        n = len > 0 ? n * (1.0f / len) : Vector3(0, 0, 0);
    }
    SetNormals(std::move(normals));
}

// [SECTION] Upload

size_t Mesh::PendingUploadElements(int attribute) const {
    if (attribute < 0 || attribute >= kAttributeCount) return 0;
    const Channel& c = mChannels[attribute];
    size_t n = attribute == kPosition ? mVertices.size()
               : attribute == kNormal ? mNormals.size()
               : attribute == kColor  ? mColors.size()
                                      : mUVs[attribute - kUV0].size();
    // These tests mirror the ones in UploadChannel and must change with them. For positions the
    // count can be too low, because UploadPositions resends everything when the layout changes. A
    // released channel has no CPU elements and gives 0.
    if (!c.buffer.Valid() || c.allDirty || c.gpuElements != n) return n;
    return DirtyElements(c.dirtyBlocks, kBlock, n);
}

size_t Mesh::PendingUploadIndices() const {
    const Channel& c = mIndexChannel;
    const size_t n = mIndices.size();
    if (!c.buffer.Valid() || c.allDirty || c.gpuElements != n || mGpuIndexFormat != mIndexFormat) return n;
    return DirtyElements(c.dirtyBlocks, kBlock, n);
}

// With an encoder that returns its input, the GPU layout equals T and the data is sent without a
// conversion copy.
template <class T>
void Mesh::UploadChannel(Channel& channel, const std::vector<T>& data, int attribute, int components,
                         GlDevice::VertexType type) {
    UploadChannel(channel, data, attribute, components, type, [](const T& value) { return value; });
}

template <class T, class Encode>
void Mesh::UploadChannel(Channel& channel, const std::vector<T>& data, int attribute, int components,
                         GlDevice::VertexType type, Encode encode) {
    using GlDevice::BufferTarget;
    using G = decltype(encode(data[0]));
    // The GPU's copy in its own layout, a run at a time (the data itself when the layout is the same).
    std::vector<G> encoded;
    // The scratch vector is reused, so the pointer holds until the next call; the buffer calls
    // copy from it before they return.
    auto gpu = [&](size_t first, size_t last) -> const void* {
        if constexpr (std::is_same_v<G, T>) {
            return data.data() + first;
        } else {
            encoded.resize(last - first);
            for (size_t i = first; i < last; ++i) encoded[i - first] = encode(data[i]);
            return encoded.data();
        }
    };
    // With the attribute array off, the shader reads the constant that BindForDraw sets. The dirty
    // flags stay set, so data that arrives later is still sent.
    if (data.empty()) {
        GlDevice::DisableVertexAttribute(attribute);
        return;
    }
    if (!channel.buffer.Valid()) {
        channel.buffer = GpuName::Create(GpuObjectKind::Buffer);
        channel.MarkAll();
    }
    GlDevice::BindBuffer(BufferTarget::Vertices, channel.buffer.name);
    if (channel.allDirty || channel.gpuElements != data.size()) {
        GlDevice::BufferData(BufferTarget::Vertices, gpu(0, data.size()), data.size() * sizeof(G));
        channel.gpuElements = data.size();
        // The attribute records the buffer bound at this moment, so this must follow BindBuffer.
        // Partial updates keep buffer and layout and need no new call.
        GlDevice::EnableVertexAttribute(attribute, components, type, int(sizeof(G)));
    } else {
        ForEachDirtyRun(channel.dirtyBlocks, kBlock, data.size(), [&](size_t first, size_t last) {
            GlDevice::BufferSubData(BufferTarget::Vertices, first * sizeof(G), gpu(first, last),
                                    (last - first) * sizeof(G));
        });
    }
    channel.allDirty = false;
    channel.dirtyBlocks.clear();
}

void Mesh::UploadPositions() {
    // Half floats while every position is exact in them (voxel corners are
    // whole or half units), floats otherwise; a change of layout goes up whole.
    Channel& channel = mChannels[kPosition];
    bool half = false;
    if (mCompactUpload) {
        const bool whole = !channel.buffer.Valid() || channel.allDirty || channel.gpuElements != mVertices.size();
        if (whole) {
            // A whole upload tests all positions and is the one chance to go back from floats to
            // halves.
            half = std::all_of(mVertices.begin(), mVertices.end(), ExactInHalf);
        } else {
            // Clean blocks were tested when they went up, so only the dirty runs are checked. One
            // position moved to 0.1 ends the half layout, and the whole array is sent as floats.
            half = mPositionsHalf;
            if (half)
                ForEachDirtyRun(channel.dirtyBlocks, kBlock, mVertices.size(), [&](size_t first, size_t last) {
                    half = half && std::all_of(mVertices.begin() + std::ptrdiff_t(first),
                                               mVertices.begin() + std::ptrdiff_t(last), ExactInHalf);
                });
        }
    }
    if (half != mPositionsHalf) {
        // Must come before UploadChannel, which would otherwise patch a buffer of 6-byte elements
        // with 12-byte ones, or the reverse.
        channel.MarkAll();
        mPositionsHalf = half;
    }
    if (half) UploadChannel(channel, mVertices, kPosition, 3, GlDevice::VertexType::HalfFloat, EncodePosition);
    else UploadChannel(channel, mVertices, kPosition, 3, GlDevice::VertexType::Float);
}

// Brings the GPU up to date and leaves the vertex array bound for the caller's draw. False means
// there is nothing to draw or no context, and the caller must skip the draw call.
bool Mesh::BindForDraw() {
    if (!GpuResource::HasContext() || mVertices.empty() || mIndices.empty()) return false;
    // Keeps the GPU from reading past the vertex buffers. The warning is given once, until
    // SetTriangles stores a new list.
    if (mMaxIndex >= mVertices.size()) {
        if (!mWarnedBadIndices)
            Log::Warning(kLabel, "mesh '" + mName + "' has indices past its vertices; not drawn");
        mWarnedBadIndices = true;
        return false;
    }
    if (!mVertexArray.Valid()) {
        // A new context: what lived only in the old one is gone.
        for (int a = kNormal; a < kAttributeCount; ++a)
            if (IsReleased(a)) DropReleased(a);
        mVertexArray = GpuName::Create(GpuObjectKind::VertexArray);
        for (auto& c : mChannels) {
            // The name is dropped without a release because it belonged to the old context, where
            // the new one may use the same number for something else.
            c.buffer = {};
            c.MarkAll();
        }
        mIndexChannel.buffer = {};
        mIndexChannel.MarkAll();
    }
    using GlDevice::VertexType;
    // Attribute settings and the index buffer binding are recorded in the bound vertex array, so
    // it has to come first.
    GlDevice::BindVertexArray(mVertexArray.name);
    UploadPositions();
    // A released channel's buffer and attribute stay as the vertex array has them.
    if (!IsReleased(kNormal)) {
        // Four components, because the packed format holds x, y, z and w in one 32-bit word.
        if (mCompactUpload) UploadChannel(mChannels[kNormal], mNormals, kNormal, 4, VertexType::NormalizedInt10, EncodeNormal);
        else UploadChannel(mChannels[kNormal], mNormals, kNormal, 3, VertexType::Float);
    }
    if (!IsReleased(kColor)) UploadChannel(mChannels[kColor], mColors, kColor, 4, VertexType::NormalizedByte);
    for (int c = 0; c < kUVChannels; ++c) {
        if (IsReleased(kUV0 + c)) continue;
        if (mCompactUpload) UploadChannel(mChannels[kUV0 + c], mUVs[c], kUV0 + c, 2, VertexType::HalfFloat, EncodeUV);
        else UploadChannel(mChannels[kUV0 + c], mUVs[c], kUV0 + c, 2, VertexType::Float);
    }
    // Missing channels read as constants: no normal, white, UV 0.
    if (mNormals.empty() && !IsReleased(kNormal)) GlDevice::ConstantVertexAttribute(kNormal, 0, 0, 0, 0);
    if (mColors.empty() && !IsReleased(kColor)) GlDevice::ConstantVertexAttribute(kColor, 1, 1, 1, 1);
    for (int c = 0; c < kUVChannels; ++c)
        if (mUVs[c].empty() && !IsReleased(kUV0 + c)) GlDevice::ConstantVertexAttribute(kUV0 + c, 0, 0, 0, 0);

    if (!mIndexChannel.buffer.Valid()) {
        mIndexChannel.buffer = GpuName::Create(GpuObjectKind::Buffer);
        mIndexChannel.MarkAll();
    }
    GlDevice::BindBuffer(GlDevice::BufferTarget::Indices, mIndexChannel.buffer.name);
    UploadIndices();
    // Runs after the uploads, as it frees only channels with no dirty blocks left.
    if (mReleaseRequested) ReleaseUploaded();
    return true;
}

void Mesh::UploadIndices() {
    Channel& channel = mIndexChannel;
    const bool small = mIndexFormat == IndexFormat::UInt16;
    const size_t width = small ? 2 : 4;
    std::vector<uint16_t> narrowed;
    auto bytes = [&](size_t first, size_t last) -> const void* {   // [first, last)
        if (!small) return mIndices.data() + first;
        // Narrowing loses nothing: the setters keep indices at or below 0xFFFF while the format is
        // 16-bit.
        narrowed.assign(mIndices.begin() + std::ptrdiff_t(first), mIndices.begin() + std::ptrdiff_t(last));
        return narrowed.data();
    };
    // A new format needs a full upload because byte offsets change: index 100 sits at byte 200 in
    // 16-bit form and at byte 400 in 32-bit form.
    if (channel.allDirty || channel.gpuElements != mIndices.size() || mGpuIndexFormat != mIndexFormat) {
        GlDevice::BufferData(GlDevice::BufferTarget::Indices, bytes(0, mIndices.size()), mIndices.size() * width);
        channel.gpuElements = mIndices.size();
        mGpuIndexFormat = mIndexFormat;
    } else {
        ForEachDirtyRun(channel.dirtyBlocks, kBlock, mIndices.size(), [&](size_t first, size_t last) {
            GlDevice::BufferSubData(GlDevice::BufferTarget::Indices, first * width, bytes(first, last),
                                    (last - first) * width);
        });
    }
    channel.allDirty = false;
    channel.dirtyBlocks.clear();
}

}  // namespace kubrin
