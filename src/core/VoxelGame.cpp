#include "core/VoxelGame.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/CoreComponents.h"
#include "core/HintEffect.h"
#include "core/MathUtil.h"
#include "core/ModelInfo.h"
#include "core/MyMatrix.h"
#include "core/PalettesView.h"
#include "core/SwipeEffect.h"
#include "core/Trackball.h"
#include "core/VoxelPlayback.h"
#include "engine/platform/Paths.h"
#include "engine/render/Backdrop.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecord.h"
#include "game/records/ModelRecordManager.h"
#include "net/AppUtils.h"

namespace kubrin {

namespace {

// The vibration switch of the settings is on unless the player turned it
// off; there is no settings store to ask yet, so it reads as on.
bool VibrationSwitchOn() { return true; }

}  // namespace

VoxelGame::VoxelGame() {
    RegisterMessage("StartEditReplay", [this] { StartPlayback(mReplayAnimated); });
}
VoxelGame::~VoxelGame() = default;

// [SECTION] Lifecycle

void VoxelGame::Awake() {
    VoxelGameBase::Awake();
    mIsEditScene = GetNode().GetScene().Name() == EDIT_SCENE_NAME;
    mRecordPath = (Paths::PersistentDataPath() / "FilledVoxels").string();
    mFilledVoxelsRecorder = std::make_unique<IntegerFileRecorder>(mRecordPath, 2);
    mFilledVoxelsOnTouch.clear();
}

void VoxelGame::Start() {
    VoxelGameBase::Start();
    if (mIsEditScene) {
        // The developer scene keeps every model's progress under record 0.
        Record = ModelRecordManager::GetInstance().GetRecord(0);
        Node* models = m_ModelsTransform.Get();
        if (Node* tests = m_TestVoxelModels.Get(); tests != nullptr && models != nullptr) {
            for (int i = tests->ChildCount() - 1; i >= 0; --i) tests->GetChild(i)->SetParent(models, false);
        }
        if (!OnVoxelGameCompleted) OnVoxelGameCompleted = [this] { OnEditModelCompleted(); };
        AttachEditButtons();
        OnSelectedModel(1);
    }
    FitBackdrop(GetNode().FindDescendant("bg"), m_Camera.Get());
}

// [SECTION] Reset

OnPalettesViewItemClick VoxelGame::PaletteClickHandler() {
    Ref<VoxelGame> self(this);
    return [self](int32_t id, bool value) {
        if (VoxelGame* game = self.Get()) game->OnPalettesViewItemClick(id, value);
    };
}

void VoxelGame::ResetGame(Node* voxelObject, Node* targetTransform) {
    ResetGame(voxelObject, targetTransform, PaletteClickHandler());
}

void VoxelGame::ResetGame(Node* voxelObject, Node* targetTransform, kubrin::OnPalettesViewItemClick onClick) {
    VoxelGameBase::ResetGame(voxelObject, targetTransform);
    const int32_t voxelCount = static_cast<int32_t>(mVoxels.size());
    if (Record && Record->voxelTotal <= 0) {
        Record->voxelTotal = voxelCount;
        Record->Save();
    }

    GetNode().SetActive(true);
    if (PalettesView* view = m_PalettesView.Get()) view->Init(mPalettes, std::move(onClick));
    mFilledVoxelsOnTouch.clear();
    StopHintEffect();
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

    if (Record && Record->voxelFilled != static_cast<int32_t>(mVoxelFillSequence.size())) {
        Record->voxelFilled = static_cast<int32_t>(mVoxelFillSequence.size());
        Record->Save();
    }
    if (mCurPalette == 0) SetPalette(1, true);

    // The pose the model was authored with (or the default one).
    mInitPitch = Trackball::DefaultPitch;
    mInitYaw = Trackball::DefaultYaw;
    mInitPos = Vector3::Zero();
    const ModelInfo* info = voxelObject->GetComponent<ModelInfo>();
    Trackball* trackball = m_Trackball.Get();
    if (info != nullptr) {
        mInitPitch = info->m_Pitch;
        mInitYaw = info->m_Yaw;
        if (trackball != nullptr && info->m_Scale > 0.0f) trackball->SetMaxScale(trackball->MaxScale() / info->m_Scale);
        mVoxelBaseScale *= info->m_Scale;
        voxelObject->SetLocalScale(Vector3(mVoxelBaseScale, mVoxelBaseScale, mVoxelBaseScale));
        mInitPos = Vector3(info->m_PosX, info->m_PosY, 0.0f);
    }
    if (trackball != nullptr) trackball->ResetTransfrom(info);

    ShowModelInfo();   // also for a model that nothing was painted on yet

    if (Node* effect = m_HappyTimeFillEffectObj.Get()) {
        effect->SetLocalPosition(voxelObject->LocalPosition());
        effect->SetLocalRotation(voxelObject->LocalRotation());
        effect->SetLocalScale(voxelObject->LocalScale());
    }
}

void VoxelGame::RestoreFilledVoxels(const std::string& fileName, Node* voxelObject) {
    MeshTriangles triangles;
    MeshUVs uv2;
    const size_t count = mVoxels.size();
    auto restore = [&](int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= count) return;
        Voxel* voxel = mVoxels[static_cast<size_t>(index)].get();
        if (voxel->Filled) return;
        // Into the sequence only when painted, so a refused fill can never
        // put a voxel into the replay twice.
        if (FillVoxel(voxel, false, triangles, uv2)) mVoxelFillSequence.push_back(static_cast<uint16_t>(index));
    };
    mRestoring = true;
    if (mFilledVoxelsRecorder) {
        mFilledVoxelsRecorder->SetFileName(fileName);
        for (int32_t index : mFilledVoxelsRecorder->Read()) restore(index);
    }
    if (voxelObject != nullptr) {
        if (const ModelInfo* info = voxelObject->GetComponent<ModelInfo>())
            for (int32_t index : info->m_PreFilledVoxelIndexes) restore(index);
    }
    GiveBackUV2(uv2);
    CheckVoxelFilledJustNow(true);
    mRestoring = false;
}

// [SECTION] Filling and touches

bool VoxelGame::FillVoxel(Voxel* voxel, bool fromTouch, MeshTriangles& triangles, MeshUVs& uv2) {
    if (IsHappyTimePrepare) return false;
    return VoxelGameBase::FillVoxel(voxel, fromTouch, triangles, uv2);
}

void VoxelGame::OnFilledVoxel(Voxel* voxel, bool fromTouch) {
    if (fromTouch) {
        mFilledVoxelsOnTouch.push_back(voxel->Index);
        mVoxelFillSequence.push_back(static_cast<uint16_t>(voxel->Index));
        if (Record) {
            Record->voxelFilled = static_cast<int32_t>(mVoxelFillSequence.size());
            Record->dirty = true;
        }
    }
    if (mHintResult.hintingVoxel) StopHintEffect();
}

void VoxelGame::AppendTouchedVoxels() {
    if (mFilledVoxelsOnTouch.empty() || !mFilledVoxelsRecorder) return;
    // A failed append (logged by the recorder, and undone there) keeps the
    // indices, so the next touch end writes them again in the same order.
    if (mFilledVoxelsRecorder->Append(mFilledVoxelsOnTouch)) mFilledVoxelsOnTouch.clear();
}

void VoxelGame::OnTrackballTouchEnd() {
    VoxelGameBase::OnTrackballTouchEnd();
    AppendTouchedVoxels();
    if (mHappyHourPaletteBackup == 0) {
        const int32_t from = mCurPalette;
        if (CheckNextPalette() && m_PaletteSwitcher) ShowPaletteSwitcher(from, mCurPalette);
    }
    CheckPoseChanged();
}

void VoxelGame::ShowPaletteSwitcher(int32_t from, int32_t to) {
    Node* switcher = m_PaletteSwitcher.Get();
    if (switcher == nullptr) return;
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
    CheckPoseChanged();
}

void VoxelGame::OnTrackballLongClick(const Vector3& Pos) {
    VoxelGameBase::OnTrackballLongClick(Pos);
    if (VibrationSwitchOn()) AppUtils::Vibrate(AppUtils::LONG_PRESS_VIBRATION_MS);
}

void VoxelGame::OnTrackballTransform(Trackball& trackball) { VoxelGameBase::OnTrackballTransform(trackball); }

// [SECTION] Palettes

bool VoxelGame::SetPalette(int32_t palette, bool feedback) {
    const bool result = VoxelGameBase::SetPalette(palette, feedback);
    if (PalettesView* view = m_PalettesView.Get()) view->Select(palette, result);
    return result;
}

void VoxelGame::UpdatePaletteRestCount(int32_t palette, int32_t count, bool isCurrent) {
    if (isCurrent) SetText(m_PaletteRestCountText, std::to_string(count));
    if (count == 0) {
        if (PalettesView* view = m_PalettesView.Get()) view->SetDone(palette);
    }
}

void VoxelGame::UpdatePaletteViews(int32_t paletteRestCountChangedFlag) {
    VoxelGameBase::UpdatePaletteViews(paletteRestCountChangedFlag);
    ShowModelInfo();
}

void VoxelGame::ShowModelInfo() {
    if (!m_ModelInfoText) return;
    const size_t triangles = mMesh ? mMesh->Triangles().size() / 3 : 0;
    SetText(m_ModelInfoText, "voxel: " + std::to_string(mTotalRestCount) + "/" + std::to_string(mVoxels.size()) +
                                 "\ntriangle: " + std::to_string(triangles));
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
    if (Record) {
        if (!Record->GetFlag(ModelRecord::FLAG_COMPLETED)) Record->SetFlag(ModelRecord::FLAG_COMPLETED, true);
        if (Record->dirty) Record->Save();
    }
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
    mHappyHourPaletteBackup = mCurPalette;
    SetPalette(0, false);
    if (PalettesView* view = m_PalettesView.Get()) view->GetNode().SetActive(false);
    mHappyHourElapsedTime = 0;
    StartRoutine(HappyHourRoutine());
}

void VoxelGame::EndHappyHour() {
    SetPalette(mHappyHourPaletteBackup, false);
    mHappyHourPaletteBackup = 0;
    CheckNextPalette();
    if (PalettesView* view = m_PalettesView.Get()) view->GetNode().SetActive(true);
}

Routine VoxelGame::HappyHourRoutine() {
    while (mHappyHourPaletteBackup != 0) {
        SetText(m_PaletteRestCountText, "Happy Hour: " + std::to_string(mHappyHourElapsedTime) +
                                            "s / Rest: " + std::to_string(mTotalRestCount));
        ++mHappyHourElapsedTime;
        co_await WaitForSeconds(1.0f);
    }
}

// [SECTION] Pose

void VoxelGame::CheckPoseChanged() {
    if (!OnTrackballPoseChanged) return;
    const Trackball* trackball = m_Trackball.Get();
    const Node* target = mTargetTransform.Get();
    if (trackball == nullptr || target == nullptr) return;
    const Vector3& position = target->LocalPosition();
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

void VoxelGame::WriteTransformInfo(const char* label, float value) {
    Text* text = m_TransformInfoText.Get();
    if (text == nullptr) return;
    text->SetText(Trackball::ReplaceInfoLine(text->GetText(), label, value));
}

void VoxelGame::OnTrackballTranslate(const Vector3& position) {
    VoxelGameBase::OnTrackballTranslate(position);
    WriteTransformInfo("PosX:", position.x);
    WriteTransformInfo("PosY:", position.y);
}

void VoxelGame::OnTrackballRotate(float pitch, float yaw) {
    VoxelGameBase::OnTrackballRotate(pitch, yaw);
    WriteTransformInfo("Pitch:", pitch);
    WriteTransformInfo("Yaw:", yaw);
}

void VoxelGame::OnTrackballScale(float scale) {
    VoxelGameBase::OnTrackballScale(scale);
    WriteTransformInfo("Scale:", scale);
}

// [SECTION] Clear, fill all, replay

void VoxelGame::OnClearClicked() {
    const VoxelPlayback* playback = m_VoxelPlayback.Get();
    if ((playback != nullptr && playback->IsRecording()) || !mFilledVoxelsRecorder) return;
    Node* model = mVoxelObject.Get();
    if (model == nullptr) return;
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
    for (const VoxelRef& voxel : mVoxels) FillVoxel(voxel.get(), true, triangles, uv2);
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
        if (recordScreen)
            playback->StartPlayback(std::move(mVoxels), std::move(mVoxelFillSequence), mVoxelObject.Get(),
                                    m_Trackball.Get());
        else
            playback->ShowPlaybackEnd(mVoxelObject.Get(), m_Trackball.Get());
    }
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
    if (mFilledVoxelsRecorder) mFilledVoxelsRecorder->CloseFileStream();
}

// [SECTION] Developer scene

void VoxelGame::OnSelectedModel(int delta) {
    const VoxelPlayback* playback = m_VoxelPlayback.Get();
    if (playback != nullptr && playback->IsRecording()) return;
    Node* models = m_ModelsTransform.Get();
    if (models == nullptr || delta == 0) return;
    const int count = models->ChildCount();
    if (count == 0) return;
    const int step = delta > 0 ? 1 : -1;
    const int first = delta > 0 ? 0 : count - 1;
    auto named = [&](int i) {
        const std::string& name = models->GetChild(i)->Name();
        return name.empty() || name[0] != '_';
    };

    int selected = -1;
    bool passedActive = false;
    for (int n = 0; n < 2 * count && selected < 0; ++n) {
        const int i = ((first + step * n) % count + count) % count;
        if (!named(i)) continue;
        if (passedActive) {
            selected = i;
        } else if (models->GetChild(i)->ActiveSelf()) {
            if (mFirstTimeToSelectModel) selected = i;
            else passedActive = true;
        }
    }
    if (selected < 0) selected = count / 2;
    mFirstTimeToSelectModel = false;

    for (int i = 0; i < count; ++i)
        if (named(i)) models->GetChild(i)->SetActive(i == selected);
    Node* model = models->GetChild(selected);
    try {
        ResetGame(model, models, PaletteClickHandler());
    } catch (const std::exception& e) {
        // A broken test model must not take the developer scene down.
        Log::Error("VoxelGame", "cannot open model " + model->Name() + ": " + e.what());
    }
}

void VoxelGame::AttachEditButtons() {
    Node* canvas = GetNode().GetScene().Find("/VoxelGameScene/VoxelGameCanvas", true);
    if (canvas == nullptr) return;
    const Ref<VoxelGame> self(this);
    for (Button* button : canvas->GetComponentsInChildren<Button>(true)) {
        button->onClick.Add([self, name = button->GetNode().Name()] {
            if (VoxelGame* game = self.Get()) game->OnEditButtonClick(name);
        });
    }
}

void VoxelGame::OnEditButtonClick(const std::string& name) {
    if (name == "button_prev") OnPrevModel();
    else if (name == "button_next") OnNextModel();
    else if (name == "button_hint") OnHintButton();
    else if (name == "button_fill_all") OnFillAllClicked();
    else if (name == "button_clear") OnClearClicked();
    else if (name == "button_happy_hour") OnHappyHourButton();
    else if (name == "button_center") OnCenterButtonClicked();
    else if (name == "button_replay") StartPlayback(true);
    else if (name == "info_bg") OnInfoBgClicked();
}

void VoxelGame::OnEditModelCompleted() {
    // After the touch (or the reset) that finished it has run to its end.
    mReplayAnimated = !mRestoring;
    Invoke("StartEditReplay", 0.0f);
}

void VoxelGame::OnInfoBgClicked() {
    mInfoHided = !mInfoHided;
    const Vector3 offset = mInfoHided ? Vector3(-280.0f, 280.0f, 0.0f) : Vector3(280.0f, -280.0f, 0.0f);
    const Scene& scene = GetNode().GetScene();
    for (const char* path : {"/VoxelGameScene/VoxelGameCanvas/Infos", "/VoxelGameScene/VoxelGameCanvas/Buttons"}) {
        if (Node* node = scene.Find(path, true)) node->SetLocalPosition(node->LocalPosition() + offset);
    }
}

// [SECTION] Hints

void VoxelGame::StopHintEffect() {
    mHintResult.Reset();
    if (HintEffect* effect = m_HintEffect.Get()) effect->StopHint();
}

bool VoxelGame::CanHint() const {
    if (mHintResult.hintingVoxel) return false;
    if (mCurPalette <= 0 || static_cast<size_t>(mCurPalette) >= mPaletteRestCount.size()) return false;
    if (mPaletteRestCount[static_cast<size_t>(mCurPalette)] <= 0) return false;
    const auto& list = mPaletteVoxels[static_cast<size_t>(mCurPalette)];
    return !list.empty() && list[0] && !list[0]->Filled;
}

void VoxelGame::HintWithCurrentPalette() {
    if (!CanHint()) return;
    GetVoxelHint(mPaletteVoxels[static_cast<size_t>(mCurPalette)][0].get(), true, true);
}

bool VoxelGame::IsBetterHintResult(const HintResult& result, int32_t count, float maxArea, float total) {
    if (count != result.maxVisibleRayInFace) return count > result.maxVisibleRayInFace;
    if (maxArea != result.maxVisibleProjectionArea) return maxArea > result.maxVisibleProjectionArea;
    return total > result.totalVisibleProjectionArea;
}

void VoxelGame::CheckHintInRotation(const Voxel& voxel, const Ray& ray, float pitch, float yaw, float scale,
                                    HintResult& result, MeshTriangles& triangles, MeshVertices& vertices,
                                    MeshNormals& normals) {
    const Node* target = mTargetTransform.Get();
    const Node* model = mVoxelObject.Get();
    if (target == nullptr || model == nullptr) return;

    // W takes the view the candidate pose (this rotation, uniform scale
    // `scale`, the same offset) would give into the model's current pose, so
    // the model itself never moves during the search.
    const Matrix4x4 w = target->LocalToWorldMatrix() * Matrix4x4::Scale(Vector3::One() * (1.0f / scale)) *
                        Matrix4x4::Rotate(Trackball::CreateInverseRotation(pitch, yaw) * target->LocalRotation()) *
                        Matrix4x4::Scale(target->LocalScale()) * target->WorldToLocalMatrix();
    const Vector3 o = w.MultiplyPoint3x4(ray.origin);
    const Vector3 d = w.MultiplyVector(ray.direction).Normalized();

    int32_t bestCount = 0;
    float maxArea = 0.0f, total = 0.0f, facing = -1.0f;
    Vector3 normal = result.hintNormal;
    for (int k = 0; k < HintResult::Faces; ++k) {
        if ((voxel.FaceFlags & (1 << k)) == 0) continue;
        const float c = Vector3::Dot(d, result.normalsInWorld[static_cast<size_t>(k)]);
        if (!(c < 0.0f)) continue;   // turned away from the viewer
        const float f = -c;
        if (!(f > 0.5f * result.maxVisibleProjectionArea)) continue;   // cannot beat the best face
        if (f > facing) {
            facing = f;
            normal = Voxel::Normals[static_cast<size_t>(k)];
        }
        int32_t n = 0;
        for (const auto& row : result.pointsInWorldPerFace[static_cast<size_t>(k)]) {
            for (const Vector3& p : row) {
                ++result.collisionTestCount;
                // From the view plane through o, straight along the view.
                const Ray sample(p - d * Vector3::Dot(p - o, d), d);
                if (GetHitVoxel(sample, triangles, vertices, normals) == &voxel) ++n;
            }
        }
        bestCount = std::max(bestCount, n);
        const float fraction = static_cast<float>(n) * HintResult::InvDivideSquare;
        const float a = fraction * f;
        maxArea = std::max(maxArea, a);
        total += fraction * a;
    }

    if (!IsBetterHintResult(result, bestCount, maxArea, total)) return;
    result.maxVisibleRayInFace = bestCount;
    result.maxVisibleProjectionArea = maxArea;
    result.totalVisibleProjectionArea = total;
    result.pitch = pitch;
    result.yaw = yaw;
    result.hintNormal = normal;
    result.offset = o - model->LocalToWorldMatrix().MultiplyPoint3x4(voxel.Origin);
}

bool VoxelGame::GetVoxelHint(Voxel* voxel, bool motionToTarget, bool hintEffect) {
    if (voxel == nullptr || voxel->Index < 0 || static_cast<size_t>(voxel->Index) >= mVoxels.size() ||
        mVoxels[static_cast<size_t>(voxel->Index)].get() != voxel)
        return false;
    const Camera* camera = m_Camera.Get();
    Trackball* trackball = m_Trackball.Get();
    Node* model = mVoxelObject.Get();
    Node* target = mTargetTransform.Get();
    if (camera == nullptr || trackball == nullptr || model == nullptr || target == nullptr) return false;

    const Node& eye = camera->GetNode();
    const Ray ray(eye.Position(), eye.Forward());
    HintResult& r = mHintResult;
    r.Reset(*model, mVoxels[static_cast<size_t>(voxel->Index)]);
    float s = trackball->MaxScale() * 0.5f;
    MeshTriangles triangles;
    MeshVertices vertices;
    MeshNormals normals;
    auto check = [&](float pitch, float yaw) {
        CheckHintInRotation(*voxel, ray, pitch, yaw, s, r, triangles, vertices, normals);
    };

    for (size_t i = 0; i < PresetHintPitch.size(); ++i) check(PresetHintPitch[i], PresetHintYaw[i]);
    bool found = r.totalVisibleProjectionArea > 0.0f;
    if (!found) {
        for (int pitchOffset = 0; pitchOffset <= 10; pitchOffset += 5) {
            for (int yawOffset = 0; yawOffset <= 10; yawOffset += 5) {
                for (int u = -90; u <= 90; u += 15) {
                    const float pitch = Mathf::Clamp(static_cast<float>(pitchOffset + u), -85.0f, 85.0f);
                    for (int w = 0; w <= 345; w += 15) check(pitch, static_cast<float>(yawOffset + w));
                }
                if (r.totalVisibleProjectionArea > 0.0f) break;
            }
            if (r.totalVisibleProjectionArea > 0.0f) break;
        }
        found = r.totalVisibleProjectionArea > 0.0f;
        if (found) {
            // Around the best view; the ends follow the best view as it
            // improves (an inner loop's start is taken when it begins). The
            // cap only guards against a best view that kept moving forever.
            auto refine = [&](float range, float step) {
                int budget = 4096;
                for (float p = r.pitch - range; p <= r.pitch + range && budget > 0; p += step)
                    for (float y = r.yaw - range; y <= r.yaw + range && budget > 0; y += step, --budget)
                        check(Mathf::Clamp(p, -85.0f, 85.0f), y);
            };
            refine(15.0f, 3.0f);
            refine(3.0f, 0.5f);
        }
    }

    bool result = false;
    if (found) {
        if (r.totalVisibleProjectionArea < 0.5f) {
            // Poorly visible: come closer, and let any sample at the new
            // scale replace the stored numbers.
            s *= std::min(2.0f, 1.0f / r.totalVisibleProjectionArea);
            r.maxVisibleRayInFace = 0;
            check(r.pitch, r.yaw);
        }
        result = true;
        if (motionToTarget) {
            // The offset is in world units of the current pose; taking the
            // target's current scale out of it too (not only its rotation)
            // lands the voxel in the middle of the view at any zoom.
            const Vector3 o = target->InverseTransformVector(r.offset);
            const MyMatrix flight = MyMatrix::GetTranslate(target->LocalPosition())
                                        .Rotate(Trackball::CreateRotation(r.pitch, r.yaw))
                                        .Scale(s)
                                        .Translate(o)
                                        .Scale(1.0f / s)
                                        .Rotate(Trackball::CreateInverseRotation(r.pitch, r.yaw));
            trackball->MotionTo(flight.GetTranslation(), r.pitch, r.yaw, s, 2.0f, Damping::SlowFriction);
        }
    } else {
        // No view shows it: the marker still goes onto its first exposed face.
        for (int k = 0; k < HintResult::Faces; ++k) {
            if (voxel->FaceFlags & (1 << k)) {
                r.hintNormal = Voxel::Normals[static_cast<size_t>(k)];
                break;
            }
        }
    }

    if (hintEffect) {
        if (HintEffect* effect = m_HintEffect.Get()) {
            const Color color = static_cast<size_t>(mCurPalette) < mPalettes.size()
                                    ? mPalettes[static_cast<size_t>(mCurPalette)]
                                    : Color(1, 1, 1, 1);
            effect->StartHint(model, *voxel, r.hintNormal, color);
        }
    }
    return result;
}

// [SECTION] Template fields

void VoxelGame::Describe(ComponentType<VoxelGame>& type) {
    DescribeVoxelGameBase(type);
    type.Field("m_ModelInfoText", &VoxelGame::m_ModelInfoText)
        .Field("m_TransformInfoText", &VoxelGame::m_TransformInfoText)
        .Field("m_TestVoxelModels", &VoxelGame::m_TestVoxelModels)
        .Field("m_PaletteRestCountText", &VoxelGame::m_PaletteRestCountText)
        .Field("m_PalettesView", &VoxelGame::m_PalettesView)
        .Field("m_PaletteSwitcher", &VoxelGame::m_PaletteSwitcher)
        .Field("m_ModelsTransform", &VoxelGame::m_ModelsTransform)
        .Field("m_HintEffect", &VoxelGame::m_HintEffect)
        .Field("m_SwipeEffect", &VoxelGame::m_SwipeEffect)
        .Field("m_HappyTimeFillEffectObj", &VoxelGame::m_HappyTimeFillEffectObj)
        .Field("m_VoxelPlayback", &VoxelGame::m_VoxelPlayback);
}

}  // namespace kubrin
