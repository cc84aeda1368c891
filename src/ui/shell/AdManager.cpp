/*
 * Stands between the game and the host that loads and shows advertisements. Requests go out
 * through AppUtils::SendHostMessage, and answers return as JSON to HandleMessage, which updates
 * the readiness flags that the show methods consult. Those flags, the time of the last full-screen
 * request and the pending video reward are static, so they outlive a single component until
 * ResetState clears them. Banners and full-screen ads also wait until enough games have been
 * entered; rewarded videos do not.
 */
#include "ui/shell/AdManager.h"

#include <string>
#include <utility>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "net/TimeUtil.h"
#include "net/UacConstants.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/LoadingDialog.h"
#include "ui/Message.h"
#include "ui/shell/GameMain.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "AdManager";
}  // namespace

// The handlers are in place from construction, before Awake schedules "LoadLaterAds" by name; the
// text here and in Invoke must match.
AdManager::AdManager() {
    RegisterMessage(HANDLER, [this](std::string_view json) { HandleMessage(json); });
    RegisterMessage("LoadLaterAds", [this] { LoadLaterAds(); });
}

void AdManager::Describe(ComponentType<AdManager>&) {}

void RegisterAdManager() { ComponentRegistry::Register<AdManager>(AdManager::NODE_NAME); }

AdManager& AdManager::Ensure(GameMain& main) {
    Scene& scene = main.GetEngine().GetScene();
    Node* node = scene.Find(NODE_NAME);
    AdManager* manager = node ? node->GetComponent<AdManager>() : nullptr;
    // Copes with a missing node as well as a node without the component. A node created here is
    // kept across scene loads; one found in the scene is left as it is.
    if (manager == nullptr) {
        if (node == nullptr) {
            node = scene.CreateNode(NODE_NAME);
            scene.DontDestroyOnLoad(*node);
        }
        manager = node->AddComponent<AdManager>();
    }
    // Refreshed on each call, so a manager that already exists follows the current GameMain. Code
    // that runs while the component is being added cannot count on it yet.
    manager->m_GameMain = &main;
    return *manager;
}

void AdManager::ResetState() {
    RewardVedioReady = false;
    mRewardVideoLoadingDialog = nullptr;
    videoEntrance = 0;
    onVideoFinishEvent = nullptr;
    bannerClose = true;
    bannerReady = false;
    fbFakeBannerClose = false;
    isQuitGameFullScreenReady = false;
    isStartGameFullScreenReady = false;
    lastShowFullScreen = 0;
    startGameFullScreenShowFail = false;
    sInstance = nullptr;
}

void AdManager::Awake() {
    // Must precede StartLoadAd, which schedules the later loads through sInstance and skips them
    // when it is null.
    sInstance = this;
    // A fresh engine (a test, a restarted app) starts from the manager's initial state.
    Singletons::Register(&sInstance, [] { ResetState(); });
    StartLoadAd();
}

void AdManager::OnDestroy() {
    // The check keeps an old manager's destruction from unhooking a newer one that has taken its
    // place.
    if (sInstance == this) sInstance = nullptr;
}

// [SECTION] Loads

void AdManager::StartLoadAd() {
    LoadBanner();
    AppUtils::SendHostMessage(MsgCode::MSG_START_LOAD_AD, AD_CHANGE_LAYER_FULL_SCREEN, 0);
    if (sInstance) sInstance->Invoke("LoadLaterAds", LATER_LOADS_DELAY);
}

void AdManager::LoadLaterAds() {
    AppUtils::SendHostMessage(MsgCode::MSG_START_LOAD_AD, AD_QUIT_GAME_FULL_SCREEN, 0);
    AppUtils::SendHostMessage(MsgCode::MSG_START_LOAD_AD, AD_BACK_GAME_FULL_SCREEN, 0);
}

void AdManager::LoadBanner() { AppUtils::SendHostMessage(MsgCode::MSG_START_LOAD_AD, AD_TOP_BANNER, 0); }

int32_t AdManager::GamesEntered() { return GameData::GetInstance().GetInt(KeyDef::GD_VOXEL_GAME_COUNT); }

// [SECTION] Banner

void AdManager::ShowBanner() {
    if (GamesEntered() < AD_START_VOXEL_GAME_COUNT) return;
    // Closed and not ready: ask for a load and show nothing yet. Once the host reports the banner
    // loaded, bannerReady lets the next call through. Showing uses up that readiness and marks the
    // banner open, so later loads can show themselves from HandleMessage.
    if (!bannerReady && bannerClose) {
        LoadBanner();
        return;
    }
    AppUtils::SendHostMessage(MsgCode::MSG_START_SHOW_AD, AD_TOP_BANNER, AD_TOP_BANNER);
    bannerReady = false;
    bannerClose = false;
}

void AdManager::hideBanner() {
    SetBannerRoom(0);
    AppUtils::SendHostMessage(MsgCode::MSG_START_HIDE_AD, AD_TOP_BANNER, 0);
    // Marking it closed also keeps a banner that finishes loading later from reappearing on its
    // own.
    bannerClose = true;
}

void AdManager::OnEnterVoxelGame() {
    fbFakeBannerClose = false;
    GameData& data = GameData::GetInstance();
    // Counted before ShowBanner, so the game being entered already counts towards the threshold. A
    // fake close from the previous game has been forgotten by then.
    data.SetInt(KeyDef::GD_VOXEL_GAME_COUNT, data.GetInt(KeyDef::GD_VOXEL_GAME_COUNT) + 1);
    ShowBanner();
}

void AdManager::SetBannerRoom(int32_t heightPixels) {
    GameMain* main = sInstance ? sInstance->m_GameMain.Get() : nullptr;
    if (main == nullptr) return;
    // A height of zero or less gives the space back, which is how the hide and close paths use
    // this method.
    if (heightPixels > 0)
        main->OnBannerShow(heightPixels);
    else
        main->OnBannerHide();
}

// [SECTION] Full-screen ads

bool AdManager::ShowFullScreenAd(int32_t module, int32_t entrance) {
    if (GamesEntered() < AD_START_VOXEL_GAME_COUNT) return false;
    const std::string entranceText = std::to_string(entrance);
    // The trigger is reported before the readiness and interval checks, so it counts attempts, not
    // ads shown.
    AppUtils::Upload103(StatCode::AD_FULL_TRIGGER, "", 0, entranceText);
    if (!CanShowFullscreen(entrance)) return false;
    const int64_t now = TimeUtil::GetCurrentTimeStamp();
    // True does not prove that an ad appeared: inside the interval nothing is sent. The quit
    // entrance differs, because its own check includes the interval and makes this method return
    // false earlier.
    if (now - lastShowFullScreen < FULLSCREEN_INTERVAL) return true;
    // The interval runs from the request, not from the host's report that the ad was shown.
    lastShowFullScreen = now;
    AppUtils::SendHostMessage(MsgCode::MSG_START_SHOW_AD, module, module, entranceText);
    return true;
}

bool AdManager::CanShowFullscreen(int32_t entrance) {
    if (entrance == FULLSCREEN_ENTRANCE::QUIT_GAME) return CanShowQuitGameFullScreen();
    if (entrance == FULLSCREEN_ENTRANCE::START_GAME) return isStartGameFullScreenReady;
    // Other entrances have no readiness flag here, so they count as ready.
    return true;
}

bool AdManager::CanShowQuitGameFullScreen() {
    return TimeUtil::GetCurrentTimeStamp() - lastShowFullScreen >= FULLSCREEN_INTERVAL && isQuitGameFullScreenReady &&
           GamesEntered() >= AD_START_VOXEL_GAME_COUNT;
}

// [SECTION] Rewarded videos

bool AdManager::WatchVideo(int32_t entrance, std::function<void()> action) {
    AppUtils::Upload103(StatCode::VIDEO_TRIGGER_SHOW, "", 0, std::to_string(entrance));
    // A newer request replaces the pending action and entrance, even while the waiting dialog is
    // up. The return value is true just when a ready video was requested at once.
    onVideoFinishEvent = std::move(action);
    videoEntrance = entrance;
    if (RewardVedioReady) {
        AppUtils::SendHostMessage(MsgCode::MSG_START_SHOW_REWARDED_VIDEO, entrance, 0);
        return true;
    }
    if (mRewardVideoLoadingDialog) return false;   // already waiting: the newest request is the one kept
    LoadingDialog* dialog = LoadingDialog::Show(
        [] {
            // The player gave up waiting: nothing is owed.
            mRewardVideoLoadingDialog = nullptr;
            onVideoFinishEvent = nullptr;
        },
        false);
    mRewardVideoLoadingDialog = dialog;
    return false;
}

void AdManager::OnVideoReady() {
    // Set even when nobody is waiting, so the next WatchVideo can start without the dialog.
    RewardVedioReady = true;
    LoadingDialog* dialog = mRewardVideoLoadingDialog.Get();
    if (dialog == nullptr) return;
    // Closed by us, not by the player: the pending reward stays.
    dialog->mDismissAction = nullptr;
    mRewardVideoLoadingDialog = nullptr;
    // Popping takes the topmost layer, so it is used just when the dialog is that layer; otherwise
    // the dialog dismisses itself and the layer above it stays.
    if (LayerManager* manager = dialog->Manager(); manager && manager->GetCurrentLayer() == dialog)
        manager->PopLayer(false);
    else
        dialog->Dismiss();
    AppUtils::SendHostMessage(MsgCode::MSG_START_SHOW_REWARDED_VIDEO, videoEntrance, 0);
}

void AdManager::OnVideoFinished() {
    AppUtils::SendHostMessage(MsgCode::MSG_CHECK_REWARDED_VIDEO_STATE, 0, 0);
    DataController& player = DataController::Instance();
    player.SetWatchVideoCount(player.WatchVideoCount() + 1);
    AppUtils::UACTrackEvent(UacConstants::VOXEL_VIDEO_START);
    // The action is taken out before it runs. A second finish message then pays nothing, and a
    // reward that calls WatchVideo again does not have its new action wiped.
    if (auto reward = std::exchange(onVideoFinishEvent, nullptr)) reward();
}

// [SECTION] Host messages

void AdManager::HandleMessage(std::string_view json) {
    const Message msg = Message::Obtain(json);
    // For the ad module messages, arg1 names the module; when a banner is shown, arg2 carries its
    // height.
    switch (msg.what) {
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED:
            if (msg.arg1 == AD_QUIT_GAME_FULL_SCREEN) {
                isQuitGameFullScreenReady = true;
            } else if (msg.arg1 == AD_START_GAME_FULL_SCREEN) {
                isStartGameFullScreenReady = true;
                if (startGameFullScreenShowFail) {
                    // Cleared before the attempt, so one recorded failure leads to one late
                    // attempt, not one per load.
                    startGameFullScreenShowFail = false;
                    // Shown now, it is used up like one shown at the end of the start-up.
                    if (ShowFullScreenAd(AD_START_GAME_FULL_SCREEN, FULLSCREEN_ENTRANCE::START_GAME))
                        isStartGameFullScreenReady = false;
                }
            } else if (msg.arg1 == AD_TOP_BANNER) {
                bannerReady = true;
                if (!bannerClose && !fbFakeBannerClose) ShowBanner();
            }
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_SHOWN:
            if (msg.arg1 == AD_TOP_BANNER) {
                bannerClose = false;
                SetBannerRoom(msg.arg2);
            }
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_AD_MODULE_CLOSED:
            if (msg.arg1 == AD_TOP_BANNER) {
                // Frees the room but leaves bannerClose alone, so the next loaded banner may show
                // itself. The fake close below sets both flags and blocks that until the next game
                // is entered.
                SetBannerRoom(0);
            } else if (msg.arg1 == AD_QUIT_GAME_FULL_SCREEN) {
                isQuitGameFullScreenReady = false;
                Log::Info(kLabel, "the quit advertisement closed: quitting");
                // Quitting waits for the quit ad to close; this message is what ends the
                // application on that path.
                if (sInstance) sInstance->GetEngine().Quit();
            }
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_READY:
            OnVideoReady();
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_STARTED:
            // A started video is used up: the next WatchVideo waits until the host reports another
            // one ready.
            RewardVedioReady = false;
            AppUtils::SendHostMessage(MsgCode::MSG_CHECK_REWARDED_VIDEO_STATE, 0, 0);
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED:
            OnVideoFinished();
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_CANCEL:
            // The player closed the video early: that reward is not owed, now or
            // at some later video's finish.
            onVideoFinishEvent = nullptr;
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_ERROR:
            // Leaves the pending action and the waiting dialog as they are, so a later ready
            // message can still play the video.
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_FB_FAKE_BANNER_CLOSE:
            bannerClose = true;
            fbFakeBannerClose = true;
            SetBannerRoom(0);
            break;
        case MsgCode::MSG_NOTIFY_TO_ZEMLO_SHOW_RESUME_GAME_INTERSTITIAL:
            ShowFullScreenAd(AD_BACK_GAME_FULL_SCREEN, FULLSCREEN_ENTRANCE::BACK_GAME);
            break;
        default:
            break;
    }
}

}  // namespace kubrin
