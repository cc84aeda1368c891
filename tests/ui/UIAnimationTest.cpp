/*
 * Checks that curve texts turn into the expected easing functions, and that tweens play, chain,
 * repeat, settle and stop. Time moves only when a test calls the manager's Step, so each test
 * chooses its own frame times and reads the result straight after. A started tween stays in the
 * scene manager's list until it ends, is stopped or loses its node, and an empty list is the sign
 * that it has gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "ui/Interpolator.h"
#include "ui/UIAnimation.h"

namespace kubrin {
namespace {

struct InterpolatorCase {
    const char* text;
    float t;
    float expected;
};

TEST(InterpolatorFactoryTest, NamesGiveTheirCurves) {
    // The rows fit these formulas for time t and parameter p: sin(2 * pi * p * t), t^p for
    // ease-in, 1 - (1 - t)^p for ease-out. Ease-in-out joins the two at the middle: at 0.25 with p
    // = 2 it is (2 * 0.25)^2 / 2 = 0.125, and 0.75 mirrors that to 0.875. With p = 0 each power
    // becomes 1, which leaves 1, 0, 0.5 and, for the sine, 0.
    const InterpolatorCase cases[] = {
        {"linear", 0.3f, 0.3f},
        {"sin 1", 0.25f, 1.0f},
        {"sin 0.5", 0.5f, 1.0f},
        {"ease-in 2", 0.5f, 0.25f},
        {"ease-in 3", 0.5f, 0.125f},
        {"ease-out 2", 0.5f, 0.75f},
        {"ease-in-out 2", 0.25f, 0.125f},
        {"ease-in-out 2", 0.75f, 0.875f},
        {"ease-in-out 3", 0.5f, 0.5f},
        // A parameter of 0 (absent or not a number) makes the curve constant.
        {"ease-in", 0.3f, 1.0f},
        {"ease-out abc", 0.3f, 0.0f},
        {"ease-in-out x2", 0.2f, 0.5f},
        {"sin", 0.3f, 0.0f},
        // Empty or unknown kinds give the default, ease-in-out 2.
        {"", 0.25f, 0.125f},
        {"bounce 4", 0.25f, 0.125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.t));
        const Interpolator* interpolator = InterpolatorFactory::Get(c.text);
        ASSERT_NE(interpolator, nullptr);
        EXPECT_NEAR(interpolator->Interpolate(c.t), c.expected, 1e-5f);
    }
}

TEST(InterpolatorFactoryTest, SameTextSameInstanceUnknownIsDefault) {
    // Pointers are compared, not curves: equal texts must share one object, which the factory
    // keeps, as callers here never free it.
    EXPECT_EQ(InterpolatorFactory::Get("ease-out 4"), InterpolatorFactory::Get("ease-out 4"));
    EXPECT_NE(InterpolatorFactory::Get("ease-out 4"), InterpolatorFactory::Get("ease-out 5"));
    EXPECT_EQ(InterpolatorFactory::Get("wobble"), InterpolatorFactory::Get(""));
}

class TweenTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so engine must come before scene, and scene
    // before node.
    Engine engine;
    Scene& scene = engine.GetScene();
    Node* node = scene.CreateNode("Target");
    UIAnimationManager& manager() { return UIAnimationManager::Get(scene); }
};

TEST_F(TweenTest, TimedTweenRunsItsDurationThenEndsAndChains) {
    // Start x and y, then end x and y: halfway through, a linear run gives 1.5 and 2.
    auto scale = std::make_shared<ScaleAnimation>(1.0f, 1.0f, 2.0f, 3.0f);
    scale->durationSeconds = 0.2f;
    scale->interpolator = "linear";
    auto fade = std::make_shared<AlphaAnimation>(1.0f, 0.0f);
    fade->durationSeconds = 0.1f;
    TweenAnimation::Sequence({scale, fade});
    int ends = 0;
    scale->endListener = [&](UIAnimation&) { ++ends; };
    // Only the first tween is started by hand; the fade has to be started by the sequence when the
    // scale ends.
    scale->Start(*node);
    ASSERT_EQ(scene.Find("/Main"), &manager().GetNode());
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.0f);   // the first step runs at once
    manager().Step(0.1f);
    EXPECT_NEAR(node->LocalScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(node->LocalScale().y, 2.0f, 1e-5f);
    manager().Step(0.1f);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(node->LocalScale().y, 3.0f, 1e-5f);
    // The next tween was started on the same node; its alpha target is a new canvas group.
    auto* group = node->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Twice the fade's duration, so overshooting must still land exactly on the end value.
    manager().Step(0.2f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(manager().mAnimations.empty());
}

TEST_F(TweenTest, ReverseRepeatComesBackAndDestroyedTargetDropsIt) {
    auto move = std::make_shared<TranslateAnimation>(0.0f, 0.0f, 10.0f, 0.0f);
    move->durationSeconds = 0.5f;
    move->interpolator = "linear";
    // The count includes the first run: one out and one back, 1 second in all, after which the
    // list is empty.
    move->repeatCount = 2;
    move->reverseRepeat = true;
    move->Start(*node);
    manager().Step(0.5f);   // end of the first run: restarts reversed
    EXPECT_NEAR(node->LocalPosition().x, 10.0f, 1e-4f);
    manager().Step(0.25f);
    EXPECT_NEAR(node->LocalPosition().x, 5.0f, 1e-4f);
    manager().Step(0.25f);
    EXPECT_NEAR(node->LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_TRUE(manager().mAnimations.empty());

    auto again = std::make_shared<TranslateAnimation>(0.0f, 0.0f, 10.0f, 0.0f);
    again->durationSeconds = 1.0f;
    again->Start(*node);
    // The test still holds the tween, so it is the loss of the node, and not of the tween, that
    // must clear the list on the next step.
    DestroyImmediate(node);
    manager().Step(0.1f);
    EXPECT_TRUE(manager().mAnimations.empty());
}

TEST_F(TweenTest, SpringTweenSettlesOnTheEndValue) {
    auto move = std::make_shared<TranslateAnimation>(0.0f, 0.0f, 100.0f, 40.0f);
    bool ended = false;
    move->endListener = [&](UIAnimation&) { ended = true; };
    // No duration was set, which is what makes this tween a damped one; its length then follows
    // from the spring and not from a clock.
    move->Start(*node);
    ASSERT_TRUE(move->Damped());
    int frames = 0;
    // The cap of 600 frames, 10 seconds of motion, turns a spring that never rests into a failure
    // instead of a hang.
    while (!ended && frames < 600) {
        manager().Step(1.0f / 60.0f);
        ++frames;
    }
    ASSERT_TRUE(ended) << "the spring never settled";
    EXPECT_GT(frames, 5);   // a motion, not a jump
    // The tolerances are one percent of each axis's distance, 100 and 40.
    EXPECT_NEAR(node->LocalPosition().x, 100.0f, 1.0f);
    EXPECT_NEAR(node->LocalPosition().y, 40.0f, 0.4f);
}

TEST_F(TweenTest, TweenWithoutNodeRunsUntilStopped) {
    // A linear run gives values from 0 to 1, so -1 means DoAnimation has not been called yet.
    float last = -1.0f;
    struct Probe : TweenAnimation {
        float* out;
        explicit Probe(float* o) : out(o) {}
        void DoAnimation(float t) override { *out = t; }
    };
    auto probe = std::make_shared<Probe>(&last);
    probe->durationSeconds = 1.0f;
    probe->interpolator = "linear";
    probe->startDelaySeconds = 0.5f;
    // A negative count repeats without end, so only Stop can finish this tween.
    probe->repeatCount = -1;
    probe->Start(scene);
    manager().Step(0.25f);
    EXPECT_FLOAT_EQ(last, -1.0f);   // still in its delay
    // 0.75 seconds have now passed; less the 0.5 delay, that is a quarter of the 1 second run.
    manager().Step(0.5f);
    EXPECT_NEAR(last, 0.25f, 1e-5f);
    probe->Stop();
    manager().Step(0.1f);
    EXPECT_TRUE(manager().mAnimations.empty());
}

}  // namespace
}  // namespace kubrin
