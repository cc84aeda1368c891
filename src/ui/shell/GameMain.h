#pragma once
// GameMain: the app's root scene script and its layer manager. It starts the
// app (the data version, the scene's layers, the splash hand-over to the
// host), runs the chain of start-up dialogs one step at a time, answers the
// back key and the host's messages, keeps the pause bookkeeping and makes
// room for the advertising banner. One per scene, on the node "GameMain",
// where the host delivers "HandleAppMessage".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/LayerManager.h"

namespace kubrin {

class GameMain : public LayerManager {
public:
    static constexpr float SPLASH_REST_AD_READY = 0.25f;   // seconds, start-game ad already loaded
    static constexpr float SPLASH_REST = 6.0f;             // seconds otherwise
    static constexpr int32_t TEST_BANNER_HEIGHT = 156;     // screen pixels

    // [SECTION] Set in the scene
    bool m_TestBannerLayout = false;   // a simulated banner on the first frame
    Ref<Node> m_NavigationBar;         // the bars' slots, filled by the browse screens
    Ref<Node> m_TitleBar;
    bool m_ShowLog = true;

    // [SECTION] Run-time state
    int64_t mResumeTime = 0;   // ms, from the host
    int64_t mPauseTime = 0;
    int32_t StartActionIndex = 0;

    // One step of the start-up chain. A step either shows its dialog and
    // hands it ObtainStartAction as the close callback, or calls
    // ObtainStartAction itself at once.
    struct StartStep {
        std::string name;
        std::function<void(GameMain&)> run;
    };
    // In chain order: entry 0 is index 1. Features that bring a step replace its run.
    std::vector<StartStep> mStartSteps;

    GameMain();

    void HideSplashImage();
    void ObtainStartAction();
    void HandleAppMessage(std::string_view json);
    void HandleGoldenFinger(int32_t arg1, int32_t arg2, const std::string& extra);
    void OnBannerShow(int32_t heightPixels);
    void OnBannerHide();

    // Whether the host has reported the start-game full-screen advertisement loaded.
    static bool IsStartGameAdReady();

    static void Describe(ComponentType<GameMain>& type);

protected:
    void Awake() override;      // the creation step
    void Start() override;      // the first-frame step
    void Update() override;     // the back key
    void OnDestroy() override;  // the destruction step
};

// Registers "GameMain" for scenes.
void RegisterGameMain();

}  // namespace kubrin
