#pragma once
// VoxelGameMain: the "VoxelGame" layer, the screen a model is coloured on.
// A tile opens it with message 30001 (extra: the model id, arg1: the bundle's
// source type, arg2: the start mode); the layer loads the model from its
// bundle into a fresh game scene and runs what surrounds the colouring: the
// free hints and the hint dialog, completion, the replay, the finished-model
// animation, the share sub-layer and the timed-bonus button. Every hide tears
// the game scene down, saving the record and the player's voxel count.
//
//   Message msg{VoxelGameMain::GAME_MODEL_ID, 2, VoxelGameMain::MODE_CONTINUE, "1001.cat"};
//   manager.PushLayer("VoxelGame", false, &msg);
//
// Node names the layer looks up under itself: "Head" (moved below the
// banner), "back", "rest_count", "tools" (with "hint" and "center"),
// "DebugButtons" (with "fill_all" when debug buttons are on),
// "ensure_complete", "HappyTime"; in the game scene: "VoxelGame" (the
// colouring core), "VoxelAnimation" (the finished-model animation's parent),
// "PlaybackCamera" (the camera the share panel captures and records).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "ui/LayerMain.h"

namespace kubrin {

class Bundle;
class Camera;
class Material;
class ModelRecord;
class NodeTemplate;
class PalettesView;
class Text;
class VoxelGame;
template <class T>
class ComponentType;

class VoxelGameMain : public LayerMain {
public:
    static constexpr int32_t GAME_MODEL_ID = 30001;
    static constexpr int32_t MODE_DEFAULT = 0;
    static constexpr int32_t MODE_CONTINUE = 1;
    static constexpr int32_t MODE_ANIMATION = 2;
    static constexpr int32_t MODE_REPLAY = 3;
    // The sheets' key of a model's name: this + the id after its number ("fox" of "2001.fox").
    static constexpr const char* LOCALIZATION_MODEL_NAME_PREFIX = "model_name_";
    static constexpr const char* ENSURE_BUTTON_COMPLETED = "ensure_complete";
    static constexpr const char* ENSURE_BUTTON_PLAYBACK = "ensure_playback";
    static constexpr const char* LAYER_NAME = "VoxelGame";

    // A model's name in the player's language from its id: "2017.ice_cream_van" takes the sheets'
    // "model_name_ice_cream_van", or else reads "Ice cream van".
    static std::string ModelTitle(const std::string& id);

    // The developer flag (--debug): the "fill_all" button exists only with it.
    static inline bool sDebugButtons = false;

    // [SECTION] Set in the scene
    std::vector<Ref<Node>> m_NavigationBars;     // the app's outside bars, hidden while colouring
    Ref<Node> m_HintRedDot;                      // badge; its child "title" shows the free hints left
    std::shared_ptr<const NodeTemplate> m_EnergySubLayer;   // none until the energy bar exists
    std::shared_ptr<Material> m_SkyboxLocal;
    Ref<Camera> m_MainCamera;
    Ref<Text> m_PaletteRestCountText;
    Ref<PalettesView> m_PalettesView;
    Ref<Node> m_PaletteSwitcher;
    std::shared_ptr<const NodeTemplate> m_VoxelGameScene;
    std::shared_ptr<const NodeTemplate> m_ShareSubLayer;    // "VoxelGame/ShareSubLayer"
    Ref<Node> m_CompleteEffect;                  // banner with the model's name and a burst
    Ref<Node> m_CanvasBackground;                // the app's backdrop, hidden so the model shows

    // [SECTION] Run-time state
    std::shared_ptr<Bundle> mBundle;
    Ref<Node> mVoxelGameScene;
    Ref<VoxelGame> mVoxelGame;
    Ref<Node> mCenterButton;
    Ref<Node> mEnsureButton;
    Ref<Node> mShareSubLayer;
    std::shared_ptr<const NodeTemplate> mVoxelAnimation;
    int32_t mId = 0;
    std::string mIdStr;
    int32_t mBundleSourceType = 0;
    int32_t mGameStartVoxelCount = 0;
    bool mHappyTimeRunning = false;

    // [SECTION] Layer hooks
    void OnShow() override;
    void OnHide() override;
    bool HandleMessage(const Message& msg) override;
    void OnClick(Node* clicked) override;
    bool OnBannerChange(int32_t bannerHeight) override;

    // [SECTION] Operations
    void StartGame(const std::shared_ptr<const NodeTemplate>& model);
    void CheckHint(bool consume);
    bool LoadVoxelAnimation();
    bool ShowVoxelAnimation();
    void ShowShareSubLayer(bool hasVoxelAnimation);
    void ShowEnergyLayer();
    void SetEnsureButton(bool show, const std::string& state = {});
    void DestroyVoxelGameKernal();

    // [SECTION] Callbacks
    void OnVoxelGameCompleted();
    void OnPlaybackCompleted();
    void OnTrackballPoseChanged(bool isInitPose);
    void OnPalettesViewItemClick(int32_t id, bool value);
    void OnEnergyFull();
    void OnStartHappyTime(bool isTriple);

    VoxelGame* Game() const;
    std::shared_ptr<ModelRecord> Record() const;

    static void Describe(ComponentType<VoxelGameMain>& type);

protected:
    void Awake() override;

private:
    Node* Child(std::string_view name) const;
    void ShowChild(std::string_view name, bool show) const;
    void ShowCompleteEffect(bool show);
    void SendStat(const char* code) const;
    void GoHome();
    bool StartReplayForVideo(std::function<void()> done);
    void GiveVideoHint();
};

// Registers "VoxelGameMain", "HintDialog" and "GameActionDialog".
void RegisterGameScreen();

}  // namespace kubrin
