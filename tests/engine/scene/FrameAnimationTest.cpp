// FrameAnimation: one child shown at a time, in turn at the frame rate,
// looping or holding the last frame; also built from a template.
#include <gtest/gtest.h>

#include "engine/SceneFixture.h"
#include "engine/scene/FrameAnimation.h"
#include "engine/scene/NodeTemplate.h"

namespace kubrin::test {
namespace {

std::vector<int> Shown(Node& node) {
    std::vector<int> out;
    for (int i = 0; i < node.ChildCount(); ++i)
        if (node.GetChild(i)->ActiveSelf()) out.push_back(i);
    return out;
}

TEST(FrameAnimation, ShowsEachFrameInTurnAndLoops) {
    for (bool loop : {true, false}) {
        Engine engine;
        Node* frames = engine.GetScene().CreateNode("frames");
        for (int i = 0; i < 3; ++i) frames->CreateChild("frame_" + std::to_string(i));
        auto* a = frames->AddComponent<FrameAnimation>();
        a->m_FrameRate = 4;
        a->m_Loop = loop;
        a->Restart();
        EXPECT_EQ(Shown(*frames), std::vector<int>{0});
        std::vector<int> seen;
        for (int step = 0; step < 6; ++step) {
            engine.Step(0.25f);
            ASSERT_EQ(Shown(*frames).size(), 1u);
            seen.push_back(Shown(*frames)[0]);
            EXPECT_EQ(a->CurrentFrame(), seen.back());
        }
        // One frame per quarter second, from the first step on.
        EXPECT_EQ(seen, loop ? (std::vector<int>{1, 2, 0, 1, 2, 0}) : (std::vector<int>{1, 2, 2, 2, 2, 2})) << loop;
    }
}

TEST(FrameAnimation, TemplateFieldsSetRateAndLoop) {
    Engine engine;
    auto t = NodeTemplate::Parse("anim", R"({"name": "frames",
        "components": [{"component": "FrameAnimation", "m_FrameRate": 2, "m_Loop": false}],
        "children": [{"name": "a"}, {"name": "b", "active": false}]})");
    Node* node = t->Instantiate(static_cast<Node*>(nullptr));
    ASSERT_TRUE(node);
    auto* a = node->GetComponent<FrameAnimation>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_FrameRate, 2.0f);
    EXPECT_FALSE(a->m_Loop);
    EXPECT_EQ(Shown(*node), std::vector<int>{0});
    engine.Step(0.5f);   // starts
    engine.Step(0.5f);
    EXPECT_EQ(Shown(*node), std::vector<int>{1});
}

}  // namespace
}  // namespace kubrin::test
