/*
 * Checks the small scene scripts and the helpers that drive them: switching and attaching buttons,
 * scaling a canvas, masking a progress bar, tagging nodes and ordering nested canvases. Each test
 * builds its nodes by hand in an Engine of its own, calls a helper or component, and reads the
 * result back from the components it should have changed. The press animation hooks are the
 * exception to that isolation: they are shared through SceneUtil, so the test that installs them
 * also has to clear them.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/SceneScripts.h"
#include "ui/SceneUtil.h"

using namespace kubrin;

namespace {

// The tests compare the sprites themselves and not their names, so two sprites made with the same
// name would still count as different.
std::shared_ptr<Sprite> MakeSprite(const char* name) {
    auto s = std::make_shared<Sprite>(std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false));
    s->SetName(name);
    return s;
}

TEST(SceneUtilButtons, SetButtonEnabledSwitchesTheButtonAndItsSpriteGroupOnlyOnAChange) {
    Engine engine;
    Node* node = engine.GetScene().CreateNode("buy");
    Image* image = node->AddComponent<Image>();
    Button* button = node->AddComponent<Button>();
    SpriteGroup* group = node->AddComponent<SpriteGroup>();
    auto normal = MakeSprite("normal"), disabled = MakeSprite("disabled");
    // The order matters: the first sprite is shown while the group is enabled, the second while it
    // is disabled.
    group->m_Sprites = {normal, disabled};

    SceneUtil::SetButtonEnabled(node, false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(group->State(), SpriteGroup::StateDisabled);
    EXPECT_EQ(image->GetSprite(), disabled);

    SceneUtil::SetButtonEnabled(node, true);
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(group->StateEnabled());
    EXPECT_EQ(image->GetSprite(), normal);

    // Already enabled: the group is left alone even when it disagrees.
    group->SetState(SpriteGroup::StateDisabled);
    SceneUtil::SetButtonEnabled(node, true);
    EXPECT_EQ(group->State(), SpriteGroup::StateDisabled);

    Node* plain = engine.GetScene().CreateNode("plain");
    SceneUtil::SetButtonEnabled(plain, false);   // no button: nothing happens
    SceneUtil::SetButtonEnabled(nullptr, false);
    EXPECT_EQ(plain->GetComponent<Button>(), nullptr);
}

// Plays the animation system by hand: a tap starts an animation, and the test decides when it
// ends. This makes the time between the tap and the delayed callback visible without running
// frames.
TEST(SceneUtilButtons, PressAnimationsDelayTheCallbackAndDropTapsWhileTheyRun) {
    Engine engine;
    struct Playing {
        Node* node = nullptr;
        std::string animation;
        std::function<void()> ended;
    } playing;
    // The first hook tells whether a node is animating, the second records the animation asked for
    // and keeps its end callback; the third is left empty. They capture playing by reference, so
    // they must not stay installed after this test returns.
    SceneUtil::SetAnimations({[&](Node& n) { return playing.node == &n; },
                                  [&](Node& n, const std::string& anim, std::function<void()> ended) {
                                      playing = {&n, anim, std::move(ended)};
                                      return true;
                                  },
                                  {}});
    struct Case {
        const char* tag;
        const char* animation;
    } cases[] = {{"Button", "button_click"}, {"ButtonAligned", "button_aligned_click"}, {"ButtonNoAnim", ""},
                 {"Untagged", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Node* node = engine.GetScene().CreateNode("b");
        node->SetTag(c.tag);
        int calls = 0;
        // Counts a call only if the callback receives the very node the button was attached to.
        Button* button = SceneUtil::AttachButton(node, [&](Node* n) { calls += n == node; });
        ASSERT_EQ(button, node->GetComponent<Button>());
        // Forgets the animation of the previous case, so the name checked below was set by this
        // tap.
        playing = {};
        button->onClick.Invoke();
        if (*c.animation == 0) {
            EXPECT_EQ(calls, 1) << "no press animation: called in the same frame";
            continue;
        }
        EXPECT_EQ(playing.animation, c.animation);
        EXPECT_EQ(calls, 0) << "the action waits for the press animation";
        // The first hook still reports the node as animating, so this tap has to be dropped and
        // not queued for later.
        button->onClick.Invoke();
        EXPECT_EQ(calls, 0);
        // The callback is copied out before playing is cleared, since clearing destroys the stored
        // one. Clearing first also means the node no longer counts as animating when the action
        // runs, as with an animation that has really ended.
        auto ended = playing.ended;
        playing = {};
        ended();
        EXPECT_EQ(calls, 1) << "a second tap during the animation was dropped";
    }

    Node* node = engine.GetScene().CreateNode("again");
    node->SetTag("ButtonNoAnim");
    int first = 0, second = 0;
    SceneUtil::AttachButton(node, [&](Node*) { ++first; });
    SceneUtil::AttachButton(node, [&](Node*) { ++second; }, true);
    node->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(first, 0) << "removeOldListeners dropped the first callback";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(SceneUtil::AttachButton(nullptr, [](Node*) {}), nullptr);
    SceneUtil::SetAnimations({});
}

// The width and height ratios are blended by their powers, not by a plain average. For a 1080x960
// screen the ratios are 1 and 0.5, and a match of 0.5 gives sqrt(1 * 0.5) = 0.7071, where an
// average would give 0.75. At a match of 0 the width alone decides, at 1 the height alone.
TEST(SceneUtilCanvas, CanvasScaleFactorOnScreenSizes) {
    struct Case {
        Vector2 design, screen;
        float match;
        float expected;
    } cases[] = {
        {{1080, 1920}, {540, 960}, 0.5f, 0.5f},
        {{1080, 1920}, {1080, 1920}, 0.5f, 1.0f},
        {{1080, 1920}, {1080, 960}, 0.0f, 1.0f},      // width only
        {{1080, 1920}, {1080, 960}, 1.0f, 0.5f},      // height only
        {{1080, 1920}, {1080, 960}, 0.5f, 0.70710678f},
        {{1080, 1920}, {2160, 1920}, 0.5f, 1.41421356f},
        {{1080, 1920}, {1440, 3200}, 0.5f, 1.49071198f},   // sqrt(4/3 * 5/3)
        {{1080, 1920}, {540, 960}, 2.0f, 0.5f},       // match clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SceneUtil::CaculateCanvasScaleFactor(c.design, c.screen, c.match), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    // Both ratios are 2/3 here, so the result does not depend on the match used when none is
    // given.
    EXPECT_FLOAT_EQ(SceneUtil::CaculateCanvasScaleFactor({1080, 1920}, {720, 1280}), 2.0f / 3.0f);
}

// A bar 200 wide and 20 high whose default range is 0 to 100, so each point of progress is 2 units
// of width. The thumb starts at -100 but is not handed to the component; a test that wants it
// moved has to set m_Thumb itself.
class MaskProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& scene = engine.GetScene();
        Node* root = scene.CreateNode("bar");
        Node* barNode = scene.CreateNode("fill", root);
        Node* maskNode = scene.CreateNode("mask", root);
        Node* thumbNode = scene.CreateNode("thumb", root);
        bar = &RectTransform::Add(*barNode);
        mask = &RectTransform::Add(*maskNode);
        thumb = &RectTransform::Add(*thumbNode);
        bar->SetSizeDelta({200, 20});
        thumb->SetAnchoredPosition({-100, 0});
        pb = root->AddComponent<MaskProgressBar>();
        pb->m_Bar = Ref<Node>(barNode);
        pb->m_Mask = Ref<Node>(maskNode);
    }
    Engine engine;
    RectTransform* bar = nullptr;
    RectTransform* mask = nullptr;
    RectTransform* thumb = nullptr;
    MaskProgressBar* pb = nullptr;
};

TEST_F(MaskProgressBarTest, TheMaskCoversTheValuesShareOfTheBar) {
    // A progress of -1 lies outside the valid range, so the first value applied counts as a change
    // even when it is 0.
    EXPECT_EQ(pb->Progress(), -1) << "nothing applied yet";
    struct Case {
        float value;
        float width;
        bool maskShown;
        int progress;
    } cases[] = {{25, 50, true, 25}, {0, 0, false, 0}, {100, 200, true, 100}, {150, 200, true, 100},
                 {-5, 0, false, 0},  {12.5f, 25, true, 12}, {13.5f, 27, true, 14}};
    // The width follows the exact value while the reported progress is rounded: 12.5 gives 200 *
    // 0.125 = 25 and reports 12, and 13.5 gives 27 and reports 14. Values outside the range are
    // clamped, so 150 fills the bar like 100 and -5 hides the mask like 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        pb->SetFloatProgress(c.value);
        EXPECT_FLOAT_EQ(mask->Size().x, c.width);
        EXPECT_FLOAT_EQ(mask->Size().y, 20);
        EXPECT_EQ(mask->GetNode().ActiveSelf(), c.maskShown);
        EXPECT_EQ(pb->Progress(), c.progress) << "halves round to even";
    }

    pb->m_Vertical = true;
    pb->m_MinValue = 10;
    pb->m_MaxValue = 20;
    // The share is (15 - 10) / (20 - 10) = 0.5. A vertical bar applies it to the height, 20 * 0.5
    // = 10, and keeps the full width of 200.
    pb->SetProgress(15);
    EXPECT_FLOAT_EQ(mask->Size().x, 200);
    EXPECT_FLOAT_EQ(mask->Size().y, 10);
    EXPECT_EQ(pb->m_Progress, 15);
}

TEST_F(MaskProgressBarTest, TheThumbTracksTheFillEndFromWhereItStarted) {
    pb->m_Thumb = Ref<Node>(&thumb->GetNode());
    // The fill lengths are 50, 100, 100 and 20. Adding each one to the current position would end
    // at -100 + 270 = 170; measured from the remembered start it is -80. The repeated 50 checks
    // that applying a value twice does not move the thumb twice.
    for (float v : {25.0f, 50.0f, 50.0f, 10.0f}) pb->SetFloatProgress(v);
    EXPECT_FLOAT_EQ(thumb->AnchoredPosition().x, -100 + 20) << "base plus the latest length, not a running sum";
    pb->SetProgress(100);
    EXPECT_FLOAT_EQ(thumb->AnchoredPosition().x, 100);
    EXPECT_FLOAT_EQ(thumb->AnchoredPosition().y, 0);
}

TEST_F(MaskProgressBarTest, WithoutABarOrMaskNothingIsApplied) {
    pb->m_Bar = Ref<Node>();
    pb->SetProgress(40);
    EXPECT_EQ(pb->Progress(), -1);
    // The mask still has the size it was created with, as SetUp gave it none.
    EXPECT_FLOAT_EQ(mask->Size().x, 100);
}

TEST(SceneScripts, SimpleSwitchTextHolderAndTagData) {
    Engine engine;
    Scene& scene = engine.GetScene();
    Node* root = scene.CreateNode("sw");
    Node* on = scene.CreateNode("on", root);
    Node* off = scene.CreateNode("off", root);
    auto* sw = root->AddComponent<SimpleSwitch>();
    sw->m_On = Ref<Node>(on);
    sw->m_Off = Ref<Node>(off);
    // Passing true hides the m_On node and shows m_Off, and false does the reverse. Callers depend
    // on this direction.
    sw->Switch(true);
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    sw->Switch(false);
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());

    root->AddComponent<TagData>();
    SceneUtil::SetTagData(root, 7);
    SceneUtil::SetTagObject(root, std::string("x"));
    EXPECT_EQ(SceneUtil::GetTagData(root), 7);
    EXPECT_EQ(std::any_cast<std::string>(SceneUtil::GetTagObject(root)), "x");
    // A node without TagData reads as 0 and an empty object, so a stored 0 cannot be told from no
    // data.
    EXPECT_EQ(SceneUtil::GetTagData(on), 0);
    EXPECT_FALSE(SceneUtil::GetTagObject(on).has_value());

    EXPECT_EQ(SceneUtil::GetPathInScene(off), "/sw/off");
    // The root itself is part of the result and so is the node just switched off: inactive nodes
    // are not skipped, and parents come before their children.
    EXPECT_EQ(SceneUtil::FindNodesWithTag(root, "Untagged"), (std::vector<Node*>{root, on, off}));
}

TEST(SceneScripts, UIDepthGivesUiNodesTheirOrderAboveTheRoot) {
    Engine engine;
    Scene& scene = engine.GetScene();
    Node* layer = scene.CreateNode("layer");
    // The badge sits two levels below the layer, so the sorting has to walk the whole tree and not
    // just the direct children.
    Node* badge = scene.CreateNode("badge", scene.CreateNode("inner", layer));
    auto* depth = badge->AddComponent<UIDepth>();
    depth->isUI = true;
    depth->order = 3;
    UIDepth::ApplySortingOrderInViewTree(layer, 100);
    // The test never adds a Canvas to the badge; having one comes with being a UI node under
    // UIDepth. Its order is the root's 100 plus its own 3.
    Canvas* canvas = badge->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, 103);
    EXPECT_EQ(depth->rootOrder, 100);
}

}  // namespace
