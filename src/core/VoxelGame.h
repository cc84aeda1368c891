#pragma once
// VoxelGame: the colouring scene script the game screen talks to. On top of
// the bare colouring rules of VoxelGameBase it restores and records a model's
// progress in the record files, applies the model's authored pose, searches
// hints and flies the camera to them, runs happy hour, fill-all and clear,
// hands a finished model to the replay, and raises the pose-changed and
// completed callbacks. The developer scene builds on it (src/app).
//
// [SECTION] Reset           ResetGame(model, target, onClick); progress: VoxelGameProgress.cpp
// [SECTION] Buttons         hint, happy hour, clear, fill all, centre, replay
// [SECTION] Hints           CanHint, HintWithCurrentPalette, GetVoxelHint, CheckHintInRotation
//                           (VoxelGameHint.cpp)
// [SECTION] Overrides       the hooks of VoxelGameBase
//
// Progress on disk: every voxel the player paints during one touch is
// appended to the model's filled-voxel file (2-byte indices, in painting
// order) when the finger lifts; the record counts the fill sequence.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/HintResult.h"
#include "core/PaletteItem.h"
#include "core/Trackball.h"
#include "core/VoxelGameBase.h"
#include "engine/scene/Object.h"

namespace kubrin {

class HintEffect;
class PalettesView;
class IntegerFileRecorder;
class ModelRecord;
class SwipeEffect;
class Text;
class VoxelPlayback;
template <class T> class ComponentType;

class VoxelGame : public VoxelGameBase {
public:
    static constexpr std::array<float, 6> PresetHintPitch = {0, 0, 0, 0, -85, 85};
    static constexpr std::array<float, 6> PresetHintYaw = {0, 90, 180, 270, 0, 0};

    VoxelGame();
    ~VoxelGame() override;

    // [SECTION] Scene values
    Ref<Text> m_PaletteRestCountText;       // the current palette's rest count
    Ref<PalettesView> m_PalettesView;
    Ref<Node> m_PaletteSwitcher;            // optional banner, swatches as children 0 and 1
    Ref<Node> m_ModelsTransform;            // parent of the model nodes
    Ref<HintEffect> m_HintEffect;
    Ref<SwipeEffect> m_SwipeEffect;
    Ref<Node> m_HappyTimeFillEffectObj;     // follows the model's transform
    Ref<VoxelPlayback> m_VoxelPlayback;

    // [SECTION] Callbacks and state set by the game screen
    std::function<void(bool isInitPose)> OnTrackballPoseChanged;
    std::function<void()> OnVoxelGameCompleted;
    std::shared_ptr<ModelRecord> Record;    // the open model's record
    bool IsHappyTimePrepare = false;        // the timed bonus is counting down: fills are refused

    // [SECTION] Reset
    // (The callback type shares its name with the click handler below, hence the namespace.)
    void ResetGame(Node* voxelObject, Node* targetTransform, kubrin::OnPalettesViewItemClick onClick);
    void ResetGame(Node* voxelObject, Node* targetTransform) override;   // with this game's click handler
    void RestoreFilledVoxels(const std::string& fileName, Node* voxelObject);

    // [SECTION] Buttons
    bool CanHint() const;
    void HintWithCurrentPalette();
    void OnHintButton() { HintWithCurrentPalette(); }
    void OnHappyHourButton();               // toggles happy hour
    void OnClearClicked();
    void OnFillAllClicked();
    void OnCenterButtonClicked();
    void StartPlayback(bool recordScreen);
    void OnPalettesViewItemClick(int32_t id, bool value);
    bool IsHappyHour() const { return mHappyHourPaletteBackup != 0; }
    bool IsRestoring() const { return mRestoring; }   // inside RestoreFilledVoxels

    // [SECTION] Hints
    bool GetVoxelHint(Voxel* voxel, bool motionToTarget, bool hintEffect);
    void CheckHintInRotation(const Voxel& voxel, const Ray& ray, float pitch, float yaw, float scale,
                             HintResult& result, MeshTriangles& triangles, MeshVertices& vertices,
                             MeshNormals& normals);
    static bool IsBetterHintResult(const HintResult& result, int32_t count, float maxArea, float total);
    void CheckPoseChanged();

    // [SECTION] Overrides of the colouring rules
    bool FillVoxel(Voxel* voxel, bool fromTouch, MeshTriangles& triangles, MeshUVs& uv2) override;
    void OnFilledVoxel(Voxel* voxel, bool fromTouch) override;
    void OnTrackballTouchEnd() override;
    void OnTrackballSwipe(const Vector3& pos) override;
    void OnTrackballMotionStop(Trackball& trackball) override;
    void UpdatePaletteRestCount(int32_t palette, int32_t count, bool isCurrent) override;
    bool SetPalette(int32_t palette, bool feedback) override;
    void OnGameCompleted() override;
    void OnTrackballLongClick(const Vector3& Pos) override;
    void OnVoxelClick(Voxel* voxel) override;
    void Clear() override;

    // [SECTION] Run-time state
    std::unique_ptr<IntegerFileRecorder> mFilledVoxelsRecorder;
    std::string mRecordPath;                        // PDD + "/FilledVoxels"
    std::vector<int32_t> mFilledVoxelsOnTouch;      // painted since the last append
    std::vector<uint16_t> mVoxelFillSequence;       // every filled voxel, in fill order
    HintResult mHintResult;
    HintGrid mHintGrid;                             // what the hint search knows without casting
    float mInitPitch = Trackball::DefaultPitch, mInitYaw = Trackball::DefaultYaw;
    Vector3 mInitPos;
    int32_t mHappyHourPaletteBackup = 0;            // non-zero exactly while happy hour runs
    int32_t mHappyHourElapsedTime = 0;              // seconds

    // The scene values as templates name them (core/VoxelGameFields.h), for
    // this class and the ones built on it.
    template <class T>
        requires std::is_base_of_v<VoxelGame, T>
    static void DescribeFields(ComponentType<T>& type);
    static void Describe(ComponentType<VoxelGame>& type);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    // After every three-argument reset (opening, clear), once the progress is restored.
    virtual void OnModelReset() {}
    kubrin::OnPalettesViewItemClick PaletteClickHandler();
    static void SetText(const Ref<Text>& text, const std::string& value);

private:
    Routine HappyHourRoutine();
    void EndHappyHour();
    void AppendTouchedVoxels();
    void StopHintEffect();
    void ShowPaletteSwitcher(int32_t from, int32_t to);
    void ApplyAuthoredScale();

    bool mRestoring = false;
    int mFittedWidth = 0, mFittedHeight = 0;   // the screen the model was last fitted to
};


}  // namespace kubrin
