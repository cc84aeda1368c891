#pragma once
// VoxelPlayback: replays the colouring of a finished model. The model is
// rebuilt cube by cube in fill order, in its colours, over ten seconds while
// it turns once every ten seconds; then the model's own mesh takes over.
//
//   playback->StartPlayback(voxels, sequence, modelNode, &gameTrackball)   the animated replay
//   playback->ShowPlaybackEnd(modelNode, &gameTrackball)                   the finished model at once
//   playback->SetOnPlaybackCompleted(cb)                                   the model is complete on screen
//   playback->Stop()                                                       hide and stop advancing
//
// The growing mesh keeps only outer faces: adding a cube next to one already
// there removes the two touching faces. Vertices are shared between faces of
// one palette and direction that meet at a corner, so a flat patch of one
// colour is one connected sheet. Free slots of the mesh arrays are reused
// before the arrays grow (by half); they hold zero vectors and degenerate
// triangles. Each frame hands the mesh only the slots that changed.
//
// Growing mid-replay would copy the whole arrays in one frame, so the start
// plays the fill through on a grid, counting instead of building, and gives
// the arrays at once the room the growth would reach for the slots the build
// will use at its busiest; only a model whose cubes are not all on one
// lattice grows while it plays. What a finished replay built is freed when
// the replay stops, starts again or is destroyed, not in its last frame.
//
// Coordinates are doubled (cube centres on integers, corners one unit away),
// keyed within -256..255 per axis; the mesh node takes half the model node's
// scale to make up for it.
//
// Scene set-up: the script's node is the replay node (activated by the
// replay, hidden by Stop); m_Trackball turns m_TargetTransform, under which
// m_MeshTransform shows the mesh (a MeshFilter and MeshRenderer are added
// when missing).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Int32Map.h"
#include "core/Voxel.h"
#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

template <class T>
class ComponentType;
class Material;
class Mesh;
class Node;
class Trackball;

// A corner of the built mesh, shared by the faces that meet there.
struct Vertice {
    int32_t index = -1;     // slot in the mesh arrays; -1 when not in the mesh
    int32_t refCount = 0;   // triangles in the mesh that use it
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

struct Triangle {
    int32_t index = -1;                       // slot in the triangle list; -1 when not in the mesh
    std::array<Vertice*, 3> vertices = {};    // owned by the replay's vertex tables
};

struct Cube {
    // Two triangles per face direction, faces in the order -x, +x, -y, +y, -z, +z.
    std::array<std::array<Triangle, 2>, 6> triangels;
};

class VoxelPlayback : public Script {
public:
    static constexpr float FillTimeSeconds = 10.0f;
    static constexpr float RotatePeridSeconds = 10.0f;
    static constexpr int TargetFps = 30;
    static constexpr int VerticePerFace = 4;
    static constexpr int IndexPerFace = 6;
    static constexpr int HashShift = 9;
    static constexpr int HashOffset = 256;
    static constexpr int32_t MaxVoxelCount = 65536;
    static constexpr int PaletteTables = 32;

    // [SECTION] Scene values
    Ref<Trackball> m_Trackball;     // the replay's own trackball
    Ref<Node> m_TargetTransform;    // the node that trackball turns
    Ref<Node> m_MeshTransform;      // the node that shows the replay mesh

    // [SECTION] Replay
    // Takes over the game's voxel list and fill order (indices into `voxels`).
    void StartPlayback(std::vector<Voxel> voxels, std::vector<uint16_t> sequence, Node* voxelObject,
                       const Trackball* trackball);
    void ShowPlaybackEnd(Node* voxelObject, const Trackball* trackball);
    void Stop();
    bool IsRecording() const;

    const std::function<void()>& OnPlaybackCompleted() const { return mOnPlaybackCompleted; }
    void SetOnPlaybackCompleted(std::function<void()> callback) { mOnPlaybackCompleted = std::move(callback); }

    // Adds the sequence entries up to `end` (exclusive) and hands the changes
    // to the mesh: what one frame of the replay does after working out how
    // far it is due. Also the whole rebuild at once (end = the sequence length).
    void AdvanceTo(int32_t end);

    // [SECTION] Keys (doubled coordinates, each rounded to the nearest integer, ties to even)
    static int32_t CubeHash(const Vector3& origin);
    static int32_t VerticeHash(const Vector3& position, const Vector3& normal);

    static void Describe(ComponentType<VoxelPlayback>& type);

    // [SECTION] State, for the game screen and tests
    bool Stopped() const { return mStopped; }
    int32_t VoxelCount() const { return mVoxelCount; }       // length of the sequence
    int32_t CurrentVoxel() const { return mCurrentVoxel; }   // entries added so far
    float CurrentTime() const { return mCurrentTime; }       // replay seconds; -1 before the first frame
    const std::shared_ptr<Mesh>& CurrentMesh() const { return mMesh; }
    bool IsBuilding() const { return mBuiltMesh != nullptr; }
    int32_t MeshTriangleCount() const;   // triangles in the built mesh (free slots not counted)
    int32_t MeshVertexCount() const;     // vertices in the built mesh (free slots not counted)
    // The most vertex and triangle slots the build uses at once: as worked
    // out at the start (-1 when the cubes are not on one lattice), and as used so far.
    int32_t PlannedVertexSlots() const { return mPlannedVertexSlots; }
    int32_t PlannedTriangleSlots() const { return mPlannedTriangleSlots; }
    int32_t UsedVertexSlots() const { return static_cast<int32_t>(mMeshVertices.size()); }
    int32_t UsedTriangleSlots() const { return static_cast<int32_t>(mMeshTriangles.size()); }

protected:
    void Update() override;
    // A window resized while the replay shows: the model refitted to it.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // [SECTION] Building
    void AddVoxelToMesh(const Voxel& voxel, const Vector2& uv);
    void AddTriangle(Triangle& triangle);
    void AddVertex(Vertice& vertice);
    void RemoveTriangle(Triangle& triangle);
    void RemoveVertex(Vertice& vertice);
    void GrowTriangles();
    void GrowVertices();
    void MarkVertex(int32_t slot) { mDirtyVertexBlocks[static_cast<size_t>(slot) / kDirtyBlock] = 1; }
    void MarkTriangle(int32_t slot) { mDirtyTriangleBlocks[static_cast<size_t>(slot) / kDirtyBlock] = 1; }
    void HandToMesh();
    void WriteVertexSlots(size_t first, size_t count, Vector3* positions, Vector3* normals, Vector2* uvs) const;
    void WriteTriangleSlots(size_t first, size_t count, uint32_t* indices) const;
    void PrepareRoom(size_t modelTriangles);
    const Voxel* SequenceVoxel(size_t entry) const;

    // [SECTION] Set-up and ending
    void PrepareMeshNode(Node* voxelObject, float scaleFactor, const std::shared_ptr<Mesh>& mesh);
    void PrepareTrackball(Node* voxelObject, const Trackball* trackball);
    void ReadVoxelUVs();
    bool FitsKeyRange() const;
    void Complete();
    void Clear(bool keepMemory = false);
    void ReleaseBuildState(bool keepMemory = false);
    template <class T>
    void Retire(T& held) {
        mFinishedState.push_back(std::make_shared<T>(std::exchange(held, T{})));
    }
    float RealTime() const;

    static constexpr size_t kDirtyBlock = 64;   // slots per dirty flag

    // Callbacks and flags
    std::function<void()> mOnPlaybackCompleted;
    float mFitPerViewSize = 0.0f;   // the fit the mesh node was placed at (0: none)
    int mFitWidth = 0, mFitHeight = 0;
    bool mCleared = false;
    bool mStopped = true;
    // What the game handed over
    std::shared_ptr<Mesh> mVoxelMesh;             // the model's own mesh
    std::vector<Voxel> mVoxels;
    std::vector<uint16_t> mSequence;
    std::vector<Vector2> mVoxelUVs;               // per voxel of mVoxels, its colour in the first UV set
    // The mesh being built (mBuiltMesh), or the model's at the end (mMesh)
    std::shared_ptr<Mesh> mMesh;
    std::shared_ptr<Mesh> mBuiltMesh;
    // Cubes and shared vertices added so far
    Int32Map<Cube*> mCubes;                                   // by cube key
    std::array<Int32Map<Vertice*>, PaletteTables> mPaletteVertices;   // per palette, by vertex key
    StablePool<Cube> mCubePool;
    StablePool<Vertice> mVerticePool;
    // Slots of the mesh arrays; the room is their length, the slot lists the used part
    size_t mVertexRoom = 0, mTriangleRoom = 0;
    std::vector<Triangle*> mMeshTriangles;                    // null: a free slot
    std::vector<Vertice*> mMeshVertices;
    std::vector<int32_t> mRecycledVertices, mRecycledTriangles;   // free slots (stacks)
    int32_t mPlannedVertexSlots = -1, mPlannedTriangleSlots = -1;
    // Whole arrays of the room, made ready for the mesh to take over (made at
    // the start, so the first frame only moves them in); the mesh holds them after.
    std::vector<Vector3> mMeshPositions, mMeshNormals;
    std::vector<Vector2> mMeshUvs;
    std::vector<uint32_t> mMeshIndex;                         // three vertex slots per triangle slot
    // Hand-over to the mesh: changed slots by block, written through a scratch run
    std::vector<uint8_t> mDirtyVertexBlocks, mDirtyTriangleBlocks;
    bool mMeshHasRoom = false;   // the mesh holds arrays of the current room
    std::vector<Vector3> mRunPositions, mRunNormals;
    std::vector<Vector2> mRunUvs;
    std::vector<uint32_t> mRunIndex;
    // What a finished replay built, emptied but not yet freed
    std::vector<std::shared_ptr<void>> mFinishedState;
    // Progress
    int32_t mVoxelCount = 0;
    int32_t mCurrentVoxel = 0;
    float mCurrentTime = -1.0f;   // seconds
    float mLastTime = 0.0f;       // real seconds of the last frame
    std::array<Vertice*, VerticePerFace> mTempVerticesOnCubeFace = {};
};

}  // namespace kubrin
