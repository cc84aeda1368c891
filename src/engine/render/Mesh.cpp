#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/render/GlDevice.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Mesh";

bool ValidChannel(int channel) { return channel >= 0 && channel < Mesh::kUVChannels; }

// Elements of an array of `n` covered by the dirty blocks (the last block may be short).
size_t DirtyElements(const std::vector<uint8_t>& dirtyBlocks, size_t block, size_t n) {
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
        size_t e = b;
        while (e < blocks && dirtyBlocks[e]) ++e;
        const size_t first = b * block;
        const size_t last = std::min(e * block, n);
        if (first < last) upload(first, last);
        b = e;
    }
}

}  // namespace

// [SECTION] Dirty ranges

void Mesh::Channel::MarkRange(size_t first, size_t last) {
    if (allDirty) return;
    const size_t b0 = first / kBlock, b1 = last / kBlock;
    if (dirtyBlocks.size() <= b1) dirtyBlocks.resize(b1 + 1, 0);
    std::fill(dirtyBlocks.begin() + b0, dirtyBlocks.begin() + b1 + 1, uint8_t(1));
}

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
        if (std::memcmp(oldData.data() + start, newData.data() + start, count * sizeof(T)) != 0)
            channel.MarkRange(start, start + count - 1);
    }
}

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
    mIndexChannel.buffer.Release(GpuObjectKind::Buffer);
    mVertexArray.Release(GpuObjectKind::VertexArray);
}

std::span<const Vector2> Mesh::UV(int channel) const {
    if (!ValidChannel(channel)) return {};
    return mUVs[channel];
}

std::vector<Vector2> Mesh::GetUVs(int channel) const {
    if (!ValidChannel(channel)) return {};
    return mUVs[channel];
}

uint64_t Mesh::UVVersion(int channel) const { return ValidChannel(channel) ? mUVVersion[channel] : 0; }

// [SECTION] Setters

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    Diff(mChannels[kPosition], mVertices, vertices);
    const size_t n = vertices.size();
    mVertices = std::move(vertices);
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

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!CheckLength("SetNormals", normals)) return false;
    Diff(mChannels[kNormal], mNormals, normals);
    mNormals = std::move(normals);
    return true;
}

bool Mesh::SetColors32(std::vector<Color32> colors) {
    if (!CheckLength("SetColors32", colors)) return false;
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
    auto& set = mUVs[channel];
    if (start > set.size() || uvs.size() > set.size() - start) {
        Log::Warning(kLabel, "SetUVs: range " + std::to_string(start) + "+" + std::to_string(uvs.size()) +
                                 " outside UV set of " + std::to_string(set.size()) + " in mesh '" + mName + "'");
        return false;
    }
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
    mWarnedBadIndices = false;
    ++mGeometryVersion;
    return true;
}

namespace {

bool RangeFits(const char* what, size_t start, size_t count, size_t size, const std::string& mesh) {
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
    if (format == IndexFormat::UInt16 && (mMaxIndex > 0xFFFF || mVertices.size() > 0x10000)) {
        Log::Warning(kLabel, "SetIndexFormat: mesh '" + mName + "' has " + std::to_string(mVertices.size()) +
                                 " vertices, too many for 16-bit indices");
        return false;
    }
    mIndexFormat = format;
    mIndexChannel.MarkAll();
    return true;
}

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
}

// [SECTION] Derived data

void Mesh::RecalculateBounds() {
    if (mVertices.empty()) {
        mBounds = Bounds();
        return;
    }
    Vector3 lo = mVertices[0], hi = mVertices[0];
    for (const Vector3& v : mVertices) {
        lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    mBounds = Bounds((lo + hi) * 0.5f, hi - lo);
}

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
    if (!c.buffer.Valid() || c.allDirty || c.gpuElements != n) return n;
    return DirtyElements(c.dirtyBlocks, kBlock, n);
}

size_t Mesh::PendingUploadIndices() const {
    const Channel& c = mIndexChannel;
    const size_t n = mIndices.size();
    if (!c.buffer.Valid() || c.allDirty || c.gpuElements != n || mGpuIndexFormat != mIndexFormat) return n;
    return DirtyElements(c.dirtyBlocks, kBlock, n);
}

template <class T>
void Mesh::UploadChannel(Channel& channel, const std::vector<T>& data, int attribute, int components) {
    using GlDevice::BufferTarget;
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
        GlDevice::BufferData(BufferTarget::Vertices, data.data(), data.size() * sizeof(T));
        channel.gpuElements = data.size();
        // Colours are bytes read as 0..1; everything else is floats.
        constexpr auto type = std::is_same_v<T, Color32> ? GlDevice::VertexType::NormalizedByte
                                                         : GlDevice::VertexType::Float;
        GlDevice::EnableVertexAttribute(attribute, components, type, int(sizeof(T)));
    } else {
        ForEachDirtyRun(channel.dirtyBlocks, kBlock, data.size(), [&](size_t first, size_t last) {
            GlDevice::BufferSubData(BufferTarget::Vertices, first * sizeof(T), data.data() + first,
                                    (last - first) * sizeof(T));
        });
    }
    channel.allDirty = false;
    channel.dirtyBlocks.clear();
}

bool Mesh::BindForDraw() {
    if (!GpuResource::HasContext() || mVertices.empty() || mIndices.empty()) return false;
    if (mMaxIndex >= mVertices.size()) {
        if (!mWarnedBadIndices)
            Log::Warning(kLabel, "mesh '" + mName + "' has indices past its vertices; not drawn");
        mWarnedBadIndices = true;
        return false;
    }
    if (!mVertexArray.Valid()) {
        mVertexArray = GpuName::Create(GpuObjectKind::VertexArray);
        for (auto& c : mChannels) {
            c.buffer = {};
            c.MarkAll();
        }
        mIndexChannel.buffer = {};
        mIndexChannel.MarkAll();
    }
    GlDevice::BindVertexArray(mVertexArray.name);
    UploadChannel(mChannels[kPosition], mVertices, kPosition, 3);
    UploadChannel(mChannels[kNormal], mNormals, kNormal, 3);
    UploadChannel(mChannels[kColor], mColors, kColor, 4);
    UploadChannel(mChannels[kUV0], mUVs[0], kUV0, 2);
    UploadChannel(mChannels[kUV1], mUVs[1], kUV1, 2);
    // Missing channels read as constants: no normal, white, UV 0.
    if (mNormals.empty()) GlDevice::ConstantVertexAttribute(kNormal, 0, 0, 0, 0);
    if (mColors.empty()) GlDevice::ConstantVertexAttribute(kColor, 1, 1, 1, 1);
    for (int c = 0; c < kUVChannels; ++c)
        if (mUVs[c].empty()) GlDevice::ConstantVertexAttribute(kUV0 + c, 0, 0, 0, 0);

    if (!mIndexChannel.buffer.Valid()) {
        mIndexChannel.buffer = GpuName::Create(GpuObjectKind::Buffer);
        mIndexChannel.MarkAll();
    }
    GlDevice::BindBuffer(GlDevice::BufferTarget::Indices, mIndexChannel.buffer.name);
    UploadIndices();
    return true;
}

void Mesh::UploadIndices() {
    Channel& channel = mIndexChannel;
    const bool small = mIndexFormat == IndexFormat::UInt16;
    const size_t width = small ? 2 : 4;
    std::vector<uint16_t> narrowed;
    auto bytes = [&](size_t first, size_t last) -> const void* {   // [first, last)
        if (!small) return mIndices.data() + first;
        narrowed.assign(mIndices.begin() + std::ptrdiff_t(first), mIndices.begin() + std::ptrdiff_t(last));
        return narrowed.data();
    };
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
