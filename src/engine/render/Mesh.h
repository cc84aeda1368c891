#pragma once
// Mesh: triangle geometry on the CPU, uploaded to the GPU lazily.
//
// Channels: positions, normals, colours, UV sets 0 (first) and 1 (second);
// triangle indices (three per triangle) in 16- or 32-bit on the GPU.
//
//   mesh->Vertices(), Normals(), Triangles(), UV(1)   read-only views, no copy
//   mesh->GetUVs(1)                                   a copy to edit
//   mesh->SetUVs(1, std::move(copy))                  whole array back; only the
//                                                     elements that changed go to the GPU
//   mesh->SetUVs(1, start, values)                    write a sub-range
//   mesh->SetVertices(...), SetTriangles(..., IndexFormat::UInt32)
//   mesh->SetVertices(start, values), SetNormals(start, values), SetTriangles(start, values)
//                                                     overwrite a sub-range in place, for
//                                                     meshes that change a little every frame
//   mesh->GeometryVersion()   changes with positions or indices, never with UVs,
//                             normals or colours (ray-cast structures key on it)
//   mesh->ReleaseAfterUpload(Mesh::ChannelBit(Mesh::kNormal))
//                             the CPU copy of the channel goes once the next draw
//                             has it on the GPU (see the setter below)
//
// Setters take whole arrays by value: move them in to avoid a copy. Per-vertex
// channels other than positions must be empty or as long as the positions;
// a wrong length is refused with a warning and the mesh keeps its data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/GlDevice.h"
#include "engine/render/GpuResource.h"

namespace kubrin {

enum class IndexFormat { UInt16 = 0, UInt32 = 1 };

class Mesh {
public:
    static constexpr int kUVChannels = 2;

    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    // [SECTION] Read-only views (valid until the next setter call)
    std::span<const Vector3> Vertices() const { return mVertices; }
    std::span<const Vector3> Normals() const { return mNormals; }
    std::span<const Color32> Colors32() const { return mColors; }
    std::span<const Vector2> UV(int channel = 0) const;
    std::span<const uint32_t> Triangles() const { return mIndices; }
    int VertexCount() const { return int(mVertices.size()); }
    int TriangleCount() const { return int(mIndices.size() / 3); }

    // [SECTION] Copies for editing
    std::vector<Vector3> GetVertices() const { return mVertices; }
    std::vector<Vector3> GetNormals() const { return mNormals; }
    std::vector<Vector2> GetUVs(int channel) const;
    std::vector<uint32_t> GetTriangles() const { return mIndices; }

    // [SECTION] Setters
    // New positions; other channels of a different length are resized with
    // zeros. Recalculates the bounds.
    void SetVertices(std::vector<Vector3> vertices);
    bool SetNormals(std::vector<Vector3> normals);
    bool SetColors32(std::vector<Color32> colors);
    bool SetUVs(int channel, std::vector<Vector2> uvs);
    // Overwrites uvs.size() elements from `start`; the set must already span them.
    bool SetUVs(int channel, size_t start, std::span<const Vector2> uvs);
    // Indices must be a multiple of 3, refer to existing vertices, and fit the
    // format (UInt16: at most 65535); otherwise refused with a warning.
    bool SetTriangles(std::vector<uint32_t> indices, IndexFormat format);
    bool SetTriangles(std::vector<uint32_t> indices) { return SetTriangles(std::move(indices), mIndexFormat); }
    // Sub-range writers: overwrite values.size() elements from `start` of an
    // array that already spans them (refused with a warning otherwise); only
    // those elements go to the GPU. Positions widen the bounds (never shrink
    // them); indices follow the rules of SetTriangles in the current format.
    bool SetVertices(size_t start, std::span<const Vector3> values);
    bool SetNormals(size_t start, std::span<const Vector3> values);
    bool SetTriangles(size_t start, std::span<const uint32_t> values);
    IndexFormat GetIndexFormat() const { return mIndexFormat; }
    // Compact upload: normals go to the GPU as signed 10-bit fields and the UV
    // sets as half floats, a third and a half of their size, and positions as
    // half floats while all of them are exact in those (else floats). For
    // meshes whose UVs are exact in 11 bits (cells of small grids, as voxel
    // models have) and whose normals only light; the CPU copies stay floats.
    void SetCompactUpload(bool compact);
    bool CompactUpload() const { return mCompactUpload; }
    bool SetIndexFormat(IndexFormat format);
    void Clear();   // drops every channel and the indices

    // Gives up the CPU copy of channels that nothing reads again once they are
    // on the GPU: after the next successful upload (BindForDraw with a GL
    // context) each named channel's array is freed and its getters return
    // empty; the GPU keeps drawing it. Setting the channel whole again makes
    // it CPU-resident again (a sub-range write to a released channel is
    // refused). Without a context nothing is released. Positions and indices
    // always stay (bounds, ray casts and index checks read them). A released
    // channel cannot follow the mesh to a new context (or a new vertex
    // count): it is then drawn with its constant, with one warning.
    // `attributes` is a mask of ChannelBit(kNormal), ChannelBit(kColor),
    // ChannelBit(kUV0), ChannelBit(kUV1).
    void ReleaseAfterUpload(uint32_t attributes);
    static constexpr uint32_t ChannelBit(int attribute) { return 1u << attribute; }
    // The channel's CPU copy is released and its data lives on the GPU only.
    bool IsReleased(int attribute) const;
    // Elements of a released channel (on the GPU), 0 for any other.
    size_t ReleasedElements(int attribute) const;

    // [SECTION] Derived data
    const Bounds& GetBounds() const { return mBounds; }
    void SetBounds(const Bounds& bounds) { mBounds = bounds; }
    void RecalculateBounds();
    void RecalculateNormals();   // area-weighted face normals per vertex

    uint64_t GeometryVersion() const { return mGeometryVersion; }
    uint64_t UVVersion(int channel) const;

    // [SECTION] Renderer side (GL context required)
    // Binds the vertex array, uploading whatever changed since the last draw,
    // and returns false when there is nothing drawable.
    bool BindForDraw();
    bool IndexIs32Bit() const { return mIndexFormat == IndexFormat::UInt32; }

    // Elements (of the given channel) that the next upload sends, for tests.
    size_t PendingUploadElements(int attribute) const;
    size_t PendingUploadIndices() const;

    // Attribute slots shared with the shaders.
    enum Attribute { kPosition = 0, kNormal = 1, kColor = 2, kUV0 = 3, kUV1 = 4, kAttributeCount = 5 };

private:
    // Dirty tracking per attribute, in blocks of kBlock elements, so a change
    // to a few voxels uploads a few small ranges.
    static constexpr size_t kBlock = 512;
    struct Channel {
        GpuName buffer;
        size_t gpuElements = 0;       // size of the GPU buffer in elements
        bool allDirty = true;
        std::vector<uint8_t> dirtyBlocks;
        void MarkAll() { allDirty = true; dirtyBlocks.clear(); }
        void MarkRange(size_t first, size_t last);   // inclusive
    };
    template <class T>
    void UploadChannel(Channel& channel, const std::vector<T>& data, int attribute, int components,
                       GlDevice::VertexType type);
    template <class T, class Encode>
    void UploadChannel(Channel& channel, const std::vector<T>& data, int attribute, int components,
                       GlDevice::VertexType type, Encode encode);
    void UploadIndices();   // index buffer bound; whole or the dirty blocks
    void UploadPositions();
    size_t CpuElements(int attribute) const;
    void FreeCpuChannel(int attribute);
    void ReleaseUploaded();             // after an upload: frees what was asked for
    void DropReleased(int attribute);   // its GPU copy is gone or no longer fits the mesh
    void MakeResident(int attribute) { mReleased &= uint8_t(~ChannelBit(attribute)); }
    template <class T>
    bool CheckLength(const char* what, const std::vector<T>& v) const;
    template <class T>
    static void Diff(Channel& channel, const std::vector<T>& oldData, const std::vector<T>& newData);

    std::string mName;
    // CPU data
    std::vector<Vector3> mVertices;
    std::vector<Vector3> mNormals;
    std::vector<Color32> mColors;
    std::vector<Vector2> mUVs[kUVChannels];
    std::vector<uint32_t> mIndices;
    uint32_t mMaxIndex = 0;
    IndexFormat mIndexFormat = IndexFormat::UInt16;
    bool mCompactUpload = false;
    bool mPositionsHalf = false;   // the GPU's positions are half floats
    Bounds mBounds;
    uint64_t mGeometryVersion = 1;
    uint64_t mUVVersion[kUVChannels] = {1, 1};
    // GPU state
    Channel mChannels[kAttributeCount];
    Channel mIndexChannel;
    GpuName mVertexArray;
    IndexFormat mGpuIndexFormat = IndexFormat::UInt16;
    bool mWarnedBadIndices = false;
    // Channels to release after the next upload, channels released (GPU
    // only), and those whose warning about a lost GPU copy was given.
    uint8_t mReleaseRequested = 0;
    uint8_t mReleased = 0;
    uint8_t mWarnedLost = 0;
};

}  // namespace kubrin
