/*
 * Runs a painting session on one voxel model, adding saving, the palette strip, happy hour and
 * playback to VoxelGameBase. ResetGame opens a model: it fits it, restores the painted voxels,
 * brings the Record in line and sets the starting pose. Voxels painted during a gesture are
 * written out by AppendTouchedVoxels when the touch ends, and Clear writes what is left before it
 * closes the file. mHappyHourPaletteBackup ties much of this together: non-zero means happy hour
 * is on, and its value is the palette to return to. Any new fit of the model must be followed by
 * ApplyAuthoredScale.
 */
#include "core/VoxelGame.h"

#include <string>

#include "core/VoxelGameFields.h"

#include "core/GameSound.h"
#include "core/HintEffect.h"
#include "core/MathUtil.h"
#include "core/ModelInfo.h"
#include "core/PalettesView.h"
#include "core/SwipeEffect.h"
#include "core/Trackball.h"
#include "core/VoxelPlayback.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/render/Backdrop.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecord.h"
#include "net/AppUtils.h"
#include "player/SwitchSettings.h"

namespace kubrin {

namespace {

// On unless the player turned vibration off in the settings.
bool VibrationSwitchOn() { return SwitchSettings::GetSwitchState(SwitchSettings::VIBRATIONAL); }

}  // namespace

VoxelGame::VoxelGame() = default;
// Defined where IntegerFileRecorder is a complete type, which destroying the recorder made in
// Awake needs.
VoxelGame::~VoxelGame() = default;

// [SECTION] Lifecycle

void VoxelGame::Awake() {
    VoxelGameBase::Awake();
    mRecordPath = (Paths::PersistentDataPath() / "FilledVoxels").string();
    // Clear and OnClearClicked test this pointer for null, so they may also run before Awake.
    mFilledVoxelsRecorder = std::make_unique<IntegerFileRecorder>(mRecordPath, 2);
    mFilledVoxelsOnTouch.clear();
}

void VoxelGame::Start() {
    VoxelGameBase::Start();
    FitBackdrop(GetNode().FindDescendant("bg"), m_Camera.Get());
}

// A window resized while a model is open: the model is fitted to the new
// view where the player left it, turned and zoomed as it was.
void VoxelGame::LateUpdate() {
    // ResetGame stores the same two sizes, so the frame after a reset does not fit the model a
    // second time. Density and touch slop are refreshed even when no model is open.
    if (Screen::Width() == mFittedWidth && Screen::Height() == mFittedHeight) return;
    mFittedWidth = Screen::Width();
    mFittedHeight = Screen::Height();
    // The density follows the window too (a phone turned keeps its own).
    m_ScreenDensity = AppUtils::GetScreenDensity();
    Trackball* trackball = m_Trackball.Get();
    // The slop is set in density-independent units and handed over in pixels: 8 at a density of 3
    // becomes 24.
    if (trackball != nullptr) trackball->SetTouchSlop(m_TouchSlopDP * m_ScreenDensity);
    if (!mVoxelObject || !mMesh) return;
    FitModel(true);
    ApplyAuthoredScale();
    // Within the new largest zoom.
    if (trackball != nullptr) trackball->SetScale(trackball->Scale());
}

// [SECTION] Reset

OnPalettesViewItemClick VoxelGame::PaletteClickHandler() {
    // The strip keeps this handler, so it holds a Ref and looks the game up on each click; when
    // the Ref gives null, the click does nothing.
    Ref<VoxelGame> self(this);
    return [self](int32_t id, bool value) {
        if (VoxelGame* game = self.Get()) game->OnPalettesViewItemClick(id, value);
    };
}

void VoxelGame::ResetGame(Node* voxelObject, Node* targetTransform) {
    ResetGame(voxelObject, targetTransform, PaletteClickHandler());
}

void VoxelGame::ResetGame(Node* voxelObject, Node* targetTransform, kubrin::OnPalettesViewItemClick onClick) {
    // Must come first, because the steps below read the mVoxels and mPalettes of the new model.
    VoxelGameBase::ResetGame(voxelObject, targetTransform);
    mFittedWidth = Screen::Width();   // what the reset fitted the model to
    mFittedHeight = Screen::Height();
    const int32_t voxelCount = static_cast<int32_t>(mVoxels.size());
    // A total that is already positive is kept, even if it differs from the voxel count of this
    // mesh.
    if (Record && Record->voxelTotal <= 0) {
        Record->voxelTotal = voxelCount;
        Record->Save();
    }

    GetNode().SetActive(true);
    if (PalettesView* view = m_PalettesView.Get()) view->Init(mPalettes, std::move(onClick));
    mFilledVoxelsOnTouch.clear();
    StopHintEffect();
    // Unlike EndHappyHour, this does not select the saved palette again. HappyHourRoutine stops
    // when it next wakes and finds zero here.
    if (mHappyHourPaletteBackup != 0) {
        // A reset in the middle of happy hour ends it; the strip comes back.
        mHappyHourPaletteBackup = 0;
        if (PalettesView* view = m_PalettesView.Get()) view->GetNode().SetActive(true);
    }
    if (VoxelPlayback* playback = m_VoxelPlayback.Get()) playback->Stop();
    if (targetTransform != nullptr) targetTransform->SetActive(true);

    mVoxelFillSequence.clear();
    mVoxelFillSequence.reserve(mVoxels.size());
    RestoreFilledVoxels(voxelObject->Name(), voxelObject);

    // The sequence was emptied before the restore, so its size is now the number of voxels brought
    // back. That number wins over the one in the record, and a record that already agrees is not
    // saved again.
    if (Record && Record->voxelFilled != static_cast<int32_t>(mVoxelFillSequence.size())) {
        Record->voxelFilled = static_cast<int32_t>(mVoxelFillSequence.size());
        Record->Save();
    }
    // Palette 0 stands for no current palette; the colours to paint start at 1.
    if (mCurPalette == 0) SetPalette(1, true);

    // The pose the model was authored with (or the default one).
    mInitPitch = Trackball::DefaultPitch;
    // The mInit values are both the pose CheckPoseChanged compares with and the target of
    // OnCenterButtonClicked. They are set to defaults first, so a model without ModelInfo does not
    // inherit the pose of the one before.
    mInitYaw = Trackball::DefaultYaw;
    mInitPos = Vector3::Zero();
    const ModelInfo* info = voxelObject->GetComponent<ModelInfo>();
    Trackball* trackball = m_Trackball.Get();
    if (info != nullptr) {
        mInitPitch = info->m_Pitch;
        mInitYaw = info->m_Yaw;
        mInitPos = Vector3(info->m_PosX, info->m_PosY, 0.0f);
    }
    ApplyAuthoredScale();
    if (trackball != nullptr) trackball->ResetTransfrom(info);
    OnModelReset();
}

// The model's authored scale on top of its fit, and the happy-hour effect on
// the model's transform: after every fit (a reset, a resized window).
void VoxelGame::ApplyAuthoredScale() {
    Node* voxelObject = mVoxelObject.Get();
    if (voxelObject == nullptr) return;
    if (const ModelInfo* info = voxelObject->GetComponent<ModelInfo>()) {
        Trackball* trackball = m_Trackball.Get();
        // Dividing the zoom limit by the authored scale keeps the largest size on screen
        // unchanged. With a limit of 6 and an m_Scale of 2, the limit becomes 3 while the model
        // itself is twice as big.
        if (trackball != nullptr && info->m_Scale > 0.0f) trackball->SetMaxScale(trackball->MaxScale() / info->m_Scale);
        // Multiplies in place, so it relies on a base scale fresh from a fit. Called twice after
        // one fit, an m_Scale of 2 would enlarge the model four times.
        mVoxelBaseScale *= info->m_Scale;
        voxelObject->SetLocalScale(Vector3(mVoxelBaseScale, mVoxelBaseScale, mVoxelBaseScale));
    }
    if (Node* effect = m_HappyTimeFillEffectObj.Get()) {
        // Copied after the scaling above, so the effect covers the model at its final size.
        effect->SetLocalPosition(voxelObject->LocalPosition());
        effect->SetLocalRotation(voxelObject->LocalRotation());
        effect->SetLocalScale(voxelObject->LocalScale());
    }
}


// [SECTION] Filling and touches

bool VoxelGame::FillVoxel(Voxel* voxel, bool fromTouch, MeshTriangles& triangles, MeshUVs& uv2) {
    // Holds for every fill through this override, OnFillAllClicked included: while happy hour is
    // being prepared nothing is painted.
    if (IsHappyTimePrepare) return false;
    return VoxelGameBase::FillVoxel(voxel, fromTouch, triangles, uv2);
}



void VoxelGame::OnTrackballTouchEnd() {
    VoxelGameBase::OnTrackballTouchEnd();
    AppendTouchedVoxels();
    if (mHappyHourPaletteBackup == 0) {
        // Kept before CheckNextPalette can move mCurPalette, as the switcher shows both the old
        // and the new colour.
        const int32_t from = mCurPalette;
        // CheckNextPalette stands on the left because it does the work. Without a switcher node
        // the palette must still move on, and only the display is skipped.
        if (CheckNextPalette() && m_PaletteSwitcher) ShowPaletteSwitcher(from, mCurPalette);
    }
    CheckPoseChanged();
}

void VoxelGame::ShowPaletteSwitcher(int32_t from, int32_t to) {
    Node* switcher = m_PaletteSwitcher.Get();
    if (switcher == nullptr) return;
    // Child 0 shows the palette left behind, child 1 the new one. An index outside mPalettes is
    // drawn in black.
    const int32_t palettes[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
        Node* swatch = switcher->GetChild(i);
        if (swatch == nullptr) continue;
        const int32_t p = palettes[i];
        const Color color = p >= 0 && static_cast<size_t>(p) < mPalettes.size() ? mPalettes[static_cast<size_t>(p)]
                                                                                 : Color(0, 0, 0, 1);
        if (PaletteItem* item = swatch->GetComponentInChildren<PaletteItem>(true)) {
            item->SetText(p);
            item->SetColor(color);
        }
    }
    // Shown only once both swatches are filled in, so the pair from the last switch does not
    // appear.
    switcher->SetActive(true);
}

void VoxelGame::OnTrackballSwipe(const Vector3& pos) {
    VoxelGameBase::OnTrackballSwipe(pos);
    if (mHappyHourPaletteBackup != 0 && !IsHappyTimePrepare) {
        if (SwipeEffect* effect = m_SwipeEffect.Get()) effect->OnSwip(m_Camera.Get(), pos);
    }
}

void VoxelGame::OnTrackballMotionStop(Trackball& trackball) {
    VoxelGameBase::OnTrackballMotionStop(trackball);
    // The model can go on moving after the finger lifts, so the pose is checked here as well as at
    // the end of the touch.
    CheckPoseChanged();
}

// A tap (never a swipe) on a voxel still to paint in another colour: the
// current swatch shakes, so the player sees why nothing was painted.
void VoxelGame::OnVoxelClick(Voxel* voxel) {
    // With palette 3 current, tapping an unpainted voxel of palette 5 shakes the swatch; one of
    // palette 3 or an already painted one does not. Palette 0, as in happy hour, has no swatch to
    // shake.
    if (voxel == nullptr || voxel->Filled || mCurPalette == 0 || voxel->Palette == mCurPalette) return;
    if (PalettesView* v = m_PalettesView.Get()) v->ShakeCurrent();
    GameSound::Play(GameSound::WrongTap);
}

void VoxelGame::OnTrackballLongClick(const Vector3& Pos) {
    VoxelGameBase::OnTrackballLongClick(Pos);
    if (VibrationSwitchOn()) AppUtils::Vibrate(AppUtils::LONG_PRESS_VIBRATION_MS);
}

// [SECTION] Palettes

bool VoxelGame::SetPalette(int32_t palette, bool feedback) {
    const bool result = VoxelGameBase::SetPalette(palette, feedback);
    // The strip is told of a refused change too, along with the result.
    if (PalettesView* view = m_PalettesView.Get()) view->Select(palette, result);
    return result;
}

void VoxelGame::UpdatePaletteRestCount(int32_t palette, int32_t count, bool isCurrent) {
    if (isCurrent) SetText(m_PaletteRestCountText, std::to_string(count));
    // Not tied to the current palette, because happy hour can finish colours that are not
    // selected.
    if (count == 0) {
        if (PalettesView* view = m_PalettesView.Get()) view->SetDone(palette);
    }
}



void VoxelGame::OnPalettesViewItemClick(int32_t id, bool value) {
    if (value) SetPalette(id, false);
}

void VoxelGame::SetText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.Get()) t->SetText(value);
}

// [SECTION] Completion and happy hour

void VoxelGame::OnGameCompleted() {
    VoxelGameBase::OnGameCompleted();
    // A finished model opened again is not finished again.
    if (!mRestoring) GameSound::Play(GameSound::ModelComplete);
    if (Record) {
        // The flag is set only when missing, so completing a finished model again gives the record
        // no new change to save.
        if (!Record->GetFlag(ModelRecord::FLAG_COMPLETED)) Record->SetFlag(ModelRecord::FLAG_COMPLETED, true);
        if (Record->dirty) Record->Save();
    }
    // Ended before the callback, so listeners find the player's own palette and the strip back in
    // place.
    if (mHappyHourPaletteBackup != 0) EndHappyHour();
    if (OnVoxelGameCompleted) OnVoxelGameCompleted();
}

void VoxelGame::OnHappyHourButton() {
    if (mHappyHourPaletteBackup != 0) {
        EndHappyHour();
        return;
    }
    // Without a current palette there is nothing to return to afterwards.
    if (mCurPalette == 0) return;
    // Saved before SetPalette(0) replaces the current palette, and before the routine starts,
    // since its loop ends at once when this is zero.
    mHappyHourPaletteBackup = mCurPalette;
    SetPalette(0, false);
    if (PalettesView* view = m_PalettesView.Get()) view->GetNode().SetActive(false);
    mHappyHourElapsedTime = 0;
    StartRoutine(HappyHourRoutine());
}

void VoxelGame::EndHappyHour() {
    SetPalette(mHappyHourPaletteBackup, false);
    mHappyHourPaletteBackup = 0;
    // The palette returned to may have been finished during happy hour, so the game moves on to
    // another if needed.
    CheckNextPalette();
    if (PalettesView* view = m_PalettesView.Get()) view->GetNode().SetActive(true);
}

Routine VoxelGame::HappyHourRoutine() {
    while (mHappyHourPaletteBackup != 0) {
        SetText(m_PaletteRestCountText, "Happy Hour: " + std::to_string(mHappyHourElapsedTime) +
                                            "s / Rest: " + std::to_string(mTotalRestCount));
        // Counts turns of the loop, not clock time: the label starts at 0s and shows 1s after the
        // first wait.
        ++mHappyHourElapsedTime;
        co_await WaitForSeconds(1.0f);
    }
}

// [SECTION] Pose

void VoxelGame::CheckPoseChanged() {
    // Reports on every check, also when the answer is the same as last time, so listeners must
    // accept repeats.
    if (!OnTrackballPoseChanged) return;
    const Trackball* trackball = m_Trackball.Get();
    const Node* target = mTargetTransform.Get();
    if (trackball == nullptr || target == nullptr) return;
    const Vector3& position = target->LocalPosition();
    // The authored scale is part of the model's base scale, so an untouched zoom is 1 for every
    // model. Of the position only x and y count.
    const bool isInitPose = MathUtil::IsEqual(trackball->Scale(), 1.0f) &&
                            MathUtil::IsEqual(trackball->Pitch(), mInitPitch) &&
                            MathUtil::IsEqual(trackball->Yaw(), mInitYaw) && MathUtil::IsEqual(position.x, mInitPos.x) &&
                            MathUtil::IsEqual(position.y, mInitPos.y);
    OnTrackballPoseChanged(isInitPose);
}

void VoxelGame::OnCenterButtonClicked() {
    if (Trackball* trackball = m_Trackball.Get())
        trackball->MotionTo(mInitPos, mInitPitch, mInitYaw, 1.0f, 0.0f, Damping::TouchFriction);
}





// [SECTION] Clear, fill all, replay

void VoxelGame::OnClearClicked() {
    const VoxelPlayback* playback = m_VoxelPlayback.Get();
    if ((playback != nullptr && playback->IsRecording()) || !mFilledVoxelsRecorder) return;
    Node* model = mVoxelObject.Get();
    if (model == nullptr) return;
    // Emptied before ResetGame below, which restores from the record and would otherwise bring the
    // old voxels back.
    mFilledVoxelsRecorder->ClearRecord();
    // Nothing painted before the clear may reach the fresh file.
    mFilledVoxelsOnTouch.clear();
    if (Record) {
        Record->SetFlag(ModelRecord::FLAG_COMPLETED, false);
        Record->SetFlag(ModelRecord::FLAG_CHARGED, false);
        if (Record->dirty) Record->Save();
    }
    ResetGame(model, mTargetTransform.Get(), PaletteClickHandler());
}

void VoxelGame::OnFillAllClicked() {
    MeshTriangles triangles;
    MeshUVs uv2;
    // All fills share the same two arrays, and uv2 is handed back once after the loop rather than
    // per voxel. The fills are marked as touches, so they are then checked and saved like those of
    // a gesture.
    for (Voxel& voxel : mVoxels) FillVoxel(&voxel, true, triangles, uv2);
    GiveBackUV2(uv2);
    CheckVoxelFilledJustNow(true);
    AppendTouchedVoxels();
}

void VoxelGame::StartPlayback(bool recordScreen) {
    VoxelPlayback* playback = m_VoxelPlayback.Get();
    if (playback != nullptr && playback->IsRecording()) return;
    if (Node* target = mTargetTransform.Get()) target->SetActive(false);
    StopHintEffect();
    if (playback != nullptr) {
        FitBackdrop(playback->GetNode().FindDescendant("bg"), m_Camera.Get());
        // Only the recorded replay takes over the voxels and their fill order; the end view needs
        // just the model and the trackball.
        if (recordScreen)
            playback->StartPlayback(std::move(mVoxels), std::move(mVoxelFillSequence), mVoxelObject.Get(),
                                    m_Trackball.Get());
        else
            playback->ShowPlaybackEnd(mVoxelObject.Get(), m_Trackball.Get());
    }
    // A moved-from list has no guaranteed content, and without a recording nothing was moved.
    // Assigning empty lists gives Clear the same state either way.
    mVoxels = {};
    mVoxelFillSequence = {};
    Clear();
    GetNode().SetActive(false);
}

void VoxelGame::Clear() {
    // The last gesture's indices go to the file before the lists go away.
    AppendTouchedVoxels();
    VoxelGameBase::Clear();
    mFilledVoxelsOnTouch.clear();
    mVoxelFillSequence.clear();
    // Closed last, since AppendTouchedVoxels above may still have indices to write.
    if (mFilledVoxelsRecorder) mFilledVoxelsRecorder->CloseFileStream();
}













void VoxelGame::Describe(ComponentType<VoxelGame>& type) { DescribeFields(type); }

}  // namespace kubrin
