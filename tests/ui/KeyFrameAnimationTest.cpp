/*
 * Checks key-frame UI animation from parsing numbers, through one frame list sampled at chosen
 * times, to whole animations that move nodes. The scene tests start an animation from JSON text on
 * a node, advance the clock by hand with Step, which takes seconds, and compare the node with
 * values worked out at 24 frames per second. The manager keeps running animations in mAnimations
 * and drops them once they pass their end. The last fixture loads animations by name from a
 * temporary folder, so the resource source has to be set before one is started.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/io/Resources.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/math/Quaternion.h"
#include "ui/AnimatorEvents.h"
#include "ui/Interpolator.h"
#include "ui/KeyFrameAnimation.h"
#include "ui/UIAnimation.h"

namespace kubrin {
namespace {

TEST(KeyFrameValueTest, TextValuesConvert) {
    struct Case {
        const char* text;
        float expected;
    };
    // A dash between two numbers separates seconds from frames: "1-12" is 1 x 24 + 12 = 36. A
    // leading dash is a sign, so "-5" stays -5. A percent sign divides by 100, and text without a
    // number, such as "abc", gives 0.
    const Case cases[] = {
        {"", 0.0f}, {"  12 ", 12.0f}, {"1-12", 36.0f}, {"0-6", 6.0f}, {"-5", -5.0f},
        {"50%", 0.5f}, {"2.5", 2.5f}, {"abc", 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(KeyFrameAnimation::ParseValue(c.text), c.expected) << c.text;
}

TEST(UIAnimationFrameTest, SamplesHoldsAndLoops) {
    UIAnimationFrame hold;
    // The second argument is the length of one entry: a time followed by its values. Here that is
    // time, x and y, with keys at frames 0, 10 and 20.
    hold.Init("translate", 3, {0, 0, 0, 10, 20, 40, 20, 20, 0}, InterpolatorFactory::Get("linear"));
    struct Case {
        float time, x, y;
    };
    // Times before the first key or after the last hold that key's values. Frame 15 is halfway
    // from (20, 40) to (20, 0), hence (20, 20).
    const Case holdCases[] = {{-3, 0, 0}, {0, 0, 0}, {5, 10, 20}, {10, 20, 40}, {15, 20, 20}, {99, 20, 0}};
    for (const auto& c : holdCases) {
        const float* v = hold.Interpolate(c.time);
        EXPECT_NEAR(v[0], c.x, 1e-4f) << c.time;
        EXPECT_NEAR(v[1], c.y, 1e-4f) << c.time;
    }
    // The last entry's time is earlier than the largest: it loops from there.
    UIAnimationFrame loop;
    loop.Init("alpha", 2, {0, 1, 12, 0, 6, 0.5f}, InterpolatorFactory::Get("linear"));
    EXPECT_FLOAT_EQ(loop.wrapFrame, 6.0f);
    EXPECT_FLOAT_EQ(loop.lastFrame, 12.0f);
    EXPECT_NEAR(loop.Interpolate(3)[0], 0.75f, 1e-5f);    // between 0 and 6 (the list is searched in order)
    // The loop is 12 - 6 = 6 frames long, so frame 15, which is 3 past the end, lands on 6 + 3 =
    // 9.
    EXPECT_NEAR(loop.Interpolate(15)[0], loop.Interpolate(9)[0], 1e-5f);
}

class KeyFrameTest : public ::testing::Test {
protected:
    // The order of these members matters: the scene comes from the engine and the nodes from the
    // scene, and C++ initialises them in the order they are declared.
    Engine engine;
    Scene& scene = engine.GetScene();
    Node* root = scene.CreateNode("Button");
    // Seen from root, this node's path is "Inner/Label", the form in which a child animation names
    // its target.
    Node* label = scene.CreateNode("Label", scene.CreateNode("Inner", root));
    UIAnimationManager& manager() { return UIAnimationManager::Get(scene); }

    // Starts an animation on root straight from JSON text, with no file involved. Errors in the
    // text are thrown to the caller.
    std::shared_ptr<KeyFrameAnimation> Start(const std::string& text) {
        return UIAnimationManager::StartAnimation(TextResource{text, "test"}, *root);
    }
};

TEST_F(KeyFrameTest, EveryKindOfKeyFrameAtChosenTimes) {
    root->SetLocalPosition({10, 20, 0});
    root->SetLocalScale({2, 2, 1});
    auto* image = label->AddComponent<Image>();
    image->SetColor({1, 1, 1, 0.8f});
    auto anim = Start(R"({
        "end_time": "1-0",
        "translate_frames": [0, 0, 0, 12, 6, -12],
        "rotate_frames": [0, 0, 24, 90],
        "scale_frames": [0, 1, 24, "150%"],
        "translate_interpolator": "linear", "rotate_interpolator": "linear", "scale_interpolator": "linear",
        "children": [{"name": "Inner/Label", "alpha_frames": [0, 1, 12, 0], "alpha_interpolator": "linear",
                      "scale_xy_frames": [0, 1, 1, 12, 2, 3], "scale_xy_interpolator": "ease-in 2"}]
    })");
    // "1-0" is 1 second and 0 frames, so 24.
    ASSERT_EQ(anim->endTime, 24);
    manager().Step(6.0f / 24.0f);   // frame 6
    // Offsets add to the position the node had at the start: x is 10 + 6 x 6 / 12 = 13, and y is
    // 20 - 12 x 6 / 12 = 14.
    EXPECT_NEAR(root->LocalPosition().x, 13.0f, 1e-4f);
    EXPECT_NEAR(root->LocalPosition().y, 14.0f, 1e-4f);
    EXPECT_NEAR(root->LocalEulerAngles().z, 22.5f, 1e-3f);
    // Scale multiplies the starting scale: a quarter of the way from 1 to 150% is 1.125, times 2.
    EXPECT_NEAR(root->LocalScale().x, 2.0f * 1.125f, 1e-4f);
    EXPECT_NEAR(image->GetColor().a, 0.4f, 1e-4f);   // a0 × 0.5
    EXPECT_NEAR(label->LocalScale().x, 1.25f, 1e-4f);   // ease-in 2 at 0.5: 1 + 0.25
    EXPECT_NEAR(label->LocalScale().y, 1.5f, 1e-4f);
    EXPECT_TRUE(UIAnimationManager::IsAnimating(*root));
    manager().Step(18.0f / 24.0f);   // frame 24: not past the end yet
    EXPECT_NEAR(root->LocalScale().y, 3.0f, 1e-4f);
    EXPECT_FALSE(manager().mAnimations.empty());
    // 0.05 s is 1.2 frames, which brings the time to 25.2. Only now is it past 24, so the
    // animation ends and leaves the list.
    manager().Step(0.05f);
    EXPECT_TRUE(manager().mAnimations.empty());
    EXPECT_FALSE(UIAnimationManager::IsAnimating(*root));
}

TEST_F(KeyFrameTest, ScaleAndRotateCentresKeepTheirPointFixed) {
    RectTransform& rect = RectTransform::Add(*root);
    rect.SetSizeDelta({100, 40});
    // The corner below is worked out from this size, so the test stops here if the rectangle is
    // not 100 wide.
    ASSERT_NEAR(rect.Size().x, 100.0f, 1e-4f);
    // The lower-left corner, relative to the centre pivot, must not move.
    const Vector3 corner{-50, -20, 0};
    // Places the corner the way the node does: scaled, then rotated about the pivot, then moved by
    // the node's position.
    auto cornerNow = [&] {
        Vector3 s = root->LocalScale();
        Vector3 p{corner.x * s.x, corner.y * s.y, 0};
        p = root->LocalRotation() * p;
        return root->LocalPosition() + p;
    };
    // The centres are fractions of the rectangle, and 0, 0 is its lower-left corner. As the node
    // itself scales and turns about its middle, the animation has to shift the position to keep
    // that corner still.
    Start(R"({"end_time": 12, "scale_px": 0, "scale_py": 0, "rotate_px": 0, "rotate_py": 0,
              "scale_frames": [0, 1, 12, 2], "rotate_frames": [0, 0, 12, 30],
              "scale_interpolator": "linear", "rotate_interpolator": "linear"})");
    // Steps add up, so the corner is checked during the movement as well as at its end.
    for (float frames : {3.0f, 3.0f, 6.0f}) {   // to frames 3, 6 and 12
        manager().Step(frames / 24.0f);
        Vector3 p = cornerNow();
        EXPECT_NEAR(p.x, corner.x, 1e-3f);
        EXPECT_NEAR(p.y, corner.y, 1e-3f);
    }
}

TEST_F(KeyFrameTest, ResizedRectangleRebasesThePosition) {
    RectTransform& rect = RectTransform::Add(*root);
    rect.SetSizeDelta({100, 40});
    const char* nudge = R"({"end_time": 24, "translate_frames": [0, 0, 0, 24, 10, 0], "translate_interpolator": "linear"})";
    Start(nudge);
    manager().Step(0.5f);   // frame 12: x = 5
    // A layout pass moves and resizes the node: the offset now applies to the new place.
    rect.SetSizeDelta({200, 40});
    root->SetLocalPosition({50, 0, 0});
    manager().Step(0.25f);   // frame 18: 50 + 7.5
    // The offset at frame 18 is 10 x 18 / 24 = 7.5, added to the new x of 50 and not to the place
    // where the animation started.
    EXPECT_NEAR(root->LocalPosition().x, 57.5f, 1e-3f);
}

// A parent that changes size mid-slide (a window resized) re-places the node
// at the anchored position the slide left it at: the slide goes on from its
// old base rather than adding its offset twice.
TEST_F(KeyFrameTest, AParentResizedMidSlideKeepsTheSlidesBase) {
    Node* layer = scene.CreateNode("Layer", root);
    RectTransform& parent = RectTransform::Add(*root);
    parent.SetSizeDelta({400, 800});
    RectTransform& rect = RectTransform::Add(*layer);
    // Anchors on opposite corners with no size delta make the layer fill its parent, so resizing
    // the parent alone changes this rectangle.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    UIAnimationManager::StartAnimation(
        TextResource{R"({"end_time": 24, "translate_frames": [0, 0, 0, 24, 100, 0], "translate_interpolator": "linear"})",
                     "slide"},
        *layer);
    manager().Step(0.5f);   // frame 12: 50 along
    EXPECT_NEAR(rect.AnchoredPosition().x, 50.0f, 1e-3f);
    parent.SetSizeDelta({500, 800});   // the layer stretches with it
    manager().Step(0.25f);              // frame 18
    // 100 x 18 / 24 = 75. Taking the current 50 as a new base would give 125.
    EXPECT_NEAR(rect.AnchoredPosition().x, 75.0f, 1e-3f);
    // The time is now 1.25 s, or frame 30, and the node rests at the last key's value.
    manager().Step(0.5f);   // past the end
    EXPECT_NEAR(rect.AnchoredPosition().x, 100.0f, 1e-3f);
}

TEST_F(KeyFrameTest, TargetPathThatNamesNoNodeAnimatesNothingThere) {
    auto anim = Start(R"({"end_time": 12, "scale_frames": [0, 1, 12, 2],
                          "children": [{"name": "Missing/Node", "alpha_frames": [0, 1, 12, 0]}]})");
    ASSERT_EQ(anim->children.size(), 1u);
    // The child animation is still created, but with a null target, and the scale on root runs as
    // usual beside it.
    EXPECT_EQ(anim->children[0]->go.Get(), nullptr);
    manager().Step(1.0f);
    EXPECT_NEAR(root->LocalScale().x, 2.0f, 1e-5f);
    EXPECT_TRUE(manager().mAnimations.empty());
    // A top object aimed at no node is dropped by the manager at its next step.
    Start(R"({"name": "Nowhere", "scale_frames": [0, 1, 12, 2]})");
    manager().Step(0.1f);
    EXPECT_TRUE(manager().mAnimations.empty());
}

TEST_F(KeyFrameTest, NonNumericInterpolatorParameterAndSpawnedChildren) {
    Node* second = scene.CreateNode("Second", root);
    auto anim = Start(R"({"end_time": 24, "children": [
        {"name": "Inner", "scale_frames": [0, 1, 24, 3], "scale_interpolator": "ease-in big"},
        {"name": "Second", "spawn": 1}]})");
    // Frame 12 of 24, where a linear scale from 1 to 3 would have reached 2.
    manager().Step(0.5f);
    // "ease-in big" has parameter 0: t^0 = 1, the end value at once; the spawned child copies it.
    EXPECT_NEAR(root->FindChild("Inner")->LocalScale().x, 3.0f, 1e-5f);
    EXPECT_NEAR(second->LocalScale().x, 3.0f, 1e-5f);
}

TEST_F(KeyFrameTest, EndCallsListenersAndMalformedFilesThrow) {
    int ends = 0;
    auto anim = Start(R"({"end_time": 2, "scale_frames": [0, 1, 2, 1.2]})");
    anim->endListener = [&](UIAnimation&) { ++ends; };
    anim->isClickAnimation = true;
    // 0.01 s is about a quarter of a frame, so the animation is still running and its click flag
    // can be seen.
    manager().Step(0.01f);
    EXPECT_TRUE(UIAnimationManager::IsAnimatingClick(*root));
    manager().Step(1.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(UIAnimationManager::IsAnimatingClick(*root));
    // Valid JSON whose top level is not an object is refused just like text that does not parse.
    EXPECT_THROW(Start("[1, 2]"), std::runtime_error);
    EXPECT_THROW(Start("{not json"), std::runtime_error);
}

TEST_F(KeyFrameTest, AnimatorReceivers) {
    // Keeps the text of the last "Done" message, so the test can see whether one came and what it
    // carried.
    struct Receiver : Script {
        std::string got;
        Receiver() { RegisterMessage("Done", [this](std::string_view text) { got = text; }); }
    };
    Node* callback = scene.CreateNode("Callback");
    auto* receiver = callback->AddComponent<Receiver>();
    auto* holder = label->AddComponent<AnimatorEventHolder>();
    holder->m_Callback = callback;
    // The holder answers an animator event by sending a message of this name to the callback node,
    // with the name of its own node as the text.
    holder->m_OnAnimatorEnd = "Done";
    label->SendMessage("OnAnimatorStart");   // no name set: nothing sent
    EXPECT_EQ(receiver->got, "");
    label->SendMessage("OnAnimatorEnd");
    EXPECT_EQ(receiver->got, "Label");
    label->AddComponent<HideOnAnimatorEnd>();
    label->SendMessage("HideSelf");
    EXPECT_FALSE(label->ActiveSelf());
}

}  // namespace
}  // namespace kubrin

namespace kubrin {
namespace {

class NextAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        mRoot = std::filesystem::temp_directory_path() / ("kubrin_anim_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mRoot / "Animation");
        Resources::SetSource(std::make_shared<FolderResourceSource>(mRoot));
    }
    void TearDown() override {
        // The source goes first, so that nothing reads from the folder while it is being deleted.
        Resources::Reset();
        std::filesystem::remove_all(mRoot);
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before the test goes on.
        std::ofstream(mRoot / "Animation" / (name + ".json")) << text;
    }
    std::filesystem::path mRoot;
};

TEST_F(NextAnimationTest, NextFileStartsOnTheSameNodeAndABrokenOneEndsTheChain) {
    Write("first", R"({"end_time": 2, "scale_frames": [0, 1, 2, 2], "next_anim": "second"})");
    Write("second", R"({"end_time": 2, "translate_frames": [0, 0, 0, 2, 10, 0], "next_anim": "broken"})");
    Write("broken", "{oops");
    Engine engine;
    Scene& scene = engine.GetScene();
    Node* node = scene.CreateNode("Node");
    UIAnimationManager::StartAnimation("first", *node);
    auto& manager = UIAnimationManager::Get(scene);
    // 0.2 s is 4.8 frames.
    manager.Step(0.2f);   // past frame 2: the second starts on the node
    ASSERT_EQ(manager.mAnimations.size(), 1u);
    EXPECT_EQ(manager.mAnimations[0]->go.Get(), node);
    manager.Step(0.2f);   // its follow-up does not parse: logged, the frame goes on
    EXPECT_TRUE(manager.mAnimations.empty());
    // A direct start reports a missing file to its caller, while a broken follow-up, met inside
    // Step, must not stop the frame.
    EXPECT_THROW(UIAnimationManager::StartAnimation("absent", *node), ResourceNotFound);
}

}  // namespace
}  // namespace kubrin
