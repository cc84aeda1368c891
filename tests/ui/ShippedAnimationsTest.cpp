#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "ui/KeyFrameAnimation.h"
#include "ui/UIAnimation.h"

namespace kubrin {
namespace {

// The shipped transitions keep the app's motion short: screens 200-300 ms,
// dialogs 150-250 ms with a little overshoot, presses well under that; an
// entering or pressed node ends where it started. The scene files drive the
// switcher's mask: the exit covers the screen, the entrance uncovers it.
TEST(ShippedAnimationsTest, RunTheirTimingsAndEndAtRest) {
    struct Case {
        const char* name;
        float minMs, maxMs;
        bool endsAtBase;      // scale 1, alpha 1, at its position
        bool overshoots;      // the scale passes 1 on the way
    };
    const Case cases[] = {
        {"button_click", 100, 200, true, false},         {"button_aligned_click", 100, 200, true, false},
        {"scene_enter", 200, 300, false, false},         {"scene_exit", 200, 300, true, false},
        {"layer_slide_in", 200, 300, true, false},       {"layer_slide_out", 200, 300, false, false},
        {"dialog_pop_in", 150, 250, true, true},         {"dialog_pop_out", 150, 250, false, false},
        {"fade_in", 150, 250, true, false},              {"fade_out", 150, 250, false, false},
        {"dialog_show", 150, 250, true, true},           {"dialog_hide", 150, 250, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Scene& scene = engine.GetScene();
        Node* node = scene.CreateNode("Layer");
        node->SetLocalPosition({5, 7, 0});
        auto* group = node->AddComponent<CanvasGroup>();
        // Dialog transitions fade the whole dialog and pop its "panel".
        Node* panel = scene.CreateNode("panel", node);
        UIAnimationManager::StartAnimation(c.name, *node);
        auto& manager = UIAnimationManager::Get(scene);
        float elapsedMs = 0.0f, maxScale = node->LocalScale().x;
        const float dt = 1.0f / 120.0f;
        while (!manager.mAnimations.empty() && elapsedMs < 2000.0f) {
            manager.Step(dt);
            elapsedMs += dt * 1000.0f;
            maxScale = std::max({maxScale, node->LocalScale().x, panel->LocalScale().x});
        }
        EXPECT_GE(elapsedMs, c.minMs);
        EXPECT_LE(elapsedMs, c.maxMs);
        EXPECT_EQ(maxScale > 1.001f, c.overshoots);
        if (c.endsAtBase) {
            EXPECT_NEAR(node->LocalScale().x, 1.0f, 1e-3f);
            EXPECT_NEAR(panel->LocalScale().x, 1.0f, 1e-3f);
            EXPECT_NEAR(group->alpha, 1.0f, 1e-3f);
            EXPECT_NEAR(node->LocalPosition().x, 5.0f, 1e-2f);
            EXPECT_NEAR(node->LocalPosition().y, 7.0f, 1e-2f);
        }
    }
}

}  // namespace
}  // namespace kubrin
