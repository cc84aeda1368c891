// Buttons wired by tag and scene switches, with the UI animation engine's
// hooks and the shipped animation files: what a player sees and can tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Resources.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponents.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"
#include "ui/UIAnimation.h"

namespace kubrin {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The node's horizontal extent in world space.
struct Span {
    float centre, width;
};
Span SpanOf(const Node& node) {
    Vector3 c[4];
    RectTransform::Of(node)->GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, c[2].x - c[0].x};
}

class PressAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponents();
        RegisterUIAnimationComponents();
    }
    void TearDown() override { SceneUtil::SetAnimations({}); }

    Node* MakeButton(const char* tag) {
        Node* canvas = scene.CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
        Node* node = scene.CreateNode("button_ok", canvas);
        RectTransform& rect = RectTransform::Add(*node);
        rect.SetSizeDelta({200, 100});
        node->AddComponent<Image>();
        node->SetTag(tag);
        return node;
    }

    Engine engine;
    Scene& scene = engine.GetScene();
};

// The press shrinks the button and brings it back within the file's run; the
// screen acts once it has run, taps meanwhile are dropped, and the button
// takes the next tap as soon as the press is over.
TEST_F(PressAnimationTest, APressScalesTheButtonThenActsAndFreesItForTheNextTap) {
    for (const char* tag : {SceneUtil::TAG_BUTTON, SceneUtil::TAG_BUTTON_ALIGNED}) {
        SCOPED_TRACE(tag);
        Node* node = MakeButton(tag);
        int clicks = 0;
        Button* button = SceneUtil::AttachButton(node, [&](Node* n) { clicks += n == node; });

        button->onClick.Invoke();
        ASSERT_TRUE(UIAnimationManager::IsAnimatingClick(*node));
        float smallest = node->LocalScale().x;
        int frames = 0;
        while (UIAnimationManager::IsAnimatingClick(*node) && frames < 120) {
            EXPECT_EQ(clicks, 0) << "the action waits for the press, frame " << frames;
            if (frames == 2) button->onClick.Invoke();   // dropped
            engine.Step(kFrame);
            ++frames;
            smallest = std::min(smallest, node->LocalScale().x);
        }
        EXPECT_EQ(clicks, 1);
        EXPECT_LT(smallest, 0.95f) << "the button visibly pressed in";
        EXPECT_GT(smallest, 0.8f);
        EXPECT_FLOAT_EQ(node->LocalScale().x, 1.0f) << "and came back";
        // The files run 4 frames at 24 a second: 10 or 11 frames at 60.
        EXPECT_GE(frames, 9);
        EXPECT_LE(frames, 11) << "input stays blocked only while the press runs";

        button->onClick.Invoke();
        EXPECT_TRUE(UIAnimationManager::IsAnimatingClick(*node)) << "the next tap is taken at once";
        engine.StepFrames(12, kFrame);
        EXPECT_EQ(clicks, 2);
    }
}

// The aligned press scales about the button's centre whatever its pivot;
// the plain one about the pivot.
TEST_F(PressAnimationTest, TheAlignedPressKeepsTheCentreInPlace) {
    struct Case {
        const char* tag;
        bool centreStays;
    };
    for (const Case& c : {Case{SceneUtil::TAG_BUTTON, false}, Case{SceneUtil::TAG_BUTTON_ALIGNED, true}}) {
        SCOPED_TRACE(c.tag);
        Node* node = MakeButton(c.tag);
        RectTransform::Of(node)->SetPivot({0, 0.5f});
        engine.Step(kFrame);
        const Span rest = SpanOf(*node);
        SceneUtil::AttachButton(node, [](Node*) {})->onClick.Invoke();
        engine.StepFrames(5, kFrame);
        const Span pressed = SpanOf(*node);
        ASSERT_LT(pressed.width, rest.width - 1.0f);
        const float centreShift = std::abs(pressed.centre - rest.centre);
        if (c.centreStays) EXPECT_LT(centreShift, 0.5f);
        else EXPECT_GT(centreShift, 1.0f);
        engine.StepFrames(12, kFrame);
    }
}

// A press stopped before its end (or lost with its manager) must not leave
// the button refusing taps.
TEST_F(PressAnimationTest, AStoppedPressFreesTheButton) {
    Node* node = MakeButton(SceneUtil::TAG_BUTTON);
    int clicks = 0;
    Button* button = SceneUtil::AttachButton(node, [&](Node*) { ++clicks; });
    button->onClick.Invoke();
    auto& manager = UIAnimationManager::Get(scene);
    ASSERT_EQ(manager.mAnimations.size(), 1u);
    manager.mAnimations.front()->Stop();
    engine.Step(kFrame);
    EXPECT_FALSE(UIAnimationManager::IsAnimatingClick(*node));
    EXPECT_EQ(clicks, 0) << "a stopped press does not act";

    button->onClick.Invoke();
    ASSERT_TRUE(UIAnimationManager::IsAnimatingClick(*node));
    DestroyImmediate(&manager.GetNode());
    EXPECT_FALSE(UIAnimationManager::IsAnimatingClick(*node));
    button->onClick.Invoke();
    engine.StepFrames(12, kFrame);
    EXPECT_EQ(clicks, 1);
}

// A button whose press file is missing acts at once rather than never.
TEST_F(PressAnimationTest, WithoutItsFileAButtonActsAtOnce) {
    auto overlay = std::make_shared<FolderResourceSource>(testing::TempDir());
    Resources::SetSource(overlay);
    Node* node = MakeButton(SceneUtil::TAG_BUTTON);
    int clicks = 0;
    Log::Capture log;
    SceneUtil::AttachButton(node, [&](Node*) { ++clicks; })->onClick.Invoke();
    Resources::Reset();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.Contains("Animation/button_click"));
    EXPECT_FALSE(UIAnimationManager::IsAnimating(*node));
}

// Shipped files, plus the scene the switch goes to.
class OverlaySource final : public ResourceSource {
public:
    std::map<std::string, std::string> files;
    FolderResourceSource data{KUBRIN_SOURCE_DATA_DIR};

    bool Has(const std::string& entry) const override { return files.count(entry) != 0 || data.Has(entry); }
    std::optional<std::vector<uint8_t>> Read(const std::string& entry) const override {
        auto it = files.find(entry);
        if (it == files.end()) return data.Read(entry);
        return std::vector<uint8_t>(it->second.begin(), it->second.end());
    }
    std::string Describe() const override { return "overlay on " + data.Describe(); }
};

// The switcher's mask covers the old scene and, once the new one says it is
// built, fades out and goes away, giving the screen back to the player.
TEST_F(PressAnimationTest, TheSceneMaskFadesAwayAfterTheSwitch) {
    auto source = std::make_shared<OverlaySource>();
    source->files["Scenes/Next.scene"] = R"({"name": "Next", "nodes": [{"name": "NextRoot"}]})";
    Resources::SetSource(source);
    ResourceManager::ClearCache();
    scene.CreateNode("OldRoot");

    SceneUtil::GotoScene("Scenes/Next");
    ASSERT_TRUE(SceneUtil::IsSceneMaskOn());
    Node* switcher = scene.Find("/SceneSwitcher(Clone)", true);
    ASSERT_NE(switcher, nullptr);
    auto* group = switcher->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr) << "the fade drives the switcher's group";
    engine.Step(kFrame);
    ASSERT_NE(scene.Find("NextRoot"), nullptr);

    SceneUtil::HandleSceneEntered();
    EXPECT_TRUE(switcher->ActiveSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "the new scene starts covered";
    float last = group->alpha;
    int frames = 0;
    while (switcher->ActiveSelf() && frames < 120) {
        engine.Step(kFrame);
        ++frames;
        if (switcher->ActiveSelf()) {
            EXPECT_LE(group->alpha, last) << "frame " << frames;
            last = group->alpha;
        }
    }
    EXPECT_FALSE(switcher->ActiveSelf());
    EXPECT_FALSE(SceneUtil::IsSceneMaskOn());
    EXPECT_LT(last, 0.2f) << "it faded rather than vanished";
    EXPECT_LE(frames, 18) << "gone within the 250 ms of the entrance";

    ResourceManager::ClearCache();
    Resources::Reset();
}

}  // namespace
}  // namespace kubrin
