/*
 * Runs the colouring game over a row of test models. Start moves the models under the game's model
 * node, wires the canvas buttons and opens the first model; from then on a click goes by button
 * name to a handler, and the previous and next handlers activate one child and pass it to
 * ResetGame. Finishing a model queues the replay message instead of replaying inside the finishing
 * call. mReplayingUnfinished ties the replay button, the playback's completion callback and the
 * model reset together, so that a replay of a half-painted model is ended once, by whichever comes
 * first.
 */
#include "app/EditVoxelGame.h"

#include <exception>
#include <string>

#include "core/Trackball.h"
#include "core/VoxelGameFields.h"
#include "core/VoxelPlayback.h"
#include "engine/render/Mesh.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/records/ModelRecordManager.h"
#include "ui/shell/Localization.h"

namespace kubrin {

EditVoxelGame::EditVoxelGame() {
    // Reads mReplayAnimated when the message runs, not when it is registered, so the flag has to
    // be set before the message is invoked.
    RegisterMessage("StartEditReplay", [this] { StartPlayback(mReplayAnimated); });
}

void EditVoxelGame::Describe(ComponentType<EditVoxelGame>& type) {
    DescribeFields(type);
    type.Field("m_ModelInfoText", &EditVoxelGame::m_ModelInfoText)
        .Field("m_TransformInfoText", &EditVoxelGame::m_TransformInfoText)
        .Field("m_TestVoxelModels", &EditVoxelGame::m_TestVoxelModels);
}

void EditVoxelGame::Start() {
    VoxelGame::Start();
    // The developer scene keeps every model's progress under record 0.
    Record = ModelRecordManager::GetInstance().GetRecord(0);
    Node* models = m_ModelsTransform.Get();
    if (Node* tests = m_TestVoxelModels.Get(); tests != nullptr && models != nullptr) {
        // From the last child down: reparenting takes a child out of this list, and counting
        // upwards would then skip the one that slid into its place.
        for (int i = tests->ChildCount() - 1; i >= 0; --i) tests->GetChild(i)->SetParent(models, false);
    }
    // A completion handler set before Start is kept.
    if (!OnVoxelGameCompleted) OnVoxelGameCompleted = [this] { OnEditModelCompleted(); };
    AttachEditButtons();
    // Comes after the record is set and the models are moved, since it opens a model at once. With
    // mFirstTimeToSelectModel still true it opens the active model itself, not the one after it.
    OnSelectedModel(1);
}

// Also for a model that nothing was painted on yet.
void EditVoxelGame::OnModelReset() {
    if (mReplayingUnfinished) {   // another model (or a clear) took over from the replay
        mReplayingUnfinished = false;
        // ReturnFromReplay clears the flag before it resets the game, so a reset from there does
        // not come here and replace the callback that may be running at that moment.
        if (VoxelPlayback* playback = m_VoxelPlayback.Get()) playback->SetOnPlaybackCompleted(nullptr);
    }
    ShowModelInfo();
}

void EditVoxelGame::OnSelectedModel(int delta) {
    const VoxelPlayback* playback = m_VoxelPlayback.Get();
    if (playback != nullptr && playback->IsRecording()) return;
    Node* models = m_ModelsTransform.Get();
    if (models == nullptr || delta == 0) return;
    const int count = models->ChildCount();
    if (count == 0) return;
    // Only the sign of delta counts: 5 moves one model on, just as 1 does.
    const int step = delta > 0 ? 1 : -1;
    const int first = delta > 0 ? 0 : count - 1;
    auto named = [&](int i) {
        const std::string& name = models->GetChild(i)->Name();
        return name.empty() || name[0] != '_';
    };

    // Two laps, because the active model may be the last one met on the first. With three models,
    // the third active and delta 1, n = 2 finds the active one and n = 3 wraps to index 0. A lone
    // active model is met again on the second lap and so selects itself.
    int selected = -1;
    bool passedActive = false;
    for (int n = 0; n < 2 * count && selected < 0; ++n) {
        // The remainder of a negative number is negative in C++, hence the added count: going back
        // through three children, n = 4 gives 2 - 4 = -2, then -2 + 3 = 1.
        const int i = ((first + step * n) % count + count) % count;
        if (!named(i)) continue;
        if (passedActive) {
            selected = i;
        } else if (models->GetChild(i)->ActiveSelf()) {
            if (mFirstTimeToSelectModel) selected = i;
            else passedActive = true;
        }
    }
    // Still -1 only when no model was active, since an active one leads to a selection by the end
    // of the second lap.
    if (selected < 0) {
        bool any = false;
        for (int i = 0; i < count; ++i) any = any || named(i);
        if (!any) return;   // nothing to play: the scene says so
        selected = count / 2;
    }
    mFirstTimeToSelectModel = false;

    // Children whose names begin with "_" keep the active state they had.
    for (int i = 0; i < count; ++i)
        if (named(i)) models->GetChild(i)->SetActive(i == selected);
    Node* model = models->GetChild(selected);
    try {
        // The child is already active here, so if opening it throws, the next press still steps on
        // from it.
        ResetGame(model, models, PaletteClickHandler());
    } catch (const std::exception& e) {
        // A broken test model must not take the developer scene down.
        Log::Error("VoxelGame", "cannot open model " + model->Name() + ": " + e.what());
    }
}

void EditVoxelGame::AttachEditButtons() {
    Node* canvas = GetNode().GetScene().Find("/VoxelGameScene/VoxelGameCanvas", true);
    if (canvas == nullptr) return;
    const Ref<EditVoxelGame> self(this);
    for (Button* button : canvas->GetComponentsInChildren<Button>(true)) {
        // The name is copied when the listener is added, so renaming the node later does not
        // change what its button does. Names that OnEditButtonClick does not list do nothing.
        button->onClick.Add([self, name = button->GetNode().Name()] {
            if (EditVoxelGame* game = self.Get()) game->OnEditButtonClick(name);
        });
    }
}

void EditVoxelGame::OnEditButtonClick(const std::string& name) {
    if (name == "button_prev") OnPrevModel();
    else if (name == "button_next") OnNextModel();
    else if (name == "button_hint") OnHintButton();
    else if (name == "button_fill_all") OnFillAllClicked();
    else if (name == "button_clear") OnClearClicked();
    else if (name == "button_happy_hour") OnHappyHourButton();
    else if (name == "button_center") OnCenterButtonClicked();
    else if (name == "button_replay") OnReplayButton();
    else if (name == "info_bg") OnInfoBgClicked();
}

void EditVoxelGame::OnEditModelCompleted() {
    // A model completed by restoring its progress is shown finished at once; one completed by
    // painting replays cube by cube.
    mReplayAnimated = !IsRestoring();
    // A finished model's replay ends on the finished model.
    if (VoxelPlayback* playback = m_VoxelPlayback.Get()) playback->SetOnPlaybackCompleted(nullptr);
    Invoke("StartEditReplay", 0.0f);
}

void EditVoxelGame::OnReplayButton() {
    // A second press during such a replay ends it early.
    if (mReplayingUnfinished) {
        ReturnFromReplay();
        return;
    }
    if (!mVoxelObject) return;   // no model open: nothing was painted
    VoxelPlayback* playback = m_VoxelPlayback.Get();
    // A finished model (or one whose replay shows already) replays as its completion does.
    if (playback == nullptr || mTotalRestCount == 0 || !GetNode().ActiveSelf()) {
        StartPlayback(true);
        return;
    }
    // Set before StartPlayback, because the completion callback does nothing while the flag is
    // false.
    mReplayingUnfinished = true;
    const Ref<EditVoxelGame> self(this);
    // Left in place after use (it runs inside the playback's own call): it
    // acts only while this replay is the one showing.
    playback->SetOnPlaybackCompleted([self] {
        if (EditVoxelGame* game = self.Get(); game != nullptr && game->mReplayingUnfinished) game->ReturnFromReplay();
    });
    StartPlayback(true);
}

// The replay's model ends as painted so far: the same model opens again with
// its progress, which every lift of the finger wrote.
void EditVoxelGame::ReturnFromReplay() {
    mReplayingUnfinished = false;
    Node* model = mVoxelObject.Get();
    Node* models = m_ModelsTransform.Get();
    if (model == nullptr || models == nullptr) return;
    try {
        ResetGame(model, models, PaletteClickHandler());
    } catch (const std::exception& e) {
        Log::Error("VoxelGame", "cannot open model " + model->Name() + ": " + e.what());
    }
}

void EditVoxelGame::OnInfoBgClicked() {
    // The two offsets cancel out, so a panel at (100, -50) goes to (-180, 230) and comes back
    // exactly on the next click.
    mInfoHided = !mInfoHided;
    const Vector3 offset = mInfoHided ? Vector3(-280.0f, 280.0f, 0.0f) : Vector3(280.0f, -280.0f, 0.0f);
    const Scene& scene = GetNode().GetScene();
    for (const char* path : {"/VoxelGameScene/VoxelGameCanvas/Infos", "/VoxelGameScene/VoxelGameCanvas/Buttons"}) {
        if (Node* node = scene.Find(path, true)) node->SetLocalPosition(node->LocalPosition() + offset);
    }
}

void EditVoxelGame::ShowModelInfo() {
    if (!m_ModelInfoText) return;
    // Three indices make one triangle, so 36 indices count as 12; without a mesh the count is 0.
    const size_t triangles = mMesh ? mMesh->Triangles().size() / 3 : 0;
    const std::string pattern = Localization::Instance().GetText("dev_info_model", "Left: {0}/{1}\\nTriangles: {2}");
    SetText(m_ModelInfoText, Localization::Format(pattern, {std::to_string(mTotalRestCount), std::to_string(mVoxels.size()),
                                                            std::to_string(triangles)}));
}

void EditVoxelGame::WriteTransformInfo(const char* label, float value) {
    Text* text = m_TransformInfoText.Get();
    if (text == nullptr) return;
    // The text on screen is the only store of these values: it is read back, changed for one label
    // and set again.
    text->SetText(Trackball::ReplaceInfoLine(text->GetText(), label, value));
}

void EditVoxelGame::OnTrackballTranslate(const Vector3& position) {
    VoxelGame::OnTrackballTranslate(position);
    WriteTransformInfo("PosX:", position.x);
    WriteTransformInfo("PosY:", position.y);
}

void EditVoxelGame::OnTrackballRotate(float pitch, float yaw) {
    VoxelGame::OnTrackballRotate(pitch, yaw);
    WriteTransformInfo("Pitch:", pitch);
    WriteTransformInfo("Yaw:", yaw);
}

void EditVoxelGame::OnTrackballScale(float scale) {
    VoxelGame::OnTrackballScale(scale);
    WriteTransformInfo("Scale:", scale);
}

void EditVoxelGame::UpdatePaletteViews(int32_t paletteRestCountChangedFlag) {
    // The base runs first, so the counts shown are the ones it leaves behind.
    VoxelGame::UpdatePaletteViews(paletteRestCountChangedFlag);
    ShowModelInfo();
}

}  // namespace kubrin
