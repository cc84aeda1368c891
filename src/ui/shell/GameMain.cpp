#include "ui/shell/GameMain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/ui/RectTransform.h"
#include "game/records/ModelRecordManager.h"
#include "net/AppUtils.h"
#include "net/AsyncTaskScheduler.h"
#include "net/TimeUtil.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/GameDataUpdater.h"
#include "player/KeyDef.h"
#include "ui/LayerDef.h"
#include "ui/LayerFields.h"
#include "ui/Message.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/NetworkErrorDialog.h"
#include "ui/shell/RewardDialogs.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "GameMain";
constexpr int kFrameRate = 60;

// A step whose feature does not exist yet: the chain goes straight on.
GameMain::StartStep PassStep(std::string name) {
    return {std::move(name), [](GameMain& main) { main.ObtainStartAction(); }};
}

int64_t ParseMilliseconds(const std::string& text) {
    int64_t value = 0;
    return GameData::ParseLong(text, value) ? value : 0;
}
}  // namespace

GameMain::GameMain() {
    RegisterMessage("HideSplashImage", [this] { HideSplashImage(); });
    RegisterMessage("HandleAppMessage", [this](std::string_view json) { HandleAppMessage(json); });
    mStartSteps = {
        // Consent: the consent controller shows its dialogs in the EU until consent is given.
        PassStep("consent"),
        // The beginner guide on a first run (then straight to the advertisement), else the daily card draw.
        PassStep("beginner guide or daily card draw"),
        PassStep("news red point"),
        PassStep("version notice"),
        PassStep("model-update notice"),
        // The start-game advertisement ends the chain; the ad manager shows it or waits for its load.
        {"start-game advertisement",
         [](GameMain&) {
             if (AdManager::ShowFullScreenAd(AdManager::AD_START_GAME_FULL_SCREEN, FULLSCREEN_ENTRANCE::START_GAME))
                 AdManager::isStartGameFullScreenReady = false;
             else
                 AdManager::startGameFullScreenShowFail = true;
         }},
    };
}

void GameMain::Describe(ComponentType<GameMain>& type) {
    DescribeLayerManagerFields(type);
    type.Field("m_TestBannerLayout", &GameMain::m_TestBannerLayout)
        .Field("m_NavigationBar", &GameMain::m_NavigationBar)
        .Field("m_TitleBar", &GameMain::m_TitleBar)
        .Field("m_ShowLog", &GameMain::m_ShowLog);
}

void RegisterGameMain() {
    ComponentRegistry::Register<GameMain>("GameMain");
    ComponentRegistry::Register<NetworkErrorDialog>("NetworkErrorDialog");
    RegisterAdManager();
    RegisterRewardScripts();
}

bool GameMain::IsStartGameAdReady() { return AdManager::isStartGameFullScreenReady; }

// [SECTION] Creation, first frame, destruction

void GameMain::Awake() {
    LayerManager::Awake();
    Log::Info(kLabel, "quality=0");
    Log::Info(kLabel, "temp=" + Paths::TemporaryCachePath().string());
    GetEngine().GetClock().SetTargetFrameRate(kFrameRate);
    // The scene may turn the log off; a log the command line turned off stays off.
    if (!m_ShowLog) Log::SetEnabled(false);
    AsyncTaskScheduler::NotifyApplicationIsLaunching();
    GameDataUpdater::CheckGameDataVersionUpdate();
    InitLayers();
    // The ad manager asks the host for its ads as soon as it exists.
    AdManager::Ensure(*this);
    TimeUtil::SetServiceTime();
}

void GameMain::Start() {
    const float rest = IsStartGameAdReady() ? SPLASH_REST_AD_READY : SPLASH_REST;
    AppUtils::ReadyToHideSplashScreen(rest);
    Invoke("HideSplashImage", rest);
    if (m_TestBannerLayout) OnBannerShow(TEST_BANNER_HEIGHT);
    AppUtils::SendHostMessage(MsgCode::MSG_GDPR_CHECK, 0, 0);
    // The navigation bar's first frame opens the home screen; until the bar
    // exists the root does.
    if (GetCurrentLayer() == nullptr) PushLayer(LayerDef::LAYER_RECOMMEND);
}

void GameMain::Update() {
    if (!Input::BackKeyReleased()) return;
    OnBackKey();
    LogStack("back key");
}

void GameMain::OnDestroy() {
    AsyncTaskScheduler::NotifyApplicationIsQuitting();
    ModelRecordManager::Destroy();
    DataController::Destory();
    LayerManager::OnDestroy();
}

// [SECTION] Splash and the start-up chain

void GameMain::HideSplashImage() {
    AppUtils::HideSplashScreen();
    ObtainStartAction();
}

void GameMain::ObtainStartAction() {
    ++StartActionIndex;
    Log::Info("", "ObtainStartAction index = " + std::to_string(StartActionIndex));
    const size_t step = size_t(StartActionIndex) - 1;
    if (StartActionIndex >= 1 && step < mStartSteps.size() && mStartSteps[step].run) mStartSteps[step].run(*this);
}

// [SECTION] Host messages

void GameMain::HandleAppMessage(std::string_view json) {
    const Message msg = Message::Obtain(json);
    switch (msg.what) {
        case MsgCode::MSG_ON_PAUSE:
            mPauseTime = ParseMilliseconds(msg.extra);
            OnAppPause();
            break;
        case MsgCode::MSG_ON_RESUME: {
            mResumeTime = ParseMilliseconds(msg.extra);
            float seconds = 0.0f;
            if (mPauseTime > 0 && mResumeTime > mPauseTime) seconds = float((mResumeTime - mPauseTime) / 1000);
            OnAppResume(seconds);
            break;
        }
        case MsgCode::MSG_HANDLE_GOLDEN_FINGER_TO_ZEMLO:
            HandleGoldenFinger(msg.arg1, 0, msg.extra);
            break;
        case MsgCode::MSG_GDPR_NOTIFY_TO_ZEMLO_CHECK_RESULT:
            Log::Info("", "GDPR GameMain MSG_GDPR_NOTIFY_TO_ZEMLO_CHECK_RESULT, msg.arg1 = " + std::to_string(msg.arg1));
            // The consent controller hears whether the device is in the EU, once it exists.
            break;
        case MsgCode::MSG_RESULT_INFO_FLOW_PERMISSION:     // to the news-feed controller, once it exists
        case MsgCode::MSG_GDPR_NOTIFY_TO_ZEMLO_DISAGREE_RESULT:   // to the consent controller, once it exists
        default:
            break;
    }
}

void GameMain::HandleGoldenFinger(int32_t arg1, int32_t arg2, const std::string& extra) {
    static constexpr std::string_view kDeletePrefix = "delete_key_";
    if (extra == "set_coin") {
        // Straight to the store: the running balance reads it at the next start.
        GameData::GetInstance().SetInt(KeyDef::GD_COINS, std::max(0, arg1));
    } else if (extra.starts_with(kDeletePrefix)) {
        GameData::GetInstance().DeleteKey(std::string_view(extra).substr(kDeletePrefix.size()));
    }
}

// [SECTION] Banner room

void GameMain::OnBannerShow(int32_t heightPixels) {
    Node* container = m_Container.Get();
    const RectTransform* rect = container ? RectTransform::Of(*container) : nullptr;
    if (rect == nullptr) return;
    Vector2 top, bottom;
    if (!RectTransform::ScreenPointToLocalPoint(*rect, {0.0f, float(heightPixels)}, top) ||
        !RectTransform::ScreenPointToLocalPoint(*rect, {0.0f, 0.0f}, bottom))
        return;
    SetBannerHeightInLocal(int32_t(std::fabs(top.y - bottom.y)));
}

void GameMain::OnBannerHide() { SetBannerHeightInLocal(0); }

}  // namespace kubrin
