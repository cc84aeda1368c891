/*
 * Runs the colouring screen from opening a model to sharing it. OnShow instantiates the game scene
 * and wires its callbacks; HandleMessage then names the model and starts it in one of its modes.
 * Completion leads to the replay, then to the energy step and the animation if the bundle holds
 * one, and to the share panel. DestroyVoxelGameKernal settles the voxel count and saves the record
 * when the animation replaces the game or the layer hides; from then on Game() and Record() give
 * null. Callbacks hold a weak handle to the layer, so late ones do nothing.
 */
#include "game/VoxelGameMain.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>

#include "core/ModelInfo.h"
#include "core/PalettesView.h"
#include "core/Trackball.h"
#include "core/VoxelGame.h"
#include "core/VoxelPlayback.h"
#include "engine/io/Bundle.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameDialogs.h"
#include "catalog/BundleUtils.h"
#include "game/records/ModelRecordManager.h"
#include "game/share/RecorderHelper.h"
#include "game/share/ScreenshotSwitch.h"
#include "game/share/ShareSubLayer.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "net/UacConstants.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/Message.h"
#include "ui/SceneUtil.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/Localization.h"

// GCC 12 follows the weak handles the callbacks below capture through
// std::function's copies and reports a release of the shared link as a use
// after free; the link's count keeps it alive, so the warning is off here.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

namespace kubrin {

namespace {

constexpr const char* kLabel = "VoxelGameMain";

// The number before the first dot of a model id ("1001.cat" -> 1001); 0 when none.
int32_t NumericIdOf(const std::string& id) {
    // A number too large for 32 bits counts as none and gives 0, like an id with no leading digits
    // such as "cat".
    int32_t value = 0;
    const char* end = id.data() + id.size();
    const auto result = std::from_chars(id.data(), end, value);
    return result.ec == std::errc() ? value : 0;
}

}  // namespace

// "1001.red_cat" is looked up under the prefix plus "red_cat" and falls back to "Red cat"; an id
// without a dot is used whole.
std::string VoxelGameMain::ModelTitle(const std::string& id) {
    const size_t dot = id.find('.');
    const std::string name = dot == std::string::npos ? id : id.substr(dot + 1);
    std::string fallback = name;
    std::replace(fallback.begin(), fallback.end(), '_', ' ');
    // The cast matters for bytes above 127, such as those of UTF-8 letters: toupper is undefined
    // for a negative char.
    if (!fallback.empty()) fallback[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fallback[0])));
    return Localization::Instance().GetText(LOCALIZATION_MODEL_NAME_PREFIX + name, fallback);
}

void VoxelGameMain::Describe(ComponentType<VoxelGameMain>& type) {
    DescribeLayerFields(type);
    type.Field("m_NavigationBars", &VoxelGameMain::m_NavigationBars)
        .Field("m_HintRedDot", &VoxelGameMain::m_HintRedDot)
        .Field("m_EnergySubLayer", &VoxelGameMain::m_EnergySubLayer)
        .Field("m_SkyboxLocal", &VoxelGameMain::m_SkyboxLocal)
        .Field("m_MainCamera", &VoxelGameMain::m_MainCamera)
        .Field("m_PaletteRestCountText", &VoxelGameMain::m_PaletteRestCountText)
        .Field("m_PalettesView", &VoxelGameMain::m_PalettesView)
        .Field("m_PaletteSwitcher", &VoxelGameMain::m_PaletteSwitcher)
        .Field("m_VoxelGameScene", &VoxelGameMain::m_VoxelGameScene)
        .Field("m_ShareSubLayer", &VoxelGameMain::m_ShareSubLayer)
        .Field("m_CompleteEffect", &VoxelGameMain::m_CompleteEffect)
        .Field("m_CanvasBackground", &VoxelGameMain::m_CanvasBackground);
}

Node* VoxelGameMain::Child(std::string_view name) const { return SceneUtil::FindChild(&GetNode(), name); }

void VoxelGameMain::ShowChild(std::string_view name, bool show) const {
    if (Node* node = Child(name)) node->SetActive(show);
}

VoxelGame* VoxelGameMain::Game() const { return mVoxelGame.Get(); }

std::shared_ptr<ModelRecord> VoxelGameMain::Record() const {
    const VoxelGame* game = Game();
    return game != nullptr ? game->Record : nullptr;
}

void VoxelGameMain::SendStat(const char* code) const { AppUtils::Upload101(code, "", "", int64_t(mId)); }

void VoxelGameMain::Awake() {
    LayerMain::Awake();
    // Ends the timed bonus when the Invoke made in OnStartHappyTime falls due: it repeats the game
    // call that began the bonus and brings back the tools and the back button hidden there.
    RegisterMessage("EndHappyTime", [this] {
        mHappyTimeRunning = false;
        if (VoxelGame* game = Game()) game->OnHappyHourButton();
        ShowChild("tools", true);
        ShowChild("back", true);
        canEscape = true;
    });
    // Both nodes are looked up once and kept. The second has to be, as SetEnsureButton renames it
    // and a later search for its first name could miss it.
    mCenterButton = Child("center");
    mEnsureButton = Child(ENSURE_BUTTON_COMPLETED);
    // A player's build never carries the button that finishes a model unpainted.
    if (!sDebugButtons) {
        if (Node* fillAll = Child("fill_all")) DestroyImmediate(fillAll);
    }
}

// [SECTION] Showing and hiding

void VoxelGameMain::OnShow() {
    LayerMain::OnShow();
    canEscape = true;
    // The beginner tips come with the small dialogs; nothing is offered yet.
    for (const Ref<Node>& bar : m_NavigationBars)
        if (Node* node = bar.Get()) node->SetActive(false);
    if (Node* bg = m_CanvasBackground.Get()) bg->SetActive(false);
    for (const char* name : {"back", "rest_count", "tools", "DebugButtons"}) ShowChild(name, true);
    if (PalettesView* palettes = m_PalettesView.Get()) palettes->GetNode().SetActive(true);
    ShowChild("HappyTime", false);
    SetEnsureButton(false);
    ShowCompleteEffect(false);
    // Left in place, the previous model's animation would make LoadVoxelAnimation answer yes for
    // the new one.
    mBundle.reset();
    mVoxelAnimation.reset();

    if (!m_VoxelGameScene) {
        Log::Error(kLabel, "no game scene template");
        return;
    }
    Node* scene = m_VoxelGameScene->Instantiate(GetNode().GetScene());
    if (scene == nullptr) return;
    SceneUtil::RemovePostfixCloneOfName(scene);
    scene->SetActive(true);
    mVoxelGameScene = scene;
    Node* gameNode = scene->Find("VoxelGame");
    VoxelGame* game = gameNode != nullptr ? gameNode->GetComponent<VoxelGame>() : nullptr;
    if (game == nullptr) {
        Log::Error(kLabel, "the game scene has no VoxelGame");
        return;
    }
    mVoxelGame = game;
    // The game comes from its own scene template, so the camera and palette objects that this
    // layer refers to are handed to it here, before a model is started.
    game->m_Camera = m_MainCamera;
    game->m_PaletteRestCountText = m_PaletteRestCountText;
    game->m_PalettesView = m_PalettesView;
    game->m_PaletteSwitcher = m_PaletteSwitcher;
    const Ref<VoxelGameMain> self(this);
    game->OnVoxelGameCompleted = [self] {
        if (VoxelGameMain* layer = self.Get()) layer->OnVoxelGameCompleted();
    };
    if (VoxelPlayback* playback = game->m_VoxelPlayback.Get())
        playback->SetOnPlaybackCompleted([self] {
            if (VoxelGameMain* layer = self.Get()) layer->OnPlaybackCompleted();
        });
}

// The order matters: recording stops while the game scene still exists, the game is settled and
// saved before its scene is destroyed, and the bundle is unloaded last, after the scene and the
// animation template taken from it have been given up.
void VoxelGameMain::OnHide() {
    LayerMain::OnHide();
    AdManager::hideBanner();
    AdManager::ShowFullScreenAd(AdManager::AD_CHANGE_LAYER_FULL_SCREEN, FULLSCREEN_ENTRANCE::CHANGE_LAYER_FINISH_COLOR);
    for (const Ref<Node>& bar : m_NavigationBars)
        if (Node* node = bar.Get()) node->SetActive(true);
    if (Node* bg = m_CanvasBackground.Get()) bg->SetActive(true);
    // The panel's stop also gives the game back its pace and frame rate.
    if (ShareSubLayer* panel = mShareSubLayer ? mShareSubLayer->GetComponent<ShareSubLayer>() : nullptr)
        panel->StopRecordingVideo();
    RecorderHelper::StopRecording();
    CancelInvoke("EndHappyTime");
    mHappyTimeRunning = false;

    if (Node* share = mShareSubLayer.Get()) Destroy(share);
    mShareSubLayer = nullptr;
    if (Node* scene = mVoxelGameScene.Get()) {
        DestroyVoxelGameKernal();
        Destroy(scene);
    }
    mVoxelGameScene = nullptr;
    mVoxelAnimation.reset();
    mGameStartVoxelCount = 0;
    if (mBundle) {
        BundleUtils::Unload(mIdStr, mBundleSourceType, true);
        mBundle.reset();
    }
}

// [SECTION] Opening a model

bool VoxelGameMain::HandleMessage(const Message& msg) {
    if (msg.what != GAME_MODEL_ID) return false;
    // The message carries the model id as text in `extra`, the bundle's source type in `arg1` and
    // the opening mode in `arg2`. OnShow must have run, since without its game nothing is started.
    mIdStr = msg.extra;
    mId = NumericIdOf(mIdStr);
    if (DataController::Instance().HappyTimeEnable()) SendStat(StatCode::VOXEL_HAPPY_SHOW);
    mBundleSourceType = msg.arg1;
    const int32_t mode = msg.arg2;
    mBundle = BundleUtils::GetBundle(mIdStr, mBundleSourceType);
    if (mBundle) {
        const std::shared_ptr<const NodeTemplate> model = BundleUtils::LoadModelTemplate(mBundle, mIdStr);
        VoxelGame* game = Game();
        if (mode == MODE_ANIMATION && game != nullptr) {
            // Restoring a finished record completes the model again; with the handler removed,
            // that does not bring up the completion buttons. This mode does not put it back.
            game->OnVoxelGameCompleted = nullptr;
            StartGame(model);
            ShowChild("back", false);
            ShowChild("tools", false);
            const std::shared_ptr<ModelRecord> record = Record();
            // A record charged earlier goes straight to the animation. Otherwise a playback is
            // started and the energy step shown, which sets that flag once the energy is full.
            if (record && record->IsCharged()) {
                ShowVoxelAnimation();
            } else if (Game() != nullptr) {
                Game()->StartPlayback(false);
                ShowEnergyLayer();
            }
        } else if (mode == MODE_REPLAY && game != nullptr) {
            // The handler is set aside while the finished model is restored and cleared, then put
            // back so that painting it again counts as a completion.
            const auto completed = game->OnVoxelGameCompleted;
            game->OnVoxelGameCompleted = nullptr;
            StartGame(model);
            game->OnClearClicked();
            game->OnVoxelGameCompleted = completed;
            // Starts the session's count at zero after the clearing: if 300 voxels are filled on
            // closing, all 300 are added to the player's count.
            mGameStartVoxelCount = 0;
        } else {
            StartGame(model);
        }
    } else {
        Log::Warning(kLabel, "no bundle for model " + mIdStr);
    }
    if (Game() != nullptr) {
        // Read after the model is started, because the record arrives with it. If the animation
        // has replaced the game, this is skipped and the button stays as OnShow left it, hidden.
        const std::shared_ptr<ModelRecord> record = Record();
        ShowChild("HappyTime", DataController::Instance().HappyTimeEnable() && !(record && record->IsCompleted()));
    }
    return true;
}

// Puts a model into the game scene and ties it to its saved record. Without a template, a game or
// a models node it returns with nothing changed.
void VoxelGameMain::StartGame(const std::shared_ptr<const NodeTemplate>& model) {
    VoxelGame* game = Game();
    if (!model || game == nullptr) return;
    Node* models = game->m_ModelsTransform.Get();
    if (models == nullptr) return;
    // Gathered first, because destroying a child while walking the list would change the list.
    // Children whose names begin with an underscore are kept.
    std::vector<Node*> old;
    for (Node* child : models->Children())
        if (child->Name().empty() || child->Name()[0] != '_') old.push_back(child);
    for (Node* child : old) DestroyImmediate(child);

    Node* node = model->Instantiate(models);
    if (node == nullptr) return;
    node->SetName(std::to_string(mId));
    std::shared_ptr<ModelRecord> record = ModelRecordManager::GetInstance().GetRecord(mId);
    if (record->name.empty()) record->name = node->Name();
    game->Record = record;
    if (LoadVoxelAnimation()) record->SetFlag(ModelRecord::FLAG_HAS_ANIMATION, true);
    // Taken before the reset so that the minimum below can lower it but not raise it. With 120
    // recorded and 100 restored it ends at 100, so closing at 150 adds 50 voxels, not 30.
    mGameStartVoxelCount = record->voxelFilled;
    const Ref<VoxelGameMain> self(this);
    try {
        game->ResetGame(node, models, [self](int32_t id, bool value) {
            if (VoxelGameMain* layer = self.Get()) layer->OnPalettesViewItemClick(id, value);
        });
    } catch (const std::exception& e) {
        Log::Error(kLabel, "cannot open model " + mIdStr + ": " + e.what());
    }
    // A record that counted more than its filled-voxel file holds (the file
    // lost its tail) is corrected by the reset; starting from the stale count
    // would take the difference off the player's voxel count on closing.
    mGameStartVoxelCount = std::min(mGameStartVoxelCount, record->voxelFilled);
    // On a fresh game this is attached only after the reset, so the direct call below is what
    // gives the centre button its starting state.
    game->OnTrackballPoseChanged = [self](bool isInitPose) {
        if (VoxelGameMain* layer = self.Get()) layer->OnTrackballPoseChanged(isInitPose);
    };
    CheckHint(false);
    OnTrackballPoseChanged(true);
    if (Node* energy = GetNode().FindChild("EnergySubLayer")) Destroy(energy);
}

// [SECTION] Hints

void VoxelGameMain::CheckHint(bool consume) {
    VoxelGame* game = Game();
    if (game == nullptr) return;
    GameData& data = GameData::GetInstance();
    const int32_t consumed = data.GetInt(KeyDef::GD_HINT_FREE_CONSUMED_COUNT, 0);
    int32_t left = KeyDef::GD_HINT_FREE_COUNT - consumed;
    Node* redDot = m_HintRedDot.Get();
    // When the game has no hint to give, nothing is spent and the call goes on to refresh the
    // badge.
    if (consume && game->CanHint()) {
        // With none left a video is offered, and the stored count stays as it is until
        // GiveVideoHint runs.
        if (left <= 0) {
            const Ref<VoxelGameMain> self(this);
            if (LayerManager* manager = Manager())
                HintDialog::Show(*manager, [self] {
                    if (VoxelGameMain* layer = self.Get()) layer->GiveVideoHint();
                });
            if (redDot != nullptr) redDot->SetActive(false);
            return;
        }
        game->HintWithCurrentPalette();
        SendStat(StatCode::VOXEL_LOCATE);
        data.SetInt(KeyDef::GD_HINT_FREE_CONSUMED_COUNT, consumed + 1);
        --left;
    }
    if (redDot == nullptr) return;
    redDot->SetActive(left > 0);
    if (left > 0) SceneUtil::SetText(redDot->FindDescendant("title"), std::to_string(left));
}

void VoxelGameMain::GiveVideoHint() {
    VoxelGame* game = Game();
    if (game == nullptr) return;
    game->HintWithCurrentPalette();
    SendStat(StatCode::VOXEL_LOCATE);
    // Set to 1, not 0, because the hint just given is already one of the new allowance: were the
    // free count 3, the badge would now show 2.
    GameData::GetInstance().SetInt(KeyDef::GD_HINT_FREE_CONSUMED_COUNT, 1);
    CheckHint(false);
}

// [SECTION] Buttons

void VoxelGameMain::OnClick(Node* clicked) {
    if (clicked == nullptr || !CanClick()) return;
    const std::string& name = clicked->Name();
    VoxelGame* game = Game();
    if (name == "back") {
        PopLayer();
    } else if (name == "center") {
        if (game != nullptr) game->OnCenterButtonClicked();
        OnTrackballPoseChanged(true);
    } else if (name == "hint") {
        CheckHint(true);
        AppUtils::UACTrackEvent(UacConstants::VOXEL_LOCATE);
    } else if (name == ENSURE_BUTTON_COMPLETED) {
        // The ensure button is one node with two jobs, told apart by its current name. Under this
        // name it starts the replay; under the playback name it moves on to the energy step.
        ShowCompleteEffect(false);
        if (game != nullptr) {
            SetEnsureButton(false);
            game->StartPlayback(true);
            ShowChild("tools", false);
        }
    } else if (name == ENSURE_BUTTON_PLAYBACK) {
        AdManager::ShowFullScreenAd(AdManager::AD_CHANGE_LAYER_FULL_SCREEN, FULLSCREEN_ENTRANCE::CHANGE_LAYER_PLAYBACK);
        ShowEnergyLayer();
    } else if (name == "home") {
        GoHome();
    } else if (name == "fill_all") {
        if (game != nullptr) game->OnFillAllClicked();
    } else if (name == "HappyTime") {
        // The timed-bonus dialogs come with the timed bonus itself.
        Log::Info(kLabel, GameData::GetInstance().GetBool(KeyDef::GD_HAPPY_HOUR_GUIDE_FINISH)
                              ? "the timed-bonus dialog is not built yet"
                              : "the timed-bonus guide is not built yet");
    }
}

void VoxelGameMain::GoHome() {
    if (LayerManager* manager = Manager())
        manager->PushLayer("Recommend", Message{MsgCode::MSG_FINISH_COLOR_AND_TURN_TO_RECOMMEND, 0, 0, {}});
}

void VoxelGameMain::OnPalettesViewItemClick(int32_t id, bool value) {
    if (VoxelGame* game = Game()) game->OnPalettesViewItemClick(id, value);
}

void VoxelGameMain::OnTrackballPoseChanged(bool isInitPose) {
    Node* center = mCenterButton.Get();
    if (center == nullptr) return;
    SceneUtil::SetButtonEnabled(center, !isInitPose);
    // Dimmed while there is nothing to re-centre.
    if (auto* group = center->GetComponent<CanvasGroup>()) group->alpha = isInitPose ? 0.45f : 1.0f;
}

bool VoxelGameMain::OnBannerChange(int32_t bannerHeight) {
    if (RectTransform* head = SceneUtil::FindChildRectTransform(&GetNode(), "Head")) {
        // A banner of height 90 puts the head at y = -90, and a height of 0 brings it back to 0; x
        // is kept.
        const Vector2 at = head->AnchoredPosition();
        head->SetAnchoredPosition({at.x, -static_cast<float>(bannerHeight)});
    }
    return true;
}

// [SECTION] Completion, replay and the finished-model animation

void VoxelGameMain::OnVoxelGameCompleted() {
    canEscape = false;
    AdManager::hideBanner();
    for (const char* name : {"back", "rest_count", "DebugButtons"}) ShowChild(name, false);
    if (mHappyTimeRunning) {
        // Cancelled because its handler would show the back button again, which was hidden just
        // above.
        CancelInvoke("EndHappyTime");
        mHappyTimeRunning = false;
        ShowChild("tools", true);
        canEscape = true;
    }
    VoxelGame* game = Game();
    const std::shared_ptr<ModelRecord> record = Record();
    // Celebrates and reports a finish only if this session painted something: a record that
    // started at 500 and still stands at 500 fails the test and just gets the button.
    if (game != nullptr && record && record->voxelFilled > mGameStartVoxelCount) {
        game->OnCenterButtonClicked();
        OnTrackballPoseChanged(true);
        ShowCompleteEffect(true);
        SendStat(StatCode::VOXEL_COLOR_FINISH);
        AppUtils::UACTrackEventTotalCount(UacConstants::VOXEL_COLOR_TFINISH5, 5);
        AppUtils::UACTrackEvent(UacConstants::VOXEL_COLOR_DFINISH2, 2);
    }
    SetEnsureButton(true, ENSURE_BUTTON_COMPLETED);
    ShowChild("HappyTime", false);
}

// A short celebration: the model's name on a banner (in the player's language), and the burst the
// effect template animates.
void VoxelGameMain::ShowCompleteEffect(bool show) {
    Node* effect = m_CompleteEffect.Get();
    if (effect == nullptr) return;
    if (show) {
        const std::string title = ModelTitle(mIdStr);
        const std::string pattern = Localization::Instance().GetText("game_complete_title", "Well done!");
        SceneUtil::SetText(effect->FindDescendant("title"), pattern);
        SceneUtil::SetText(effect->FindDescendant("name"), title);
    }
    effect->SetActive(show);
}

// `state` becomes the node's name, which is what OnClick tests, and picks the label. An empty one
// leaves both alone and changes just the visibility.
void VoxelGameMain::SetEnsureButton(bool show, const std::string& state) {
    Node* button = mEnsureButton.Get();
    if (button == nullptr) return;
    if (!state.empty()) {
        button->SetName(state);
        // Its label says what the next press does.
        const bool playback = state == ENSURE_BUTTON_PLAYBACK;
        SceneUtil::SetText(button->FindDescendant("Label"),
                           Localization::Instance().GetText(playback ? "game_button_animation" : "game_button_replay",
                                                            playback ? "Animation" : "Replay"));
    }
    button->SetActive(show);
}

void VoxelGameMain::OnPlaybackCompleted() {
    if (LoadVoxelAnimation()) SetEnsureButton(true, ENSURE_BUTTON_PLAYBACK);
    else ShowShareSubLayer(false);
}

bool VoxelGameMain::LoadVoxelAnimation() {
    if (mVoxelAnimation) return true;
    // A bundle without the entry is a model without an animation, so it gives no warning; a failed
    // load does. A loaded template is kept and answers later calls.
    if (!mBundle || !mBundle->Contains("animation")) return false;
    std::string error;
    mVoxelAnimation = mBundle->LoadTemplate("animation", &error);
    if (!mVoxelAnimation) Log::Warning(kLabel, error);
    return mVoxelAnimation != nullptr;
}

void VoxelGameMain::ShowEnergyLayer() {
    SetEnsureButton(false);
    if (!m_EnergySubLayer) {
        // Until the energy bar exists the player gets what a full bar gives.
        OnEnergyFull();
        return;
    }
    Node* energy = m_EnergySubLayer->Instantiate(&GetNode());
    if (energy == nullptr) return;
    // OnEnergyFull and StartGame look for the bar by its plain name, which the clone suffix would
    // hide from them.
    SceneUtil::RemovePostfixCloneOfName(energy);
    energy->SetActive(true);
}

void VoxelGameMain::OnEnergyFull() {
    if (Game() == nullptr) return;
    if (Node* energy = GetNode().FindChild("EnergySubLayer")) energy->SetActive(false);
    if (const std::shared_ptr<ModelRecord> record = Record()) {
        // Saved at once, so that opening the model in animation mode later skips the energy step.
        record->SetFlag(ModelRecord::FLAG_CHARGED, true);
        record->Save();
    }
    // The animation takes the model's place behind the full white cover.
    if (ScreenshotSwitch* flash = ScreenshotSwitch::Show(&GetNode())) {
        flash->onAlphaFill = [self = Ref<VoxelGameMain>(this)] {
            if (VoxelGameMain* layer = self.Get()) layer->ShowVoxelAnimation();
        };
    } else {
        ShowVoxelAnimation();
    }
}

// Swaps the game for the model's animation, placed where the model stood, and opens the share
// panel. False means there was no animation, no game or no place for it in the scene; the game, if
// there is one, then stays.
bool VoxelGameMain::ShowVoxelAnimation() {
    VoxelGame* game = Game();
    if (!LoadVoxelAnimation() || game == nullptr) return false;
    AdManager::hideBanner();
    // Read now, because DestroyVoxelGameKernal below takes the game away and these values are
    // needed after it.
    const float density = game->m_ScreenDensity;
    const float screenToWorld = game->ScreenToWorld();
    const float touchSlop = game->TouchSlop();
    // The animation's frames share the model's voxel space: placed as the
    // game placed the model, it shows where and as large as the model was.
    const float baseScale = game->mVoxelBaseScale;
    const Vector3 centre = (game->mVoxelMin + game->mVoxelMax) / 2.0f;
    // Without a voxel object there is no placement to copy, and the frames keep the one their
    // template gave them.
    const bool fitted = game->mVoxelObject.Get() != nullptr;

    Node* scene = mVoxelGameScene.Get();
    Node* parent = scene != nullptr ? scene->Find("VoxelAnimation") : nullptr;
    if (parent == nullptr) return false;
    parent->SetActive(true);
    std::vector<Node*> old;
    for (Node* child : parent->Children()) old.push_back(child);
    for (Node* child : old) DestroyImmediate(child);
    Node* animation = mVoxelAnimation->Instantiate(parent);
    if (animation != nullptr) animation->SetActive(true);

    ShowShareSubLayer(true);
    DestroyVoxelGameKernal();

    Node* target = animation != nullptr ? (animation->Name() == "target" ? animation : animation->FindDescendant("target"))
                                        : nullptr;
    if (target != nullptr) {
        if (Node* frames = target->FindChild("frames"); frames != nullptr && fitted) {
            const Quaternion rotation = Quaternion::Euler(0.0f, 180.0f, 0.0f);
            const Vector3 scale(baseScale, baseScale, baseScale);
            frames->SetLocalRotation(rotation);
            frames->SetLocalScale(scale);
            // Brings the model's centre to the target's origin. The half turn negates x and z:
            // with a centre of (4, 8, 2) and a scale of 0.5 the position is (2, -4, 1), which
            // cancels the centre's scaled and turned place at (-2, 4, -1).
            frames->SetLocalPosition(Matrix4x4::TRS(Vector3::Zero(), rotation, scale).MultiplyPoint(-centre));
        }
        Trackball* trackball = target->GetComponent<Trackball>();
        if (trackball == nullptr) trackball = target->AddComponent<Trackball>();
        // Posed here rather than at its first frame, so the values below stay.
        trackball->Reset(target);
        trackball->ResetTransfrom(target->GetComponent<ModelInfo>());
        trackball->SetScreenDensity(density);
        trackball->SetTouchSlop(touchSlop);
        trackball->SetScreenToWorld(screenToWorld);
    }
    return true;
}

void VoxelGameMain::ShowShareSubLayer(bool hasVoxelAnimation) {
    // The panel is made once per showing; a later call leaves it, and the flag it was given, as
    // they are and just hides the ensure button.
    if (!mShareSubLayer && m_ShareSubLayer) {
        Node* share = m_ShareSubLayer->Instantiate(&GetNode());
        if (share != nullptr) {
            share->SetActive(true);
            mShareSubLayer = share;
            if (ShareSubLayer* panel = share->GetComponent<ShareSubLayer>()) {
                panel->SetGameScreen(mVoxelGameScene.Get(), hasVoxelAnimation, mId, m_MainCamera.Get());
                const Ref<VoxelGameMain> self(this);
                panel->onHome = [self] {
                    if (VoxelGameMain* layer = self.Get()) layer->GoHome();
                };
                // False means that no replay started and that `done` will not be called.
                panel->startReplayForVideo = [self](std::function<void()> done) {
                    VoxelGameMain* layer = self.Get();
                    return layer != nullptr && layer->StartReplayForVideo(std::move(done));
                };
                // The turning animation is recorded for as long as a replay runs.
                panel->mAnimationSeconds = VoxelPlayback::FillTimeSeconds;
                panel->AttachButtons();
            }
        }
        // The colouring is over: the palette strip would sit under the panel.
        if (PalettesView* palettes = m_PalettesView.Get()) palettes->GetNode().SetActive(false);
        if (Node* switcher = m_PaletteSwitcher.Get()) switcher->SetActive(false);
    }
    SetEnsureButton(false);
}

// After a replay the game's lists are empty: the record's fill order is read
// back by a reset, then replayed once more for the recorder.
bool VoxelGameMain::StartReplayForVideo(std::function<void()> done) {
    VoxelGame* game = Game();
    VoxelPlayback* playback = game != nullptr ? game->m_VoxelPlayback.Get() : nullptr;
    Node* model = game != nullptr ? game->mVoxelObject.Get() : nullptr;
    // Also the way out once the animation has replaced the game, since no model is left to replay.
    if (playback == nullptr || model == nullptr) return false;
    // The restored model is complete again; that is no new completion.
    const auto completed = game->OnVoxelGameCompleted;
    game->OnVoxelGameCompleted = nullptr;
    const Ref<VoxelGameMain> self(this);
    try {
        game->ResetGame(model, game->m_ModelsTransform.Get(), [self](int32_t id, bool value) {
            if (VoxelGameMain* layer = self.Get()) layer->OnPalettesViewItemClick(id, value);
        });
    } catch (const std::exception& e) {
        // The handler goes back on the failing path too; otherwise a later completion would go
        // unnoticed.
        game->OnVoxelGameCompleted = completed;
        Log::Error(kLabel, "cannot rebuild model " + mIdStr + " for its video: " + e.what());
        return false;
    }
    game->OnVoxelGameCompleted = completed;
    // From here the playback reports its end to `done` instead of to OnPlaybackCompleted, so the
    // recorder's replay does not bring up the ensure button again.
    playback->SetOnPlaybackCompleted(std::move(done));
    game->StartPlayback(true);
    return true;
}

void VoxelGameMain::DestroyVoxelGameKernal() {
    VoxelGame* game = Game();
    if (game == nullptr) return;
    // A shared pointer of its own, because the record is still saved after the game has been
    // cleared.
    const std::shared_ptr<ModelRecord> record = game->Record;
    const int32_t filled = record ? record->voxelFilled : 0;
    const int32_t start = mGameStartVoxelCount;
    // Reported when the session started from zero and ends with at least one voxel filled.
    if (start == 0 && filled - start > 0) SendStat(StatCode::VOXEL_COLOR_START);
    DataController& data = DataController::Instance();
    // Adds the session's difference: started at 120 and closed at 150, it adds 30.
    data.SetVoxelCount(data.VoxelCount() + (filled - start));
    data.UpdateModelState(mIdStr);
    // The last gesture's voxels go to the file before the game goes.
    game->Clear();
    if (record && record->dirty) record->Save();
    if (VoxelPlayback* playback = game->m_VoxelPlayback.Get()) Destroy(&playback->GetNode());
    Destroy(&game->GetNode());
    // Makes a second call return at its first check, so the same voxels cannot be credited again.
    mVoxelGame = nullptr;
    // The palettes belong to the game that went.
    if (PalettesView* palettes = m_PalettesView.Get()) palettes->GetNode().SetActive(false);
    if (Node* switcher = m_PaletteSwitcher.Get()) switcher->SetActive(false);
    ShowChild("rest_count", false);
}

// [SECTION] The timed bonus

void VoxelGameMain::OnStartHappyTime(bool isTriple) {
    VoxelGame* game = Game();
    if (game == nullptr) return;
    DataController::Instance().OnHappyTimeActive();
    ShowChild("HappyTime", false);
    ShowChild("tools", false);
    ShowChild("back", false);
    canEscape = false;
    // The preparation animation comes with the timed bonus's own screens;
    // until then the count-down starts at once.
    game->IsHappyTimePrepare = false;
    game->OnHappyHourButton();
    mHappyTimeRunning = true;
    // The bonus lasts 30 seconds when tripled, else 10. The name must match the message registered
    // in Awake and the CancelInvoke calls in OnHide and OnVoxelGameCompleted, both of which cut
    // the bonus short.
    Invoke("EndHappyTime", isTriple ? 30.0f : 10.0f);
}

void RegisterGameScreen() {
    ComponentRegistry::Register<VoxelGameMain>("VoxelGameMain");
    RegisterGameDialogs();
}

}  // namespace kubrin
