#pragma once
// VoxelGameBase: the colouring core's scene script. It decomposes a model's
// mesh into voxels and palettes, keeps the per-palette rest counts, paints
// voxels from the trackball's taps and swipes, highlights the current
// palette's numbers and reports completion. The game derives from it and
// fills in the hooks.
//
// [SECTION] Reset          ResetGame(model, target): voxels, palettes, number UVs, fit, trackball
// [SECTION] Painting       TouchVoxel, GetHitVoxel, FillVoxel, TouchAround, Swipe
// [SECTION] Palettes       SetPalette, SetVoxelHighlighted, CheckNextPalette, CheckVoxelFilledJustNow
// [SECTION] Hooks          OnFilledVoxel, OnVoxelClick, UpdatePaletteViews, UpdatePaletteRestCount,
//                          OnGameCompleted, Clear (all overridable, empty or minimal here)
// [SECTION] Trackball      the TrackballListener events
//
// Arrays in a gesture: the painting operations pass four arrays along by
// reference. Each starts empty and is set the first time it is needed;
// nothing is copied out of the mesh:
//   triangles   a view of the reset's triangle-to-voxel table (a hit is one look-up)
//   vertices, normals   kept in the operations' signatures for overrides;
//               picking reads neither, so they stay empty here
//   uv2         scratch for the values of one vertex run: a fill writes only
//               its voxel's vertices through the mesh's range setter, and the
//               mesh uploads only those (GiveBackUV2 drops the scratch)
//
// The view values (world units per pixel, largest scale, touch slop) belong
// to the trackball; ScreenToWorld, MaxScale and TouchSlop read it.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/TrackballListener.h"
#include "core/Voxel.h"
#include "core/VoxelMap.h"
#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

class Camera;
class Material;
class Mesh;
class MeshCollider;
class Node;
struct RaycastHit;
class Texture2D;
class Trackball;
struct VoxelDecomposition;

using MeshTriangles = std::span<const int32_t>;   // triangle number -> voxel index
using MeshVertices = std::span<const Vector3>;
using MeshNormals = std::span<const Vector3>;
using MeshUVs = std::vector<Vector2>;

class VoxelGameBase : public Script, public TrackballListener {
public:
    static constexpr float ScaleForDisplayNumber = 1.2f;
    static const Vector2 UvHightLightOffset;   // (0, -1.25): below the atlas, the highlighted numbers

    // [SECTION] Scene values
    Ref<Camera> m_Camera;                        // must be orthographic
    std::shared_ptr<Texture2D> m_NumbersAtlas;
    int32_t m_NumbersMapRow = 4;
    int32_t m_NumbersMapCol = 8;
    float m_ScreenDensity = 3.0f;                // pixels per density unit; the host's value on creation
    float m_TouchSlopDP = 8.0f;
    float m_NumberCellMaxScreenDP = 40.0f;       // largest on-screen voxel, density units
    Ref<Trackball> m_Trackball;

    // [SECTION] Reset
    // Throws std::runtime_error with a fixed message when the camera or the
    // model cannot be used; what was built until then stays.
    virtual void ResetGame(Node* voxelObject, Node* targetTransform);
    static Vector2 GetCellUV(const Vector2& uv, const Vector2& cellCR, const Vector2& cellSize);

    // [SECTION] Painting
    Voxel* TouchVoxel(const Vector3& pos, MeshTriangles& triangles, MeshVertices& vertices, MeshNormals& normals,
                      MeshUVs& uv2);
    Voxel* GetHitVoxel(const Ray& ray, MeshTriangles& triangles, MeshVertices& vertices, MeshNormals& normals);
    // The voxel a hit of this game's collider lands on, or null (rays cast by
    // the caller, as the hint's parallel rays are).
    Voxel* HitVoxel(const RaycastHit& hit, MeshTriangles& triangles);
    virtual bool FillVoxel(Voxel* voxel, bool fromTouch, MeshTriangles& triangles, MeshUVs& uv2);
    void TouchAround(const Vector3& pos, MeshTriangles& triangles, MeshVertices& vertices, MeshNormals& normals,
                     MeshUVs& uv2);
    void Swipe(const Vector3& p0, const Vector3& p1, Voxel* voxel0, Voxel* voxel1, int depth, MeshTriangles& triangles,
               MeshVertices& vertices, MeshNormals& normals, MeshUVs& uv2);
    void GiveBackUV2(MeshUVs& uv2);   // to the mesh, if it was read

    // [SECTION] Palettes
    void CheckVoxelFilledJustNow(bool checkNextPalette);
    bool CheckNextPalette();
    virtual bool SetPalette(int32_t palette, bool feedback);
    void SetVoxelHighlighted(int32_t palette, bool highlighted);

    // [SECTION] Hooks
    virtual void OnFilledVoxel(Voxel* voxel, bool fromTouch) {}
    virtual void OnVoxelClick(Voxel* voxel) {}
    virtual void UpdatePaletteViews(int32_t paletteRestCountChangedFlag);
    virtual void UpdatePaletteRestCount(int32_t palette, int32_t count, bool isCurrent) {}
    virtual void OnGameCompleted() {}
    virtual void Clear();

    // [SECTION] Trackball events
    void OnTrackballTouchStart() override;
    void OnTrackballTouchEnd() override;
    void OnTrackballSwipe(const Vector3& pos) override;
    bool OnTrackballClick(const Vector3& pos) final;
    void OnTrackballLongClick(const Vector3& Pos) override;
    void OnTrackballTranslate(const Vector3& position) override {}
    void OnTrackballRotate(float pitch, float yaw) override {}
    void OnTrackballScale(float scale) override;
    void OnTrackballTransform(Trackball& trackball) override {}
    void OnTrackballMotionStop(Trackball& trackball) override {}

    // The model's fitted scale per unit of orthographic size for a model of
    // half extent `half` on a screen of this aspect (width / height): three
    // quarters of the view's width across its turning circle, half its
    // height tall. The replay refits by the same rule.
    static float FitScalePerViewSize(const Vector3& half, float aspect);

    // [SECTION] Properties: the trackball's (1, 1 and the scene's slop without one)
    float ScreenToWorld() const;   // world units per screen pixel
    float MaxScale() const;
    float TouchSlop() const;       // pixels

    // [SECTION] Run-time state (read by the game, the hints and the replay)
    Ref<Node> mTargetTransform;          // moved by the trackball; parent of the model node
    Ref<Node> mVoxelObject;              // the model node
    Ref<MeshCollider> mMeshCollider;
    std::shared_ptr<Mesh> mMesh;         // its second UV set shows the numbers
    std::shared_ptr<Material> mMaterial;
    std::vector<Vector2> mUV2;           // per vertex, the number UV without highlight
    Vector3 mVoxelMin, mVoxelMax;        // mesh-space bounds
    Vector2 mTransparentNumberUV;        // centre of cell 0: filled voxels
    int32_t mPaletteSize = 0;            // palette indices, 0 included
    VoxelMap mVoxelMap;                  // key -> index in mVoxels
    std::vector<Voxel> mVoxels;          // in Index order
    std::vector<std::vector<int32_t>> mPaletteVoxels;   // per palette, indices in mVoxels: unfilled first
    std::vector<int32_t> mTriangleVoxels;               // per mesh triangle, its voxel's index
    std::vector<int32_t> mPaletteRestCount;
    std::vector<Color> mPalettes;        // per palette index; 0 is black
    int32_t mCurPalette = 0;             // 0: none, a touch paints any palette
    bool mBrushMode = false;
    int32_t mTotalRestCount = 0;
    Vector3 mLastSwipePos;
    bool mSwiping = false;
    float mVoxelBaseScale = 1.0f;        // fits the model into the view
    float mMaterialArgModelEnlarge = 1.0f;
    int32_t mPaletteRestCountChangedFlag = 0;   // bit p: palette p changed since the last report
    bool mCleared = false;
    uint32_t mResetSerial = 0;           // counts resets: what is built from a model knows when it changed

protected:
    void Awake() override;
    void Start() override {}
    void OnDestroy() override;
    // Fits the model into the view at the screen's size; keepPose: a refit
    // after the window changed, the trackball's turn and zoom stay.
    void FitModel(bool keepPose = false);

private:
    // The voxel of this game's array that `voxel` points at, or null.
    Voxel* OwnVoxel(Voxel* voxel);
    Camera* RequireOrthographicCamera() const;
    void TakeDecomposition(VoxelDecomposition&& built);
    // Writes `value(vertex)` to the second UV set over the voxel's vertex runs.
    template <class Value>
    void WriteVoxelUV2(const Voxel& voxel, MeshUVs& scratch, Value value);
};

}  // namespace kubrin
