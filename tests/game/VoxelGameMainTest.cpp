// The game screen on the shipped main scene with a real bundle: a small
// two-frame model packed into the test's data folder as a downloaded model,
// opened the way a tile opens it (message 30001 pushed with the layer).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Packer.h"
#include "core/CoreComponents.h"
#include "core/Trackball.h"
#include "core/VoxelGame.h"
#include "core/VoxelPlayback.h"
#include "engine/SceneFixture.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/GameDialogs.h"
#include "catalog/ResItem.h"
#include "game/VoxelGameMain.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecordManager.h"
#include "game/share/RecorderHelper.h"
#include "game/share/ShareComponents.h"
#include "game/share/ShareSubLayer.h"
#include "engine/HeadlessWindow.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/video/ScreenRecorder.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/LayerFields.h"
#include "ui/LayerManager.h"
#include "ui/Message.h"
#include "ui/SceneScripts.h"
#include "ui/SceneUtil.h"
#include "ui/UIAnimation.h"
#include "ui/shell/AdManager.h"
#include "ui/shell/GameMain.h"
#include "ui/shell/Localization.h"
#include "ui/shell/LocalizationUI.h"
#include "ui/shell/ToastView.h"
#include "support/BrowseStandIns.h"

namespace kubrin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModelId = "77.blocks";
constexpr int32_t kNumericId = 77;

// A 4 x 4 x 4 cube in two colours (56 visible voxels), with a second frame:
// enough voxels to fill 40, and an animation for the finished-model path.
std::string CubeSource(bool withAnimation) {
    std::string text = "kvox 1\ntitle Blocks\nsize 4 4 4\ncolour r FF4D6A\ncolour b 4DA6FF\n";
    for (int z = 0; z < 4; ++z) {
        text += "layer " + std::to_string(z) + "\n";
        for (int y = 0; y < 4; ++y) text += z < 2 ? "rrrr\n" : "bbbb\n";
    }
    if (withAnimation) text += "frame from 0\nlayer 3\n.bb.\nbbbb\nbbbb\n.bb.\n";
    return text;
}

class VoxelGameMainTest : public SceneTest {
protected:
    void SetUp() override {
        Singletons::ResetAll();
        Paths::Set(dir.Path(), dir.Path() / "cache");
        AppUtils::SetHost(&host);
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        RegisterLocalizationScripts();
        RegisterCoreComponents();
        RegisterLayerComponents();
        RegisterGameMain();
        kubrin::test::RegisterBrowseStandIns();
        RegisterGameScreen();
        RegisterToastView();
        Screen::SetSize(540, 960);
        UiSystem::Instance().Connect(engine);
    }
    void TearDown() override {
        VoxelGameMain::sDebugButtons = false;
        engine.GetScene().Clear();
        Singletons::ResetAll();
        Screen::Reset();
    }

    // Packs the cube as a downloaded model of this test's data folder.
    void PackModel(bool withAnimation = true) {
        const fs::path source = dir / (std::string(kModelId) + ".kvox");
        kubrin::testing::WriteText(source, CubeSource(withAnimation));
        pack::PackOptions options;
        options.outDir = dir / "models";
        fs::create_directories(options.outDir);
        const pack::PackSummary summary = pack::Packer(options).PackFile(source);
        ASSERT_TRUE(summary.ok) << summary.error;
    }

    // The main scene with its first screen up, then the game screen opened on the model.
    VoxelGameMain* Open(int32_t mode, int32_t what = VoxelGameMain::GAME_MODEL_ID) {
        if (manager == nullptr) {
            NodeTemplate::LoadScene(scene, "Main");
            Frames(3, 0.1f);
            manager = LayerManager::sInstance;
        }
        EXPECT_NE(manager, nullptr);
        if (manager == nullptr) return nullptr;
        const Message msg{what, ThumbBean::TYPE_SOURCE_NET, mode, kModelId};
        layer = dynamic_cast<VoxelGameMain*>(manager->PushLayer(VoxelGameMain::LAYER_NAME, false, &msg));
        Settle();
        return layer;
    }
    void Settle() {
        for (int i = 0; i < 30 && manager->mLayerAnimating; ++i) Frame(0.1f);
        Frame(0.1f);
    }
    void Close() {
        manager->PopLayer(false);
        Settle();
    }
    Node* Child(const std::string& name) const { return SceneUtil::FindChild(&layer->GetNode(), name); }
    bool Shown(const std::string& name) const {
        Node* node = Child(name);
        return node != nullptr && node->ActiveSelf();
    }
    void Click(const std::string& name) {
        Node* node = Child(name);
        ASSERT_NE(node, nullptr) << name;
        layer->OnClick(node);
    }
    std::string RedDot() const {
        Node* dot = layer->m_HintRedDot.Get();
        if (dot == nullptr || !dot->ActiveSelf()) return "hidden";
        const Text* title = dot->FindDescendant("title")->GetComponent<Text>();
        return title->GetText();
    }
    size_t Stats(const std::string& code) const {
        size_t n = 0;
        for (const auto& call : host.Named("Upload101Statistics"))
            if (!call.args.empty() && call.args[0] == code) ++n;
        return n;
    }
    std::shared_ptr<ModelRecord> Record() const { return ModelRecordManager::GetInstance().GetRecord(kNumericId); }

    // Paints n voxels as touches would, palette after palette, and lifts the finger.
    void Fill(int n) {
        VoxelGame* game = layer->Game();
        ASSERT_NE(game, nullptr);
        MeshTriangles triangles;
        MeshUVs uv2;
        int done = 0;
        for (int32_t p = 1; p < game->mPaletteSize && done < n; ++p) {
            game->SetPalette(p, false);
            for (Voxel& voxel : game->mVoxels)
                if (done < n && voxel.Palette == p && game->FillVoxel(&voxel, true, triangles, uv2)) ++done;
        }
        game->GiveBackUV2(uv2);
        game->CheckVoxelFilledJustNow(true);
        game->OnTrackballTouchEnd();
        ASSERT_EQ(done, n);
    }

    kubrin::testing::TestDir dir;
    RecordingHost host;
    Log::Capture log;
    LayerManager* manager = nullptr;
    VoxelGameMain* layer = nullptr;
};

TEST_F(VoxelGameMainTest, OnlyTheModelMessageIsHandled) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    const struct {
        int32_t what;
        bool handled;
    } cases[] = {{VoxelGameMain::GAME_MODEL_ID, true}, {0, false}, {26, false}, {30000, false}, {30002, false}};
    for (const auto& c : cases) {
        const Message msg{c.what, ThumbBean::TYPE_SOURCE_NET, 0, kModelId};
        EXPECT_EQ(layer->HandleMessage(msg), c.handled) << c.what;
    }
}

TEST_F(VoxelGameMainTest, OpeningAModelBuildsTheGameUnderItsNumericName) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    VoxelGame* game = layer->Game();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->mVoxelObject.Get(), nullptr);
    EXPECT_EQ(game->mVoxelObject->Name(), "77");
    EXPECT_EQ(game->mVoxels.size(), 56u);
    EXPECT_TRUE(Record()->HasAnimation()) << "the bundle has an animation";
    for (const char* name : {"back", "rest_count", "tools", "DebugButtons"}) EXPECT_TRUE(Shown(name)) << name;
    EXPECT_FALSE(Shown("ensure_complete"));
    EXPECT_EQ(Child("fill_all"), nullptr) << "the fill-all button is a developer's";
    EXPECT_FALSE(scene.Find("/Canvas/NavigationBar", true) != nullptr &&
                 scene.Find("/Main/Canvas/NavigationBar", true)->ActiveSelf());
}

TEST_F(VoxelGameMainTest, AMissingBundleLeavesTheScreenWithoutAModel) {
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    ASSERT_NE(layer->Game(), nullptr);
    EXPECT_EQ(layer->Game()->mVoxelObject.Get(), nullptr);
    EXPECT_TRUE(log.Contains("no bundle for model 77.blocks"));
    layer->OnClick(Child("hint"));   // nothing to hint: no crash, no statistic
    EXPECT_EQ(Stats("voxel_locate"), 0u);
}

TEST_F(VoxelGameMainTest, TheRedDotShowsTheFreeHintsLeft) {
    PackModel();
    const struct {
        int32_t consumed;
        const char* dot;
    } cases[] = {{0, "3"}, {2, "1"}, {3, "hidden"}, {5, "hidden"}, {-2, "5"}};
    for (const auto& c : cases) {
        GameData::GetInstance().SetInt(KeyDef::GD_HINT_FREE_CONSUMED_COUNT, c.consumed);
        ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
        EXPECT_EQ(RedDot(), c.dot) << "consumed " << c.consumed;
        Close();
    }
}

TEST_F(VoxelGameMainTest, ThreeFreeHintsThenTheDialogAndAVideoGivesTwoMore) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    AdManager::RewardVedioReady = true;   // the host has a video ready
    for (const char* expected : {"2", "1", "hidden"}) {
        Click("hint");
        Frames(20, 0.1f);
        EXPECT_EQ(RedDot(), expected);
        Fill(1);   // the hint shows until a voxel is painted
    }
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_HINT_FREE_CONSUMED_COUNT), 3);
    EXPECT_EQ(Stats("voxel_locate"), 3u);
    EXPECT_EQ(host.Named("TrackEvent").size(), 3u);

    Click("hint");
    Settle();
    auto* dialog = dynamic_cast<HintDialog*>(manager->GetCurrentLayer());
    ASSERT_NE(dialog, nullptr) << "the fourth hint asks for a video";
    EXPECT_EQ(Stats("voxel_locate"), 3u);
    dialog->OnClick(SceneUtil::FindChild(&dialog->GetNode(), "button_watchvideo"));
    EXPECT_TRUE(host.Has("SendMessage(4304, 1, 0, )")) << "a rewarded video for a hint";
    EXPECT_EQ(Stats("voxel_locate"), 3u) << "nothing before the video ends";
    ASSERT_NE(AdManager::sInstance, nullptr);
    const std::string finished = Message{MsgCode::MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED, 0, 0, {}}.ToJson();
    AdManager::sInstance->HandleMessage(finished);
    AdManager::sInstance->HandleMessage(finished);   // a second finish notice gives nothing more
    Settle();
    EXPECT_EQ(Stats("voxel_locate"), 4u) << "one hint for the video";
    EXPECT_EQ(GameData::GetInstance().GetInt(KeyDef::GD_HINT_FREE_CONSUMED_COUNT), 1);
    EXPECT_EQ(RedDot(), "2");
    EXPECT_TRUE(manager->IsCurrentLayer(VoxelGameMain::LAYER_NAME)) << "the dialog is gone";
}

TEST_F(VoxelGameMainTest, CompletingAModelCelebratesOnlyWhatWasFilledHere) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    Fill(56);
    Frame(0.1f);
    EXPECT_EQ(Stats("voxel_color_finish"), 1u);
    EXPECT_TRUE(host.Has("TrackEventTotalCount(voxel_color_Tfinish5, 5)"));
    EXPECT_TRUE(host.Has("TrackEvent(voxel_color_Dfinish2, 2)"));
    EXPECT_TRUE(layer->m_CompleteEffect->ActiveSelf());
    EXPECT_TRUE(Shown("ensure_complete"));
    for (const char* name : {"back", "rest_count", "DebugButtons", "HappyTime"}) EXPECT_FALSE(Shown(name)) << name;
    EXPECT_FALSE(layer->canEscape);
    EXPECT_TRUE(Record()->IsCompleted());
    Close();

    // Opened again to continue: completed at once, nothing new to celebrate.
    host.Clear();
    ASSERT_NE(Open(VoxelGameMain::MODE_CONTINUE), nullptr);
    EXPECT_TRUE(Shown("ensure_complete"));
    EXPECT_EQ(Stats("voxel_color_finish"), 0u);
    EXPECT_FALSE(layer->m_CompleteEffect->ActiveSelf());
}

// The completion banner and the house ads name a model alike: the sheets'
// name in the player's language, else the id after its number read as words.
TEST_F(VoxelGameMainTest, AModelsTitleIsItsSheetNameElseItsIdInWords) {
    Localization::Instance().SetLocalLanguage(Localization::LANGUAGE_JAPANESE);
    const struct {
        const char* id;
        const char* title;
    } cases[] = {{"1001.cat", "\u306d\u3053"}, {"2017.ice_cream_van", "Ice cream van"}, {"blocks", "Blocks"}};
    for (const auto& c : cases) EXPECT_EQ(VoxelGameMain::ModelTitle(c.id), c.title) << c.id;
}

TEST_F(VoxelGameMainTest, TheReplayEndsOnTheAnimationButtonWhenTheBundleHasOne) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    Fill(56);
    Click("ensure_complete");
    EXPECT_FALSE(Shown("ensure_complete"));
    EXPECT_FALSE(Shown("tools"));
    VoxelPlayback* playback = layer->Game()->m_VoxelPlayback.Get();
    ASSERT_NE(playback, nullptr);
    for (int i = 0; i < 600 && !Shown(VoxelGameMain::ENSURE_BUTTON_PLAYBACK); ++i) Frame(0.1f);
    ASSERT_TRUE(Shown(VoxelGameMain::ENSURE_BUTTON_PLAYBACK)) << "the replay ended";

    // Until the energy bar exists, its press gives what a full bar gives.
    Click(VoxelGameMain::ENSURE_BUTTON_PLAYBACK);
    EXPECT_TRUE(Record()->IsCharged());
    EXPECT_NE(layer->Game(), nullptr) << "the model stays until the white cover is full";
    for (int i = 0; i < 20 && layer->Game() != nullptr; ++i) Frame(0.05f);
    EXPECT_EQ(layer->Game(), nullptr) << "the animation replaces the game behind the cover";
    Node* animation = scene.Find("VoxelAnimation", true);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->ChildCount(), 1);
}

TEST_F(VoxelGameMainTest, StartModesOnACompletedModel) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    Fill(56);
    Close();
    ASSERT_TRUE(Record()->IsCompleted());

    // Start over: the progress is erased and the game starts at 0.
    host.Clear();
    ASSERT_NE(Open(VoxelGameMain::MODE_REPLAY), nullptr);
    EXPECT_FALSE(Record()->IsCompleted());
    EXPECT_EQ(Record()->voxelFilled, 0);
    EXPECT_EQ(layer->mGameStartVoxelCount, 0);
    EXPECT_EQ(layer->Game()->mTotalRestCount, 56);
    EXPECT_FALSE(Shown("ensure_complete"));
    IntegerFileRecorder filled(layer->Game()->mRecordPath, 2);
    filled.SetFileName("77");
    EXPECT_TRUE(filled.Read().empty());
    Fill(56);
    EXPECT_EQ(Stats("voxel_color_finish"), 1u) << "finished again after starting over";
    Close();

    // Charged: the animation at once, without a replay.
    Record()->SetFlag(ModelRecord::FLAG_CHARGED, true);
    Record()->Save();
    ASSERT_NE(Open(VoxelGameMain::MODE_ANIMATION), nullptr);
    EXPECT_EQ(layer->Game(), nullptr);
    Node* animation = scene.Find("VoxelAnimation", true);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->ChildCount(), 1);
    EXPECT_FALSE(Shown("back"));
    EXPECT_FALSE(Shown("tools"));
    Node* target = SceneUtil::FindChild(animation, "target");
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target->GetComponent<Trackball>(), nullptr) << "the animation turns";
}

TEST_F(VoxelGameMainTest, ClosingAddsWhatWasFilledSinceOpening) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    Fill(40);
    Close();
    EXPECT_EQ(DataController::Instance().VoxelCount(), 40);
    EXPECT_EQ(Stats("voxel_color_start"), 1u) << "first fills of a fresh model";
    EXPECT_EQ(Record()->voxelFilled, 40) << "saved on closing";

    ASSERT_NE(Open(VoxelGameMain::MODE_CONTINUE), nullptr);
    EXPECT_EQ(layer->Game()->mTotalRestCount, 16) << "progress restored";
    Fill(16);
    Close();
    EXPECT_EQ(DataController::Instance().VoxelCount(), 56);
    EXPECT_EQ(Stats("voxel_color_start"), 1u) << "not a fresh start";

    ASSERT_NE(Open(VoxelGameMain::MODE_CONTINUE), nullptr);
    Close();
    EXPECT_EQ(DataController::Instance().VoxelCount(), 56) << "a completed model adds 0";
}

TEST_F(VoxelGameMainTest, ARecordCountingMoreThanItsFileTakesNothingFromThePlayer) {
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    Fill(20);
    Close();
    ASSERT_EQ(DataController::Instance().VoxelCount(), 20);
    // The filled-voxel file lost its content; the record still says 20.
    IntegerFileRecorder filled(dir.Path() / "FilledVoxels", 2);
    filled.SetFileName("77");
    filled.ClearRecord();

    ASSERT_NE(Open(VoxelGameMain::MODE_CONTINUE), nullptr);
    EXPECT_EQ(Record()->voxelFilled, 0);
    Fill(5);
    Close();
    EXPECT_EQ(DataController::Instance().VoxelCount(), 25) << "the 5 painted now, nothing taken off";
}

TEST_F(VoxelGameMainTest, DebugButtonsCenterAndBanner) {
    VoxelGameMain::sDebugButtons = true;
    PackModel();
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    ASSERT_NE(Child("fill_all"), nullptr);
    Click("fill_all");
    EXPECT_TRUE(Record()->IsCompleted());

    RectTransform* head = RectTransform::Of(Child("Head"));
    ASSERT_NE(head, nullptr);
    const float x = head->AnchoredPosition().x;
    EXPECT_TRUE(layer->OnBannerChange(150));
    EXPECT_EQ(head->AnchoredPosition(), Vector2(x, -150.0f));

    auto* center = Child("center")->GetComponent<Button>();
    layer->OnTrackballPoseChanged(false);
    EXPECT_TRUE(center->Enabled());
    layer->OnTrackballPoseChanged(true);
    EXPECT_FALSE(center->Enabled()) << "nothing to re-centre in the initial pose";
}

TEST_F(VoxelGameMainTest, GameActionDialogRunsTheChosenActionAfterClosing) {
    NodeTemplate::LoadScene(scene, "Main");
    Frames(3, 0.1f);
    manager = LayerManager::sInstance;
    ASSERT_NE(manager, nullptr);
    const struct {
        const char* button;
        bool hasAnim;
        bool withActions;
        int ran;              // the action that ran: 1, 2 or 0
        const char* stat;     // nullptr: none
        const char* warning;  // nullptr: none
    } cases[] = {
        {"Animation", true, true, 1, "voxel_continue", nullptr},
        {"Continue", false, true, 1, "voxel_continue", nullptr},
        {"Replay", false, true, 2, "voxel_replay", nullptr},
        {"close", true, true, 0, nullptr, nullptr},
        {"Continue", false, false, 0, "voxel_continue", "GameActionDialog: Action1 is null when invoked"},
        {"Replay", true, false, 0, "voxel_replay", "GameActionDialog: Action2 is null when invoked"},
    };
    for (const auto& c : cases) {
        host.Clear();
        int ran = 0;
        auto* dialog = GameActionDialog::Show(*manager, 77, "2", c.hasAnim, c.withActions ? std::function<void()>([&] { ran = 1; }) : nullptr,
                                              c.withActions ? std::function<void()>([&] { ran = 2; }) : nullptr);
        ASSERT_NE(dialog, nullptr);
        Settle();
        EXPECT_EQ(dialog->m_AnimationGroup->ActiveSelf(), c.hasAnim);
        EXPECT_EQ(dialog->m_ContinueGroup->ActiveSelf(), !c.hasAnim);
        Node* button = nullptr;
        for (Node* group : {dialog->m_AnimationGroup.Get(), dialog->m_ContinueGroup.Get(), &dialog->GetNode()})
            if (button == nullptr && group->ActiveSelf()) button = SceneUtil::FindChild(group, c.button);
        ASSERT_NE(button, nullptr) << c.button;
        dialog->OnClick(button);
        Settle();
        EXPECT_EQ(ran, c.ran) << c.button;
        EXPECT_FALSE(manager->GetCurrentLayer() != nullptr && manager->GetCurrentLayer()->IsDialog()) << "dismissed";
        if (c.stat) {
            EXPECT_TRUE(host.Has(std::string("Upload101Statistics(") + c.stat + ", , 2, 77, true)")) << c.button;
        } else {
            EXPECT_TRUE(host.Named("Upload101Statistics").empty());
        }
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning));
        }
    }
}

TEST_F(VoxelGameMainTest, AToastShowsItsTextThenFades) {
    ToastView* toast = ToastView::Show(scene, "Hashtag copied to clipboard.");
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->IsShowing());
    EXPECT_EQ(toast->m_Label->GetText(), "Hashtag copied to clipboard.");
    Frames(15, 0.1f);
    EXPECT_TRUE(toast->IsShowing());
    EXPECT_EQ(ToastView::Show(scene, "Saved to your pictures."), toast) << "one toast view, its text replaced";
    Frames(15, 0.1f);
    EXPECT_TRUE(toast->IsShowing()) << "a new toast starts its time again";
    Frames(10, 0.1f);
    EXPECT_FALSE(toast->IsShowing());
}

// [SECTION] The share panel at the end of the replay, with a real recorder

class VoxelGameShareTest : public VoxelGameMainTest {
protected:
    static void SetUpTestSuite() { sDevice.Open(96, 128); }
    static void TearDownTestSuite() { sDevice.Close(); }
    void SetUp() override {
        if (!sDevice) GTEST_SKIP() << sDevice.SkipReason();
        VoxelGameMainTest::SetUp();
        RegisterShareComponents();
        RenderPipeline::Attach(engine);
        ScreenRecorder::SetVideosFolder(dir / "Videos");
    }
    void TearDown() override {
        if (!sDevice) return;
        RecorderHelper::Shutdown();
        VoxelGameMainTest::TearDown();
    }
    // Finishes the model and lets its replay run to the panel.
    ShareSubLayer* Finish() {
        Fill(56);
        Click("ensure_complete");
        for (int i = 0; i < 600 && !layer->mShareSubLayer; ++i) Frame(0.1f);
        Node* node = layer->mShareSubLayer.Get();
        return node != nullptr ? node->GetComponent<ShareSubLayer>() : nullptr;
    }
    static inline SuiteDevice sDevice;
};

TEST_F(VoxelGameShareTest, TheReplaysEndOpensThePanelWiredToTheGame) {
    PackModel(false);
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    ShareSubLayer* share = Finish();
    ASSERT_NE(share, nullptr) << "a model without an animation ends its replay in the panel";
    EXPECT_EQ(share->mId, kNumericId);
    EXPECT_EQ(share->mVoxelGameScene.Get(), layer->mVoxelGameScene.Get());
    EXPECT_FALSE(share->mHasVoxelAnimation);
    EXPECT_EQ(share->mCamera.Get(), layer->m_MainCamera.Get()) << "the camera the model is drawn with";
    EXPECT_FALSE(Shown("ensure_complete"));

    // "Save video" rebuilds the game from the record and records its replay;
    // leaving the screen meanwhile stops the recording and gives the game its pace back.
    Clock& clock = engine.GetClock();
    clock.SetTargetFrameRate(60);
    Frames(6, 0.1f);
    const size_t finishes = Stats("voxel_color_finish");
    share->OnClick(SceneUtil::FindChild(&share->GetNode(), "save_video"));
    EXPECT_TRUE(RecorderHelper::IsRecording());
    EXPECT_FLOAT_EQ(clock.TimeScale(), 0.25f);
    VoxelPlayback* playback = layer->Game()->m_VoxelPlayback.Get();
    ASSERT_NE(playback, nullptr);
    EXPECT_FALSE(playback->Stopped()) << "the replay runs again";
    EXPECT_EQ(playback->VoxelCount(), 56) << "the fill order read back from the record";
    EXPECT_EQ(Stats("voxel_color_finish"), finishes) << "the rebuilt model is no new completion";
    EXPECT_FALSE(Shown("ensure_complete"));
    Frames(5, 0.1f);
    Close();
    EXPECT_FALSE(RecorderHelper::IsRecording());
    EXPECT_FLOAT_EQ(clock.TimeScale(), 1.0f);
    EXPECT_EQ(clock.TargetFrameRate(), 60);
    EXPECT_EQ(Record()->voxelFilled, 56);
}

TEST_F(VoxelGameShareTest, HomeOnThePanelGoesToTheRecommendLayer) {
    PackModel(false);
    ASSERT_NE(Open(VoxelGameMain::MODE_DEFAULT), nullptr);
    ShareSubLayer* share = Finish();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(Child("home"), SceneUtil::FindChild(&share->GetNode(), "home")) << "the panel's is the only way home";
    share->OnClick(SceneUtil::FindChild(&share->GetNode(), "home"));
    Settle();
    ASSERT_NE(manager->GetCurrentLayer(), nullptr);
    EXPECT_EQ(manager->GetCurrentLayer()->GetNode().Name(), "Recommend");
}

}  // namespace
}  // namespace kubrin::test
