#include "core/VoxelPlayback.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

#include "core/ModelInfo.h"
#include "core/Trackball.h"
#include "core/Voxel.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "VoxelPlayback";
constexpr const char* kFilledShader = "Custom/VoxelFilled";

// Doubled coordinates the keys can hold.
constexpr int kKeyMin = -VoxelPlayback::HashOffset;
constexpr int kKeyMax = VoxelPlayback::HashOffset - 1;

inline int32_t KeyField(float v) { return static_cast<int32_t>(std::nearbyint(v)) + VoxelPlayback::HashOffset; }

inline int32_t CubeKey(const Vector3& p) {
    constexpr int s = VoxelPlayback::HashShift;
    return (KeyField(p.x) << (2 * s)) | (KeyField(p.y) << s) | KeyField(p.z);
}

inline int32_t VertexKey(const Vector3& p, int face) { return (CubeKey(p) << 3) | face; }

// Growth by half; an array that started empty or tiny still gets room.
size_t HalfAgain(size_t room) { return std::max<size_t>(room * 3 / 2, room + 1); }

}  // namespace

// [SECTION] Keys

int32_t VoxelPlayback::CubeHash(const Vector3& origin) { return CubeKey(origin); }

int32_t VoxelPlayback::VerticeHash(const Vector3& position, const Vector3& normal) {
    return VertexKey(position, std::max(0, Voxel::GetNormalIndex(normal)));
}

// [SECTION] Starting and ending

void VoxelPlayback::StartPlayback(std::vector<Voxel> voxels, std::vector<uint16_t> sequence, Node* voxelObject,
                                  const Trackball* trackball) {
    ReleaseBuildState();
    mVoxels = std::move(voxels);
    mSequence = std::move(sequence);
    if (!FitsKeyRange()) {
        // The replay's keys would alias cubes and corners; the finished model
        // is shown instead of a garbled rebuild.
        Log::Warning(kLabel, "the model reaches past the replay's range of " + std::to_string(kKeyMin) + ".." +
                                 std::to_string(kKeyMax) + " doubled units; showing the finished model");
        ShowPlaybackEnd(voxelObject, trackball);
        return;
    }

    auto* filter = voxelObject ? voxelObject->GetComponent<MeshFilter>() : nullptr;
    mVoxelMesh = filter ? filter->SharedMesh() : nullptr;
    mVoxelCount = static_cast<int32_t>(mSequence.size());
    const size_t modelTriangles = mVoxelMesh ? static_cast<size_t>(mVoxelMesh->TriangleCount()) : 0;
    ReadVoxelUVs();
    Voxel::CreateCube2x();

    // Room for four vertices per cube and twice the model's triangles; most
    // replays never grow past that.
    const size_t vertexRoom = 4 * static_cast<size_t>(mVoxelCount);
    const size_t triangleRoom = 2 * modelTriangles;
    mCubes.Reserve(static_cast<size_t>(mVoxelCount));
    // Room for four corners per cube in each palette's table, so the tables
    // rarely rehash in the middle of the replay.
    std::array<size_t, PaletteTables> perPalette{};
    for (uint16_t index : mSequence)
        if (index < mVoxels.size() && mVoxels[index].Palette >= 0 && mVoxels[index].Palette < PaletteTables)
            ++perPalette[static_cast<size_t>(mVoxels[index].Palette)];
    for (size_t p = 0; p < PaletteTables; ++p)
        if (perPalette[p] > 0) mPaletteVertices[p].Reserve(4 * perPalette[p]);
    mMeshPositions.assign(vertexRoom, Vector3::Zero());
    mMeshNormals.assign(vertexRoom, Vector3::Zero());
    mMeshUvs.assign(vertexRoom, Vector2(0.0f, 0.0f));
    mMeshVertices.reserve(vertexRoom);
    mMeshIndex.assign(3 * triangleRoom, 0u);
    mMeshTriangles.reserve(triangleRoom);
    mDirtyVertexBlocks.assign(vertexRoom / kDirtyBlock + 1, 0);
    mDirtyTriangleBlocks.assign(triangleRoom / kDirtyBlock + 1, 0);
    mMeshResized = true;

    mBuiltMesh = std::make_shared<Mesh>();
    mBuiltMesh->SetName("VoxelPlayback");
    mMesh = mBuiltMesh;
    mCleared = false;
    PrepareMeshNode(voxelObject, 0.5f, mBuiltMesh);
    PrepareTrackball(voxelObject, trackball);

    mCurrentVoxel = 0;
    mCurrentTime = -1.0f;
    mLastTime = RealTime();
    mStopped = false;
    GetNode().SetActive(true);
}

void VoxelPlayback::ShowPlaybackEnd(Node* voxelObject, const Trackball* trackball) {
    ReleaseBuildState();
    auto* filter = voxelObject ? voxelObject->GetComponent<MeshFilter>() : nullptr;
    mVoxelMesh = filter ? filter->SharedMesh() : nullptr;
    mMesh = mVoxelMesh;
    PrepareMeshNode(voxelObject, 1.0f, mVoxelMesh);
    PrepareTrackball(voxelObject, trackball);
    mCurrentVoxel = 0;
    mVoxelCount = 0;
    mCurrentTime = 0.0f;
    mLastTime = RealTime();
    mStopped = true;
    GetNode().SetActive(true);
    if (mOnPlaybackCompleted) mOnPlaybackCompleted();
}

void VoxelPlayback::Stop() {
    mStopped = true;
    GetNode().SetActive(false);
}

// No recorder runs in this build, so a replay is never being recorded.
bool VoxelPlayback::IsRecording() const { return false; }

void VoxelPlayback::PrepareMeshNode(Node* voxelObject, float scaleFactor, const std::shared_ptr<Mesh>& mesh) {
    Node* node = m_MeshTransform.Get();
    if (!node) {
        Log::Warning(kLabel, "no mesh node set; the replay shows nothing");
        return;
    }
    auto* filter = node->GetComponent<MeshFilter>();
    if (!filter) filter = node->AddComponent<MeshFilter>();
    filter->SetSharedMesh(mesh);
    auto* renderer = node->GetComponent<MeshRenderer>();
    if (!renderer) renderer = node->AddComponent<MeshRenderer>();

    std::shared_ptr<Material> material;
    if (auto* modelRenderer = voxelObject ? voxelObject->GetComponent<MeshRenderer>() : nullptr)
        if (auto shared = modelRenderer->SharedMaterial()) material = std::make_shared<Material>(*shared);
    if (!material) material = std::make_shared<Material>();
    if (!material->SetShader(kFilledShader)) Log::Warning(kLabel, std::string("shader ") + kFilledShader + " not found");
    renderer->SetSharedMaterial(material);

    if (voxelObject) {
        node->SetLocalPositionAndRotation(voxelObject->LocalPosition(), voxelObject->LocalRotation());
        node->SetLocalScale(voxelObject->LocalScale() * scaleFactor);
    }
}

void VoxelPlayback::PrepareTrackball(Node* voxelObject, const Trackball* trackball) {
    Trackball* own = m_Trackball.Get();
    if (!own) return;
    own->Reset(m_TargetTransform.Get());
    if (trackball) own->Copy(*trackball);
    own->ResetTransfrom(voxelObject ? voxelObject->GetComponent<ModelInfo>() : nullptr);
}

void VoxelPlayback::ReadVoxelUVs() {
    // Every vertex of a voxel carries its colour UV: the first UV of the
    // first vertex of its first triangle stands for all. Read once per voxel
    // here rather than keeping copies of the model's whole arrays.
    mVoxelUVs.assign(mVoxels.size(), Vector2(0.0f, 0.0f));
    if (!mVoxelMesh) return;
    const auto uvs = mVoxelMesh->UV(0);
    const auto triangles = mVoxelMesh->Triangles();
    for (size_t i = 0; i < mVoxels.size(); ++i) {
        const Voxel* voxel = &mVoxels[i];
        if (voxel->mTriangleIndex3s.empty()) continue;
        const size_t first = static_cast<size_t>(voxel->mTriangleIndex3s.front());
        if (first < triangles.size() && triangles[first] < uvs.size()) mVoxelUVs[i] = uvs[triangles[first]];
    }
}

bool VoxelPlayback::FitsKeyRange() const {
    // Centres and corners (one doubled unit away) are both keyed.
    for (const Voxel& voxel : mVoxels) {
        for (int axis = 0; axis < 3; ++axis) {
            const float c = std::nearbyint(2.0f * voxel.Origin[axis]);
            if (c - 1.0f < static_cast<float>(kKeyMin) || c + 1.0f > static_cast<float>(kKeyMax)) return false;
        }
    }
    return true;
}

// [SECTION] Frame

float VoxelPlayback::RealTime() const { return Time().RealtimeSinceStartup(); }

void VoxelPlayback::Update() {
    const float now = RealTime();
    float step = std::clamp(now - mLastTime, 0.0f, 1.0f / TargetFps);
    if (mCurrentTime < 0.0f) {
        mCurrentTime = 0.0f;
        step = 0.0f;   // the first frame only starts the clock
    } else {
        mCurrentTime += step;
    }
    mLastTime = now;

    Trackball* trackball = m_Trackball.Get();
    if (trackball && !trackball->IsTouching() && step > 0.0f) trackball->OffsetYaw(step * 360.0f / RotatePeridSeconds);

    if (!mMesh || mStopped) return;
    if (mCurrentVoxel < mVoxelCount) {
        // Voxels appear at M / 10 per second, so a complete model (N = M) takes ten seconds.
        const double voxelTotal = static_cast<double>(std::max<size_t>(mVoxels.size(), 1));
        const double due = static_cast<double>(mCurrentTime) * voxelTotal / FillTimeSeconds;
        const int32_t end =
            static_cast<int32_t>(std::clamp<double>(std::trunc(due), mCurrentVoxel, static_cast<double>(mVoxelCount)));
        if (mVoxelCount > MaxVoxelCount) {
            mStopped = true;
            throw std::runtime_error("voxelCount=" + std::to_string(mVoxelCount) + " > " + std::to_string(MaxVoxelCount));
        }
        AdvanceTo(end);
    }
    // Also reached at once by an empty sequence, which has nothing to build.
    if (mCurrentVoxel >= mVoxelCount && mBuiltMesh) Complete();
}

void VoxelPlayback::AdvanceTo(int32_t end) {
    if (!mBuiltMesh) return;
    end = std::min(end, mVoxelCount);
    for (int32_t i = mCurrentVoxel; i < end; ++i) {
        const uint16_t index = mSequence[static_cast<size_t>(i)];
        if (index < mVoxels.size()) AddVoxelToMesh(mVoxels[index], mVoxelUVs[index]);
    }
    HandToMesh();
    mCurrentVoxel = std::max(mCurrentVoxel, end);
}

void VoxelPlayback::Complete() {
    if (Node* node = m_MeshTransform.Get()) {
        if (auto* filter = node->GetComponent<MeshFilter>()) filter->SetSharedMesh(mVoxelMesh);
        node->SetLocalScale(node->LocalScale() * 2.0f);
    }
    Clear();
    mMesh = mVoxelMesh;
    if (mOnPlaybackCompleted) mOnPlaybackCompleted();
}

void VoxelPlayback::OnDestroy() { Clear(); }

void VoxelPlayback::Clear() {
    if (mCleared || !mBuiltMesh) return;
    mCleared = true;
    // Destroying mid-replay: the mesh node must not keep showing the emptied mesh.
    if (Node* node = m_MeshTransform.Get())
        if (auto* filter = node->GetComponent<MeshFilter>())
            if (filter->SharedMesh() == mBuiltMesh) filter->SetSharedMesh(nullptr);
    mBuiltMesh->Clear();
    if (mMesh == mBuiltMesh) mMesh = nullptr;
    ReleaseBuildState();
}

void VoxelPlayback::ReleaseBuildState() {
    mBuiltMesh.reset();
    mVoxels = {};
    mSequence = {};
    mVoxelUVs = {};
    mCubes.Clear();
    for (auto& table : mPaletteVertices) table.Clear();
    mCubePool.Clear();
    mVerticePool.Clear();
    mMeshPositions = {};
    mMeshNormals = {};
    mMeshUvs = {};
    mMeshIndex = {};
    mMeshTriangles = {};
    mMeshVertices = {};
    mRecycledVertices = {};
    mRecycledTriangles = {};
    mDirtyVertexBlocks = {};
    mDirtyTriangleBlocks = {};
    mMeshResized = true;
}

int32_t VoxelPlayback::MeshTriangleCount() const {
    return static_cast<int32_t>(mMeshTriangles.size() - mRecycledTriangles.size());
}

int32_t VoxelPlayback::MeshVertexCount() const {
    return static_cast<int32_t>(mMeshVertices.size() - mRecycledVertices.size());
}

// [SECTION] Building

void VoxelPlayback::AddVoxelToMesh(const Voxel& voxel, const Vector2& uv) {
    const Vector3 c(std::nearbyint(2.0f * voxel.Origin.x), std::nearbyint(2.0f * voxel.Origin.y),
                    std::nearbyint(2.0f * voxel.Origin.z));
    const int32_t key = CubeKey(c);
    // Each voxel is filled once; a repeated index would stack a second cube.
    if (mCubes.Find(key)) return;
    const int32_t palette = voxel.Palette;
    if (palette < 0 || palette >= PaletteTables) return;
    Cube& cube = mCubePool.Add();
    mCubes.Insert(key, &cube);


    Int32Map<Vertice*>& vertices = mPaletteVertices[static_cast<size_t>(palette)];
    for (int k = 0; k < Voxel::Faces; ++k) {
        const Vector3& n = Voxel::Normals[k];
        if (Cube** neighbour = mCubes.Find(CubeKey(c + n * 2.0f))) {
            // The two cubes touch: neither face shows.
            for (Triangle& t : (*neighbour)->triangels[static_cast<size_t>(Voxel::GetNegNormalIndex(k))]) RemoveTriangle(t);
            continue;
        }
        for (int corner = 0; corner < VerticePerFace; ++corner) {
            const Vector3 position = c + Voxel::sCube2xVertices[k][corner];
            const int32_t vertexKey = VertexKey(position, k);
            Vertice** found = vertices.Find(vertexKey);
            Vertice* v = found ? *found : nullptr;
            if (!v) {
                v = &mVerticePool.Add();
                v->position = position;
                v->normal = n;
                v->uv = uv;
                vertices.Insert(vertexKey, v);
            }
            mTempVerticesOnCubeFace[static_cast<size_t>(corner)] = v;
        }
        const auto& order = Voxel::sCube2xTriangles[k];
        for (int t = 0; t < 2; ++t) {
            Triangle& triangle = cube.triangels[static_cast<size_t>(k)][static_cast<size_t>(t)];
            for (int j = 0; j < 3; ++j)
                triangle.vertices[static_cast<size_t>(j)] =
                    mTempVerticesOnCubeFace[static_cast<size_t>(order[static_cast<size_t>(3 * t + j)])];
            AddTriangle(triangle);
        }
    }
}

void VoxelPlayback::AddTriangle(Triangle& triangle) {
    int32_t slot;
    if (!mRecycledTriangles.empty()) {
        slot = mRecycledTriangles.back();
        mRecycledTriangles.pop_back();
        mMeshTriangles[static_cast<size_t>(slot)] = &triangle;
    } else {
        if (mMeshTriangles.size() * 3 >= mMeshIndex.size()) GrowTriangles();
        slot = static_cast<int32_t>(mMeshTriangles.size());
        mMeshTriangles.push_back(&triangle);
    }
    triangle.index = slot;
    uint32_t* entry = &mMeshIndex[3 * static_cast<size_t>(slot)];
    for (Vertice* v : triangle.vertices) {
        if (v->index < 0) AddVertex(*v);
        ++v->refCount;
        *entry++ = static_cast<uint32_t>(v->index);
    }
    MarkTriangle(slot);
}

void VoxelPlayback::AddVertex(Vertice& vertice) {
    int32_t slot;
    if (!mRecycledVertices.empty()) {
        slot = mRecycledVertices.back();
        mRecycledVertices.pop_back();
        mMeshVertices[static_cast<size_t>(slot)] = &vertice;
    } else {
        if (mMeshVertices.size() >= mMeshPositions.size()) GrowVertices();
        slot = static_cast<int32_t>(mMeshVertices.size());
        mMeshVertices.push_back(&vertice);
    }
    vertice.index = slot;
    vertice.refCount = 0;
    const size_t s = static_cast<size_t>(slot);
    mMeshPositions[s] = vertice.position;
    mMeshNormals[s] = vertice.normal;
    mMeshUvs[s] = vertice.uv;
    MarkVertex(slot);
}

void VoxelPlayback::RemoveTriangle(Triangle& triangle) {
    if (triangle.index < 0) return;
    const int32_t slot = triangle.index;
    mRecycledTriangles.push_back(slot);
    mMeshTriangles[static_cast<size_t>(slot)] = nullptr;
    triangle.index = -1;
    for (Vertice* v : triangle.vertices)
        if (--v->refCount == 0) RemoveVertex(*v);
    uint32_t* entry = &mMeshIndex[3 * static_cast<size_t>(slot)];
    entry[0] = entry[1] = entry[2] = 0;   // degenerate: draws nothing
    MarkTriangle(slot);
}

void VoxelPlayback::RemoveVertex(Vertice& vertice) {
    const int32_t slot = vertice.index;
    mRecycledVertices.push_back(slot);
    const size_t s = static_cast<size_t>(slot);
    mMeshVertices[s] = nullptr;
    mMeshPositions[s] = Vector3::Zero();
    mMeshNormals[s] = Vector3::Zero();
    mMeshUvs[s] = Vector2(0.0f, 0.0f);
    vertice.index = -1;
    MarkVertex(slot);
}

void VoxelPlayback::GrowTriangles() {
    const size_t room = HalfAgain(mMeshIndex.size() / 3);
    mMeshIndex.resize(3 * room, 0u);   // new slots: degenerate triangles
    mMeshTriangles.reserve(room);
    mDirtyTriangleBlocks.resize(room / kDirtyBlock + 1, 0);
    mMeshResized = true;
}

void VoxelPlayback::GrowVertices() {
    const size_t room = HalfAgain(mMeshPositions.size());
    mMeshPositions.resize(room, Vector3::Zero());   // new slots: free vertices
    mMeshNormals.resize(room, Vector3::Zero());
    mMeshUvs.resize(room, Vector2(0.0f, 0.0f));
    mMeshVertices.reserve(room);
    mDirtyVertexBlocks.resize(room / kDirtyBlock + 1, 0);
    mMeshResized = true;
}

// [SECTION] Hand-over

void VoxelPlayback::HandToMesh() {
    Mesh& mesh = *mBuiltMesh;
    const IndexFormat format = mMeshPositions.size() > 0xFFFF ? IndexFormat::UInt32 : IndexFormat::UInt16;
    if (mMeshResized || static_cast<size_t>(mesh.VertexCount()) != mMeshPositions.size() ||
        static_cast<size_t>(mesh.TriangleCount()) * 3 != mMeshIndex.size()) {
        // New lengths: the whole arrays, free slots included. Emptied first,
        // so the mesh neither resizes nor compares what is replaced anyway.
        mesh.Clear();
        mesh.SetVertices(mMeshPositions);
        mesh.SetNormals(mMeshNormals);
        mesh.SetUVs(0, mMeshUvs);
        mesh.SetTriangles(mMeshIndex, format);
        mMeshResized = false;
        std::fill(mDirtyVertexBlocks.begin(), mDirtyVertexBlocks.end(), uint8_t(0));
        std::fill(mDirtyTriangleBlocks.begin(), mDirtyTriangleBlocks.end(), uint8_t(0));
        return;
    }
    if (mesh.GetIndexFormat() != format) mesh.SetIndexFormat(format);
    // Same lengths: only the runs of changed slots.
    auto runs = [](std::vector<uint8_t>& blocks, size_t limit, auto&& write) {
        for (size_t b = 0; b < blocks.size();) {
            if (!blocks[b]) {
                ++b;
                continue;
            }
            size_t e = b;
            while (e < blocks.size() && blocks[e]) blocks[e++] = 0;
            const size_t first = b * kDirtyBlock, last = std::min(e * kDirtyBlock, limit);
            if (first < last) write(first, last - first);
            b = e;
        }
    };
    runs(mDirtyVertexBlocks, mMeshPositions.size(), [&](size_t first, size_t count) {
        mesh.SetVertices(first, std::span<const Vector3>(mMeshPositions.data() + first, count));
        mesh.SetNormals(first, std::span<const Vector3>(mMeshNormals.data() + first, count));
        mesh.SetUVs(0, first, std::span<const Vector2>(mMeshUvs.data() + first, count));
    });
    runs(mDirtyTriangleBlocks, mMeshIndex.size() / 3, [&](size_t first, size_t count) {
        mesh.SetTriangles(3 * first, std::span<const uint32_t>(mMeshIndex.data() + 3 * first, 3 * count));
    });
}

}  // namespace kubrin
