#pragma once
// EditVoxelGame: the colouring game as the developer scene "[Edit]VoxelGame"
// runs it. On top of the game screen's VoxelGame it walks through the scene's
// test models (previous and next, wrapping; names beginning with "_" are not
// models), wires the scene's buttons by node name, slides the developer panels
// away and back, shows the voxel and triangle counts and the pose values in
// the developer texts, keeps every model's progress under record 0, and hands
// a finished model to the replay. A replay asked for on a model still to
// finish returns to painting it when it ends.
#include <string>

#include "core/VoxelGame.h"

namespace kubrin {

class EditVoxelGame : public VoxelGame {
public:
    static constexpr const char* EDIT_SCENE_NAME = "[Edit]VoxelGame";

    EditVoxelGame();

    // [SECTION] Scene values
    Ref<Text> m_ModelInfoText;        // optional developer text (voxel and triangle counts)
    Ref<Text> m_TransformInfoText;    // optional developer text (pose values)
    Ref<Node> m_TestVoxelModels;      // models of the developer scene

    // [SECTION] Buttons
    void OnNextModel() { OnSelectedModel(1); }
    void OnPrevModel() { OnSelectedModel(-1); }
    void OnSelectedModel(int delta);
    void OnInfoBgClicked();
    // Replays what was painted so far; on a model still to finish, the end of
    // the replay (or Replay again) opens the same model to paint on.
    void OnReplayButton();

    // [SECTION] Overrides: the developer texts
    void UpdatePaletteViews(int32_t paletteRestCountChangedFlag) override;
    void OnTrackballTranslate(const Vector3& position) override;
    void OnTrackballRotate(float pitch, float yaw) override;
    void OnTrackballScale(float scale) override;

    // [SECTION] Run-time state
    bool mInfoHided = false;
    bool mFirstTimeToSelectModel = true;
    bool mReplayAnimated = true;      // the next replay: animated, or the finished model at once
    bool mReplayingUnfinished = false;   // a replay of a model still to finish is showing

    static void Describe(ComponentType<EditVoxelGame>& type);

protected:
    void Start() override;
    void OnModelReset() override;

private:
    void AttachEditButtons();
    void OnEditButtonClick(const std::string& name);
    // After the touch (or the reset) that finished it has run to its end.
    void OnEditModelCompleted();
    void ReturnFromReplay();
    void ShowModelInfo();
    void WriteTransformInfo(const char* label, float value);
};

}  // namespace kubrin
