// The app's root on the shipped main scene: its creation, the first frame's
// splash hand-over, the start-up chain, host messages, the back key and its
// destruction.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/CoreComponents.h"
#include "game/VoxelGameMain.h"
#include "LayerFixture.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Clock.h"
#include "engine/ui/UiSystem.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/LoadingDialog.h"
#include "ui/SceneUtil.h"
#include "ui/shell/GameMain.h"
#include "ui/shell/NetworkErrorDialog.h"

namespace kubrin::test {
namespace {

using Names = std::vector<std::string>;

// The scene is not loaded in SetUp. Each test calls Open itself, so it can first change the stored
// data or the screen size that the root reads on creation.
class GameMainTest : public SceneTest {
protected:
    void SetUp() override {
        // Recording layers report through this global pointer into the fixture's own vector, so
        // TearDown has to clear it before the vector is gone.
        sLayerEvents = &layerEvents;
        Paths::Set(dir.Path(), dir.Path() / "cache");
        AppUtils::SetHost(&host);
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLayerComponents();
        RegisterGameMain();
        RegisterCoreComponents();
        RegisterGameScreen();
        // Like the registrations above, this has to come before a scene or template that names the
        // component is loaded.
        ComponentRegistry::Register<RecordingLayer>("RecordingLayer");
        Screen::SetSize(540, 960);
        UiSystem::Instance().Connect(engine);
    }
    void TearDown() override {
        sLayerEvents = nullptr;
        AppUtils::SetHost(nullptr);
        Screen::Reset();
    }
    GameMain& Open() {
        NodeTemplate::LoadScene(scene, "Main");
        Node* node = scene.Find("GameMain");
        // EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_NE(node, nullptr);
        main = node ? node->GetComponent<GameMain>() : nullptr;
        return *main;
    }
    // The chain logs one line for each step it takes. The prefix is 26 characters long, so what
    // remains is the index as text, such as "3".
    std::vector<std::string> ChainLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            if (line.starts_with("ObtainStartAction index = ")) lines.push_back(line.substr(26));
        return lines;
    }
    // The message goes through JSON just as one from the host would, so its parsing is covered
    // too.
    void SendToApp(int32_t what, int32_t arg1, const std::string& extra) {
        Message msg{.what = what, .arg1 = arg1, .extra = extra};
        main->HandleAppMessage(msg.ToJson());
    }

    kubrin::testing::TestDir dir;
    RecordingHost host;
    Log::Capture log;
    std::vector<std::string> layerEvents;
    GameMain* main = nullptr;
};

TEST_F(GameMainTest, CreationRaisesTheDataVersionAndDeactivatesEveryLayer) {
    // Written before the scene loads, because the version is raised during creation.
    GameData::GetInstance().SetInt(KeyDef::GD_VERSION, 1);
    GameMain& gameMain = Open();
    EXPECT_EQ(LayerManager::sInstance, &gameMain);
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_VERSION), 2);
    EXPECT_EQ(engine.GetClock().TargetFrameRate(), 60);
    EXPECT_TRUE(log.Contains("[GameMain] quality="));
    EXPECT_TRUE(log.Contains("[GameMain] temp=" + Paths::TemporaryCachePath().string()));
    ASSERT_EQ(gameMain.m_Layers.size(), 8u);
    // The layers are all there after creation, but none is active until the first frame opens
    // home.
    for (const auto& layer : gameMain.m_Layers) {
        ASSERT_TRUE(layer);
        EXPECT_FALSE(layer->GetNode().ActiveSelf()) << layer->Name();
    }
    EXPECT_TRUE(ChainLines().empty()) << "the chain waits for the splash";
}

TEST_F(GameMainTest, TheFirstFrameHandsTheSplashToTheHostAndOpensHome) {
    GameMain& gameMain = Open();
    Frame(1.0f / 60.0f);
    EXPECT_TRUE(host.Has("ReadyToHideSplashScreen(6)"));
    EXPECT_TRUE(host.Has("SendMessage(4404, 0, 0, )"));
    EXPECT_TRUE(gameMain.IsCurrentLayer("Recommend"));
    // With the first frame this makes about 5.02 s, still inside the 6 s. The two frames after it
    // reach 7.02 s, and the splash is hidden once.
    Frames(5, 1.0f);
    EXPECT_TRUE(host.Named("HideSplashScreen").empty()) << "6 s without a loaded start-game advertisement";
    Frames(2, 1.0f);
    EXPECT_EQ(host.Named("HideSplashScreen").size(), 1u);
    // Every step so far lacks its feature and passes on; the advertisement ends the chain.
    EXPECT_EQ(ChainLines(), (Names{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(gameMain.StartActionIndex, 6);
}

TEST_F(GameMainTest, TheChainAdvancesOneStepPerCallInItsFixedOrder) {
    GameMain& gameMain = Open();
    const Names order = {"consent", "beginner guide or daily card draw", "news red point", "version notice",
                         "model-update notice", "start-game advertisement"};
    // An ASSERT, since the loop below indexes both lists with the same counter.
    ASSERT_EQ(gameMain.mStartSteps.size(), order.size());
    Names ran;
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(gameMain.mStartSteps[i].name, order[i]);
        // Each step now waits for its dialog instead of going on.
        gameMain.mStartSteps[i].run = [&ran, name = order[i]](GameMain&) { ran.push_back(name); };
    }
    // The replaced steps do not call the chain again, so each call moves it by exactly one. The
    // seventh still raises the index and logs a line, but there is no step left: min(7, 6) = 6
    // have run.
    for (size_t call = 1; call <= 7; ++call) {
        gameMain.ObtainStartAction();
        EXPECT_EQ(gameMain.StartActionIndex, int32_t(call));
        EXPECT_EQ(ran.size(), std::min(call, order.size())) << "index 7 and above run nothing";
    }
    EXPECT_EQ(ran, order);
    EXPECT_EQ(ChainLines(), (Names{"1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(GameMainTest, PauseAndResumeMessagesReachTheLayersWithThePausedSeconds) {
    GameMain& gameMain = Open();
    const auto probe = NodeTemplate::Parse("Probe", R"({"name": "Probe", "rect": {}, "components": [{"component": "RecordingLayer"}]})");
    // The first frame opens home, so the probe is then added over a settled scene.
    Frame(1.0f / 60.0f);
    gameMain.AddLayer(*probe, false);
    struct Case {
        const char* pause;
        const char* resume;
        int seconds;
    };
    // In the first row 4999 - 1000 = 3999 ms gives 3 whole seconds. In the second the pause time
    // becomes 0, which stands for no pause at all. Otherwise the result would be 5 seconds.
    const Case cases[] = {
        {"1000", "4999", 3},       // whole seconds, rounded down
        {"abc", "5000", 0},        // an unreadable pause time counts as 0
        {"5000", "4000", 0},       // a resume before the pause
        {"1000", "", 0},           // an unreadable resume time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pause) + " -> " + c.resume);
        // Each case starts with an empty list, so the comparison below also catches events that
        // are repeated or out of order.
        layerEvents.clear();
        SendToApp(MsgCode::MSG_ON_PAUSE, 0, c.pause);
        EXPECT_TRUE(gameMain.IsAppPausing());
        SendToApp(MsgCode::MSG_ON_RESUME, 0, c.resume);
        EXPECT_FALSE(gameMain.IsAppPausing());
        EXPECT_EQ(layerEvents, (Names{"Probe:OnAppPause", "Probe:OnAppResume " + std::to_string(c.seconds)}));
    }
    // A resume with no pause before it (a fresh start) gives 0 too.
    gameMain.mPauseTime = 0;
    layerEvents.clear();
    SendToApp(MsgCode::MSG_ON_RESUME, 0, "9000");
    EXPECT_EQ(layerEvents, (Names{"Probe:OnAppResume 0"}));
    // Codes the root does not handle change nothing.
    SendToApp(4311, 1, "x");
    SendToApp(0, 0, "");
    main->HandleAppMessage("not json");
    // The list was not cleared after the resume above, so finding the same single entry proves
    // that the three messages added nothing.
    EXPECT_EQ(layerEvents, (Names{"Probe:OnAppResume 0"}));
}

TEST_F(GameMainTest, TheDebugCommandSetsCoinsOrDeletesAKey) {
    GameMain& gameMain = Open();
    GameData& data = GameData::GetInstance();
    data.SetInt("some_key", 7);
    struct Case {
        int32_t arg1;
        const char* extra;
        int32_t coins;
        bool keyLeft;
    };
    // The rows share one store and build on each other. A negative amount is stored as 0, and that
    // 0 remains in the third row, where 900 would show up if an unknown command set coins. The
    // last command carries the key's name after its "delete_key_" prefix.
    const Case cases[] = {
        {250, "set_coin", 250, true},
        {-5, "set_coin", 0, true},
        {900, "unknown", 0, true},
        {0, "delete_key_some_key", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        SendToApp(MsgCode::MSG_HANDLE_GOLDEN_FINGER_TO_ZEMLO, c.arg1, c.extra);
        EXPECT_EQ(data.GetInt(KeyDef::GD_COINS), c.coins);
        EXPECT_EQ(data.HasKey("some_key"), c.keyLeft);
    }
    (void)gameMain;
}

TEST_F(GameMainTest, TheBackKeyOnTheHomeLayerLeavesItOpen) {
    GameMain& gameMain = Open();
    Frame(1.0f / 60.0f);
    // The key goes down in one frame and up in the next, and each change is sampled before its
    // frame runs, so neither the press nor the release may close the layer.
    Input::InjectKey(KeyCode::Escape, true);
    Input::Sample();
    Frame(1.0f / 60.0f);
    Input::InjectKey(KeyCode::Escape, false);
    Input::Sample();
    Frame(1.0f / 60.0f);
    // One entry means that home was not popped and that nothing was opened over it either.
    ASSERT_EQ(gameMain.mLayerStack.size(), 1u);
    EXPECT_TRUE(gameMain.IsCurrentLayer("Recommend"));
    EXPECT_FALSE(gameMain.mLayerAnimating);
}

TEST_F(GameMainTest, TheBannerRoomIsTheBannerHeightInContainerUnits) {
    GameMain& gameMain = Open();
    Frame(1.0f / 60.0f);   // the canvas fits the 540 x 960 screen: half a unit per pixel
    // The height arrives in screen pixels. On this screen each one takes two container units, so
    // 156 becomes 312.
    gameMain.OnBannerShow(156);
    EXPECT_EQ(gameMain.mBannerHeight, 312);
    gameMain.OnBannerHide();
    EXPECT_EQ(gameMain.mBannerHeight, 0);
}

TEST_F(GameMainTest, DestructionReleasesTheRecordsAndThePlayerData) {
    Open();
    Frame(1.0f / 60.0f);
    // The amounts differ so that the source of the answer can be told. A controller that outlived
    // the scene would still say 700, while a new one reads the 900 written to the store
    // afterwards.
    DataController::Instance().SetCoins(700);
    // Destroys the whole tree from its root, as closing the app's scene would, and not just the
    // node that holds GameMain.
    DestroyImmediate(&main->GetNode().Root());
    // The store changed behind a released controller: a new one reads it afresh.
    GameData::GetInstance().SetInt(KeyDef::GD_COINS, 900);
    EXPECT_EQ(DataController::Instance().Coins(), 900);
    EXPECT_EQ(LayerManager::sInstance, nullptr);
}

TEST_F(GameMainTest, EveryWindowShapeKeepsTheContentOnScreenAndADialogShadesItAll) {
    struct Size {
        int width, height;
    };
    // Upright and wide windows, both smaller and larger than the 540 x 960 used elsewhere in these
    // tests.
    for (const Size size : {Size{540, 960}, Size{1280, 720}, Size{320, 480}, Size{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // Set before the scene loads, so the canvas is laid out for this size from its first
        // frame.
        Screen::SetSize(size.width, size.height);
        GameMain& gameMain = Open();
        Frame(1.0f / 60.0f);
        gameMain.PushLayer("Setting");
        Frames(4, 0.1f);
        // The two checks look in opposite directions: content may not stick out of the window, and
        // backgrounds may not fall short of its edges. Both allow half a pixel for rounding.
        auto inside = [&](const Rect& r) {
            return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= size.width + 0.5f &&
                   r.y + r.height <= size.height + 0.5f;
        };
        auto covers = [&](const Rect& r) {
            return r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= size.width - 0.5f &&
                   r.y + r.height >= size.height - 0.5f;
        };
        for (const char* path : {"Recommend/content", "Setting/panel", "TitleBar", "NavigationBar"}) {
            Node* node = SceneUtil::FindChild(scene.Find("/Main/Canvas", true), path);
            // Bars and layers do not share one parent, so a path not found under the canvas is
            // tried again under the layer container.
            if (!node) node = scene.Find(std::string("/Main/Canvas/LayerContainer/") + path, true);
            ASSERT_NE(node, nullptr) << path;
            EXPECT_TRUE(inside(RectTransform::Of(node)->ScreenRect())) << path << " leaves the window";
        }
        for (const char* path : {"LayerContainer/Setting/mask", "LayerContainer/Recommend/bg", "Background"}) {
            Node* node = scene.Find(std::string("/Main/Canvas/") + path, true);
            ASSERT_NE(node, nullptr) << path;
            EXPECT_TRUE(covers(RectTransform::Of(node)->ScreenRect())) << path << " leaves part of the window bare";
        }
    }
}

// [SECTION] The shared dialogs on the main scene

void Click(LayerMain* layer, const char* name) {
    Node* node = SceneUtil::FindChild(&layer->GetNode(), name);
    ASSERT_NE(node, nullptr) << name;
    // Invokes the button's own click event, so whatever is connected to it runs without a pointer
    // having to hit the button.
    node->GetComponent<Button>()->onClick.Invoke();
}

TEST_F(GameMainTest, TheNetworkErrorDialogRetriesOnlyWhenRetryIsPressed) {
    GameMain& gameMain = Open();
    Frame(1.0f / 60.0f);
    struct Case {
        const char* how;
        const char* answer;
    };
    const Case cases[] = {{"button_retry", "retry"}, {"button_cancel", "cancel"}, {"back key", "cancel"}};
    Names answers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        answers.clear();
        // Both callbacks write to the same list, so a wrong answer, a double one or a missing one
        // fails the same comparison.
        NetworkErrorDialog* dialog = NetworkErrorDialog::Show([&] { answers.push_back("retry"); },
                                                              [&] { answers.push_back("cancel"); });
        ASSERT_NE(dialog, nullptr);
        // The refused call leaves the first dialog and its callbacks in place, as the answer below
        // shows.
        EXPECT_EQ(NetworkErrorDialog::Show(nullptr, nullptr), nullptr) << "one at a time";
        Frames(3, 0.1f);
        ASSERT_TRUE(gameMain.IsCurrentLayer("NetworkErrorDialog"));
        // The back key has to end the same way as the cancel button, because the caller is waiting
        // for one of the two answers.
        if (std::string(c.how) == "back key") gameMain.OnBackKey();
        else Click(dialog, c.how);   // acts after the button's press animation
        // Leaves 0.6 s for the button's press and the closing of the dialog, since the answer is
        // given only after that.
        Frames(6, 0.1f);
        EXPECT_EQ(answers, (Names{c.answer})) << "once the dialog is gone";
        EXPECT_TRUE(gameMain.IsCurrentLayer("Recommend"));
    }
    // One report for each dialog that opened. The three refused calls added none.
    EXPECT_EQ(host.Named("Upload101Statistics").size(), 3u);
    EXPECT_TRUE(host.Has("Upload101Statistics(voxel_nonenetwork, , , 0, true)"));
}

TEST_F(GameMainTest, TheLoadingDialogCallsBackOnceWhenItClosesAndMayBanTheBackKey) {
    GameMain& gameMain = Open();
    Frame(1.0f / 60.0f);
    for (const bool banEscape : {true, false}) {
        SCOPED_TRACE(banEscape ? "escape banned" : "escape allowed");
        int closed = 0;
        // The second argument decides whether the back key is ignored. The callback runs in both
        // cases, whether the dialog is closed by code or by the key.
        LoadingDialog* dialog = LoadingDialog::Show([&closed] { ++closed; }, banEscape);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(gameMain.mLayerAnimating) << "opened without animation";
        gameMain.OnBackKey();
        EXPECT_EQ(gameMain.IsCurrentLayer("LoadingDialog"), banEscape);
        // With the key banned the dialog is still open here and code has to close it. In the other
        // round the key has already done so.
        if (banEscape) dialog->Dismiss();
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(gameMain.IsCurrentLayer("Recommend"));
        // One more frame gives a late second callback the chance to show itself.
        Frame(1.0f / 60.0f);
        EXPECT_EQ(closed, 1);
    }
    // A screen opened over it hides it without closing it.
    int closed = 0;
    LoadingDialog::Show([&closed] { ++closed; }, false);
    gameMain.PushLayer("Discover", false);
    EXPECT_FALSE(gameMain.GetLayer("LoadingDialog")->IsVisible());
    EXPECT_EQ(closed, 0);
    // The first pop takes away the screen on top and the second the loading dialog below it. Only
    // the second counts as closing the dialog, so the callback runs then.
    gameMain.PopLayer(false);
    gameMain.PopLayer(false);
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kubrin::test
