// The snapping picker: five items laid out side by side with the first and
// last able to reach the centre, focus following the centred item, a glide
// to an item at a bounded speed, and where a fling ends.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "ui/browse/BrowseScroll.h"

namespace kubrin {
namespace {

// The fixture builds a 300 unit wide view with five 100 unit items in a horizontal picker, and
// each reported focus index is collected in focused. The tests register the items themselves, then
// move by a jump, by a glide over several frames or by a given velocity.
class ScrollPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Node* root = scene.CreateNode("Root");
        RectTransform::Add(*root).SetSizeDelta({300, 200});
        Node* pickerNode = scene.CreateNode("Picker", root);
        RectTransform& view = RectTransform::Add(*pickerNode);
        view.SetAnchorMin({0, 0});
        view.SetAnchorMax({1, 1});
        view.SetSizeDelta({0, 0});
        Node* content = scene.CreateNode("Content", pickerNode);
        RectTransform& c = RectTransform::Add(*content);
        // The content is stretched vertically but pinned to the left edge with no width of its
        // own, so the 700 units measured later come from the picker's layout.
        c.SetAnchorMin({0, 0});
        c.SetAnchorMax({0, 1});
        c.SetPivot({0, 0.5f});
        c.SetOffsetMin({0, 0});
        c.SetOffsetMax({0, 0});
        picker = pickerNode->AddComponent<ScrollPicker>();
        picker->content = content;
        picker->vertical = false;
        picker->inertia = false;
        for (int i = 0; i < 5; ++i) {
            Node* item = scene.CreateNode("Item" + std::to_string(i), content);
            RectTransform::Add(*item).SetSizeDelta({100, 80});
            items.push_back(item);
        }
        picker->onItemFocused = [this](int32_t i) { focused.push_back(i); };
        engine.StepFrames(1, 1.0f / 60.0f);
        // Drops whatever the first frame reported, so a test sees only its own focus changes.
        focused.clear();
    }

    Engine engine;
    // Must stay below engine: members are initialised in declaration order and this reference is
    // taken from it.
    Scene& scene = engine.GetScene();
    ScrollPicker* picker = nullptr;
    std::vector<Node*> items;
    std::vector<int32_t> focused;
};

TEST_F(ScrollPickerTest, ItemsSitSideBySideAndEveryOneCanReachTheCentre) {
    picker->childrenContainers.clear();
    picker->AddAllChildren(items);
    EXPECT_FLOAT_EQ(picker->paddingLeft, 100.0f);   // (300 - 100) / 2
    EXPECT_FLOAT_EQ(picker->ContentRect()->Size().x, 700.0f);
    // The content can travel 700 - 300 = 400 units and the items lie 100 apart, so each step is
    // 100 / 400 = 0.25 of the range.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(picker->PositionOf(i), i * 0.25f, 1e-4f) << i;

    picker->FocusIndex(3);
    EXPECT_NEAR(picker->HorizontalNormalizedPosition(), 0.75f, 1e-4f);
    engine.StepFrames(1, 1.0f / 60.0f);
    EXPECT_EQ(picker->focusedIndex(), 3);
    EXPECT_TRUE(focused.empty()) << "a jump made by the code calls nobody";
}

TEST_F(ScrollPickerTest, AGlideMovesAtMostEightyUnitsAFrameAndFocusesOnTheWay) {
    picker->childrenContainers.clear();
    picker->AddAllChildren(items);
    picker->FocusIndex(4);
    engine.StepFrames(1, 1.0f / 60.0f);
    picker->ScrollToItem(1);
    ASSERT_TRUE(picker->scrollingToItem);
    float before = picker->HorizontalNormalizedPosition();
    int frames = 0;
    // The cap turns a glide that never ends into a failed check instead of a hang. From 1.0 to
    // 0.25 at most 0.114 a frame takes at least seven frames.
    while (picker->scrollingToItem && frames < 100) {
        engine.StepFrames(1, 1.0f / 60.0f);
        const float now = picker->HorizontalNormalizedPosition();
        EXPECT_LE(before - now, 80.0f / 700.0f + 1e-4f);
        before = now;
        ++frames;
    }
    EXPECT_NEAR(picker->HorizontalNormalizedPosition(), 0.25f, 1e-4f);
    engine.StepFrames(1, 1.0f / 60.0f);
    // Item 4 is absent because the glide starts on it and the jump there was silent.
    EXPECT_EQ(focused, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(picker->focusedIndex(), 1);
}

TEST_F(ScrollPickerTest, AFlingEndsOnTheNeighbourInItsDirectionWithinTheList) {
    picker->childrenContainers.clear();
    picker->AddAllChildren(items);
    // A positive velocity leads to the lower index and a negative one to the higher. The slow
    // speeds 0.5 and -1 keep the item, and items 0 and 4 have no neighbour further out.
    const struct { int32_t focused; float vx; int32_t next; } cases[] = {
        {2, 0.5f, 2}, {2, -1.0f, 2}, {2, 300.0f, 1}, {2, -300.0f, 3}, {0, 300.0f, 0}, {4, -300.0f, 4}};
    for (const auto& c : cases) {
        // The index is set directly, without scrolling or a frame, so the answer depends on the
        // row's values alone.
        picker->mFocusedIndex = c.focused;
        picker->SetVelocity({c.vx, 0});
        EXPECT_EQ(picker->GetNextIndex(), c.next) << c.focused << " at " << c.vx;
    }
}

}  // namespace
}  // namespace kubrin
