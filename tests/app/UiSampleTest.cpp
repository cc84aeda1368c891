// The UI sample at any window shape: its canvas keeps the reference layout
// on screen, so its controls stay inside the window and clear of each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameProcess.h"
#include "app/UiSample.h"
#include "core/GameSound.h"
#include "core/TrackballHarness.h"
#include "game/records/RecordTestUtil.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Singletons.h"
#include "host/HostTestDir.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "player/SwitchSettings.h"
#include "ui/SceneScripts.h"
#include "ui/SceneUtil.h"
#include "ui/UIAnimation.h"
#include "ui/shell/LocalizationUI.h"

using namespace kubrin;

namespace {

// Builds the UI sample in process at several window shapes, taps its controls and switches its
// language, and also runs the program itself with the shipped tap scripts. The in-process tests
// share one order: screen size and component registration first, then a frame harness connected to
// the UI system, then the sample, then two frames before anything is measured or tapped. Screen,
// singletons and sound hooks belong to the whole process, so each of these tests puts back what it
// changed.
bool Overlap(const Rect& a, const Rect& b) {
    // Strict comparisons let neighbours touch: spans 0 to 10 and 10 to 20 give 10 < 10, which is
    // false, so a shared edge is no overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(UiSampleTest, EveryWindowSizeKeepsTheControlsInsideAndApart) {
    kubrin::testing::TestDir dir;   // the language is read from the player's settings
    Paths::Set(dir.Path(), dir.Path() / "cache");
    struct Size {
        int width, height;
    };
    // The extremes are a 2:9 column (320x1440) and a 16:3 strip (2560x480); a layout that fits
    // just the usual shapes fails there.
    const Size sizes[] = {{320, 480}, {480, 320}, {540, 960}, {1280, 720}, {320, 1440}, {2560, 480}, {2560, 1440}};
    const std::vector<std::string> controls = {"Head/back", "Head/Title", "Head/Coins", "Tabs",
                                               "List",      "Press",     "Bottom/button_settings",
                                               "Bottom/button_continue"};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Log::Capture quiet;
        Screen::Reset();
        Screen::SetSize(size.width, size.height);
        RegisterUiComponents();
        RegisterSceneScripts();
        // Lives for one pass of the loop, so every size builds its own sample after the new screen
        // size is set.
        test::FrameHarness frames;
        UiSystem::Instance().Connect(frames.GetEngine());
        ASSERT_TRUE(demo::CreateUiSample(frames.GetEngine()));
        frames.Steps(2);

        std::vector<Rect> rects;
        for (const std::string& path : controls) {
            Node* node = frames.GetScene().Find("/UiSample(Clone)/" + path, true);
            ASSERT_NE(node, nullptr) << path;
            rects.push_back(RectTransform::Of(node)->ScreenRect());
        }
        // Half a pixel of slack on each side absorbs float rounding in the layout. The overlap
        // check below has no such slack.
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= size.width + 0.5f &&
                        r.y + r.height <= size.height + 0.5f)
                << controls[i] << " leaves the window";
            // Starting at i + 1 tests each pair once and never a control against itself: 8
            // controls make 28 pairs.
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(r, rects[j])) << controls[i] << " overlaps " << controls[j];
        }
        // Kept out of the controls list because it lies behind all of them and would count as
        // overlapping each one. Its check is the reverse of theirs: every edge must reach the
        // window's edge or pass it, to within half a pixel.
        const Rect bg = RectTransform::Of(frames.GetScene().Find("/UiSample(Clone)/Background", true))->ScreenRect();
        EXPECT_TRUE(bg.x <= 0.5f && bg.y <= 0.5f && bg.x + bg.width >= size.width - 0.5f &&
                    bg.y + bg.height >= size.height - 0.5f)
            << "the background covers the window: " << bg.x << "," << bg.y << " " << bg.width << "x" << bg.height;
    }
    Screen::Reset();
    // Runs after the loop, when the last pass's harness and its scene are already gone.
    Singletons::ResetAll();
}

// The sample's "+" tapped through the real input path: the button presses in
// and out with the tap sound at once, the bar moves a step only after the
// press, and the sound switch silences the tap but not the button.
class UiSamplePressTest : public kubrin::testing::RecordFilesTest {
protected:
    void SetUp() override {
        RecordFilesTest::SetUp();
        Screen::Reset();
        Screen::SetSize(540, 960);
        RegisterUiComponents();
        RegisterUIAnimationComponents();
        RegisterSceneScripts();
        GameSound::PlayOnButtonTaps();
        // The handler captures the fixture, so TearDown must clear it before the fixture dies; a
        // later sound would otherwise write into a dead vector.
        GameSound::Played() = [this](GameSound::Id id) { heard.push_back(id); };
    }
    void TearDown() override {
        GameSound::Played() = nullptr;
        // These hooks are static too and would still act in the next test of the same process.
        SceneUtil::SetTapSound({});
        SceneUtil::SetAnimations({});
        Screen::Reset();
        RecordFilesTest::TearDown();
    }
    std::vector<GameSound::Id> heard;
};

TEST_F(UiSamplePressTest, PlusPressesInWithTheTapSoundThenMovesTheBar) {
    test::FrameHarness frames;
    UiSystem::Instance().Connect(frames.GetEngine());
    ASSERT_TRUE(demo::CreateUiSample(frames.GetEngine()));
    frames.Steps(2);
    Node* plus = frames.GetScene().Find("/UiSample(Clone)/Press/button_more", true);
    ASSERT_NE(plus, nullptr);
    auto* bar = plus->Parent()->GetComponent<MaskProgressBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Progress(), 40);
    // Measured while the button is at rest and reused for both taps, since the press animation
    // changes its scale.
    const Vector2 at = RectTransform::Of(plus)->ScreenRect().Center();
    // Down and up fall in separate frames, so the UI sees a press and then a release, and each tap
    // costs two frames.
    auto tap = [&] {
        test::FrameHarness::Down(0, at);
        frames.Step();
        test::FrameHarness::Up(0, at);
        frames.Step();
    };

    tap();
    EXPECT_EQ(heard, std::vector<GameSound::Id>{GameSound::ButtonTap});
    EXPECT_TRUE(UIAnimationManager::IsAnimatingClick(*plus));
    // Five frames after the finger went down the button must be visibly smaller, while the bar
    // still reads 40. Ten more frames finish the animation, and the step of 10 brings the bar to
    // 50.
    frames.Steps(3);
    EXPECT_LT(plus->LocalScale().x, 0.97f);
    EXPECT_EQ(bar->Progress(), 40) << "the bar waits for the press";
    frames.Steps(10);
    EXPECT_FLOAT_EQ(plus->LocalScale().x, 1.0f);
    EXPECT_EQ(bar->Progress(), 50);

    SwitchSettings::SetSwitchState(SwitchSettings::SOUND, false);
    tap();
    frames.Steps(12);
    // The list is not cleared between the taps, so the 1 is the first tap's sound and the second
    // tap added none.
    EXPECT_EQ(heard.size(), 1u) << "no tap sound with the switch off";
    EXPECT_EQ(bar->Progress(), 60) << "the button works all the same";
}

// The shipped tap scripts still hit "+" in the window shape each is made for.
TEST(UiSampleScriptsTest, EachPressScriptTapsPlusInItsShape) {
    struct Case {
        const char* script;
        const char* size;
    };
    for (const Case& c : {Case{"ui-sample-press.txt", "540x960"}, Case{"ui-sample-press-landscape.txt", "1280x720"}}) {
        SCOPED_TRACE(c.script);
        kubrin::testing::TestDir dir;
        const kubrin::testing::GameRun run = kubrin::testing::RunGame(
            {KUBRIN_BINARY, "--ui-sample", "--headless", "--size", c.size, "--input-script", c.script, "--frames",
             "40", "--data-dir", (dir / "data").string(), "--cache-dir", (dir / "cache").string()});
        EXPECT_EQ(run.status, 0) << run.output;
        // Exit status 0 would also come from a script that taps beside the button, so the logged
        // click is what proves the hit.
        EXPECT_NE(run.output.find("click button_more"), std::string::npos) << run.output;
    }
}

}  // namespace

// The tabs are a language picker: the current language's tab is on at the
// start, and turning another on changes every label at once and stores it.
TEST(UiSampleTest, TheTabsPickTheInterfaceLanguage) {
    kubrin::testing::TestDir dir;
    Paths::Set(dir.Path(), dir.Path() / "cache");
    Log::Capture quiet;
    Screen::Reset();
    RegisterUiComponents();
    RegisterSceneScripts();
    RegisterLocalizationScripts();
    // Stored before the sample is built, because the tab that starts on and the first title are
    // both expected to come from this setting.
    GameData::GetInstance().SetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE, "ja");
    {
        // The inner scope destroys the harness and its scene before the singletons are reset
        // below.
        test::FrameHarness frames;
        UiSystem::Instance().Connect(frames.GetEngine());
        ASSERT_TRUE(demo::CreateUiSample(frames.GetEngine()));
        frames.Steps(2);
        auto toggle = [&](int i) {
            return frames.GetScene().Find("/UiSample(Clone)/Tabs/tab_" + std::to_string(i), true)->GetComponent<Toggle>();
        };
        Text* title = frames.GetScene().Find("/UiSample(Clone)/Head/Title", true)->GetComponent<Text>();
        EXPECT_TRUE(toggle(1)->IsOn());
        EXPECT_FALSE(toggle(0)->IsOn());
        EXPECT_EQ(title->GetText(), "UIサンプル");

        // No frame runs between this call and the checks, so the labels, the other tabs and the
        // stored language all have to change within the call itself.
        toggle(3)->SetIsOn(true);
        EXPECT_EQ(title->GetText(), "Amostra de UI");
        EXPECT_FALSE(toggle(1)->IsOn());
        EXPECT_EQ(GameData::GetInstance().GetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE), "pt-BR");
    }
    Singletons::ResetAll();
}
