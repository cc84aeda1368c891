#pragma once
// AdManager: the app's side of the host's ad service. It asks the host to
// load and show the top banner and the full-screen ads at fixed moments,
// keeps the banner's room in the layout in step with the host, throttles
// full-screen ads to one per FULLSCREEN_INTERVAL, and runs rewarded videos
// whose finish grants the pending reward.
//
//   AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::GAME_HINT, [] { GrantHint(); });
//   AdManager::ShowFullScreenAd(AdManager::AD_CHANGE_LAYER_FULL_SCREEN, FULLSCREEN_ENTRANCE::CHANGE_LAYER_START_COLOR);
//
// One per app, on the root node "AdManager" that GameMain makes on creation
// and that is kept across scene changes; the host delivers its messages to
// "HandleMessage" there. It lives in the shell rather than in net/ because it
// opens the loading dialog, counts videos in the player data and gives the
// banner room through GameMain, all of which sit above net/.
//
// All state is static (the game asks it from anywhere, with no instance at
// hand); the statics return to their start values with Singletons::ResetAll.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/scene/Script.h"
#include "ui/LoadingDialog.h"

namespace kubrin {

class GameMain;
template <class T>
class ComponentType;

struct FULLSCREEN_ENTRANCE {
    static constexpr int32_t START_GAME = 1;
    static constexpr int32_t QUIT_GAME = 2;
    static constexpr int32_t BACK_GAME = 3;
    static constexpr int32_t CHANGE_LAYER_FINISH_COLOR = 4;
    static constexpr int32_t CHANGE_LAYER_START_COLOR = 5;
    static constexpr int32_t CHANGE_LAYER_PLAYBACK = 6;
};

struct REWARD_VIDEO_ENTRANCE {
    static constexpr int32_t GAME_HINT = 1;
    static constexpr int32_t GAME_MAGIC_TIME = 2;
    static constexpr int32_t UNLOCK_MODEL = 3;
    static constexpr int32_t UNLOCK_FREE_CHEST = 4;
    static constexpr int32_t SHOP_GET_COINS = 5;
    static constexpr int32_t DOUBLE_REWARD = 6;
    static constexpr int32_t UNLOCK_MODEL_COIN_NOENOUGH = 7;
};

class AdManager : public Script {
public:
    static constexpr const char* NODE_NAME = "AdManager";
    static constexpr const char* HANDLER = "HandleMessage";

    // Ad modules
    static constexpr int32_t AD_TOP_BANNER = 7882;
    static constexpr int32_t AD_START_GAME_FULL_SCREEN = 7883;
    static constexpr int32_t AD_BACK_GAME_FULL_SCREEN = 7886;
    static constexpr int32_t AD_QUIT_GAME_FULL_SCREEN = 7888;
    static constexpr int32_t AD_CHANGE_LAYER_FULL_SCREEN = 7889;

    static constexpr int32_t AD_START_VOXEL_GAME_COUNT = 0;   // games before any banner or full-screen ad
    static constexpr int64_t FULLSCREEN_INTERVAL = 15000;     // ms between full-screen ads
    static constexpr float LATER_LOADS_DELAY = 5.0f;          // s: the quit and back ads load after this

    // [SECTION] State (static: one ad service per app)
    static inline bool RewardVedioReady = false;
    static inline Ref<LoadingDialog> mRewardVideoLoadingDialog;        // open while a video is awaited
    static inline int32_t videoEntrance = 0;
    static inline std::function<void()> onVideoFinishEvent;             // the pending reward
    static inline bool bannerClose = true;
    static inline bool bannerReady = false;
    static inline bool fbFakeBannerClose = false;
    static inline bool isQuitGameFullScreenReady = false;
    static inline bool isStartGameFullScreenReady = false;
    static inline int64_t lastShowFullScreen = 0;                       // device UTC ms
    static inline bool startGameFullScreenShowFail = false;
    static inline AdManager* sInstance = nullptr;

    Ref<GameMain> m_GameMain;

    AdManager();

    // The manager of the running app under the scene's "AdManager" root,
    // made (and kept across scene loads) when there is none.
    static AdManager& Ensure(GameMain& main);

    // [SECTION] Loads
    static void StartLoadAd();   // banner and change-layer ad now, quit and back ads LATER_LOADS_DELAY later
    static void LoadBanner();

    // [SECTION] Banner
    static void ShowBanner();
    static void hideBanner();
    static void OnEnterVoxelGame();

    // [SECTION] Full-screen ads
    // True when shown, or when one was shown too recently to show another
    // (the caller then goes on as if it had been); false when it cannot show.
    static bool ShowFullScreenAd(int32_t module, int32_t entrance);
    static bool CanShowFullscreen(int32_t entrance);
    static bool CanShowQuitGameFullScreen();

    // [SECTION] Rewarded videos
    // True when the video starts at once; false when the loading dialog
    // waits for one. The action runs once, at the video's finish.
    static bool WatchVideo(int32_t entrance, std::function<void()> action);
    static bool isRewardVedioReady() { return RewardVedioReady; }

    // The host's messages: the JSON text of a message.
    void HandleMessage(std::string_view json);

    static void Describe(ComponentType<AdManager>& type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static int32_t GamesEntered();
    static void ResetState();
    static void OnVideoReady();
    static void OnVideoFinished();
    static void SetBannerRoom(int32_t heightPixels);   // 0: none
    void LoadLaterAds();
};

// Registers "AdManager" for scenes.
void RegisterAdManager();

}  // namespace kubrin
