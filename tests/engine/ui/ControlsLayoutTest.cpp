// Layout groups on real nodes, content size fitting, immediate rebuilds,
// toggle groups and the scroll rect's normalized position and inertia.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace kubrin::test {
namespace {

// Top edge of a child, measured down from its parent's top edge.
float TopInParent(Node* child) {
    const RectTransform& rt = *RectTransform::Of(*child);
    const RectTransform& parent = *rt.ParentRect();
    // LocalPosition places the child's pivot in the parent's space, where y grows upwards; adding
    // the child's own YMax gives its top edge. Subtracting from the parent's YMax turns that into
    // a distance downwards, whatever the pivots are.
    return parent.GetRect().YMax() - (child->LocalPosition().y + rt.GetRect().YMax());
}

TEST_F(UiTest, VerticalGroupWithPaddingAndSpacingAndAFitterSizesTheContent) {
    Node* list = AddRect(mCanvas, "List", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {600, 0});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: the checks below use 30 + 40 for the height and 10 +
    // 20 for the width.
    group->padding = {10, 20, 30, 40};
    group->spacing = 5;
    // With height control and expansion off, the rows keep their own heights of 100, 50 and 80,
    // and the group only positions them.
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    auto* fitter = list->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = FitMode::PreferredSize;
    std::vector<Node*> rows;
    // The width of 1 is a throwaway value; the group replaces it with the inner width.
    for (float h : {100.0f, 50.0f, 80.0f}) rows.push_back(AddRect(list, "row", {}, {}, {0.5f, 0.5f}, {}, {1, h}));

    LayoutRebuilder::ForceRebuildLayoutImmediate(*RectTransform::Of(*list));
    EXPECT_FLOAT_EQ(RectTransform::Of(*list)->Size().y, 30 + 100 + 5 + 50 + 5 + 80 + 40);
    EXPECT_FLOAT_EQ(TopInParent(rows[0]), 30);
    // Each top is the previous top plus that row's height and one spacing: 30 + 100 + 5 = 135,
    // then 135 + 50 + 5 = 190.
    EXPECT_FLOAT_EQ(TopInParent(rows[1]), 135);
    EXPECT_FLOAT_EQ(TopInParent(rows[2]), 190);
    // Widths are controlled and expanded: the inner width between the paddings.
    EXPECT_FLOAT_EQ(RectTransform::Of(*rows[1])->Size().x, 600 - 30);
    // The list is 600 wide with its pivot in the middle, so its left edge is at -300 and the row
    // starts 10 further in.
    EXPECT_FLOAT_EQ(rows[1]->LocalPosition().x + RectTransform::Of(*rows[1])->GetRect().XMin(), -300 + 10);

    // Hiding a row marks the layout; the next canvas update closes the gap.
    rows[1]->SetActive(false);
    // Resized along with the hiding, so one update has to take in both changes. The hidden row
    // drops out together with its spacing, leaving one gap of 5 instead of two.
    RectTransform::Of(*rows[0])->SetSizeDelta({1, 110});
    Update();
    EXPECT_FLOAT_EQ(TopInParent(rows[2]), 30 + 110 + 5);
    EXPECT_FLOAT_EQ(RectTransform::Of(*list)->Size().y, 30 + 110 + 5 + 80 + 40);
}

TEST_F(UiTest, HorizontalGroupCentresChildrenAndGridFillsRows) {
    Node* bar = AddRect(mCanvas, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {500, 100});
    auto* row = bar->AddComponent<HorizontalLayoutGroup>();
    row->childAlignment = TextAnchor::MiddleCenter;
    row->spacing = 10;
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    Node* a = AddRect(bar, "a", {}, {}, {0.5f, 0.5f}, {}, {100, 40});
    Node* b = AddRect(bar, "b", {}, {}, {0.5f, 0.5f}, {}, {100, 40});
    LayoutRebuilder::ForceRebuildLayoutImmediate(*RectTransform::Of(*bar));
    // Two widths of 100 and a gap of 10 make 210, so the block starts at -105 and the first centre
    // is at -105 + 50 = -55.
    EXPECT_FLOAT_EQ(a->LocalPosition().x, -55);   // 210 wide block centred in 500
    EXPECT_FLOAT_EQ(b->LocalPosition().x, 55);
    EXPECT_FLOAT_EQ(a->LocalPosition().y, 0);

    // With the pivot at the upper left corner, cell positions read as offsets from that corner. A
    // width of 330 holds three cells exactly: 3 * 100 + 2 * 10 = 320.
    Node* grid = AddRect(mCanvas, "Grid", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {}, {330, 400});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 100};
    g->spacing = {10, 10};
    std::vector<Node*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(AddRect(grid, "c", {}, {}, {0.5f, 0.5f}, {}, {1, 1}));
    LayoutRebuilder::ForceRebuildLayoutImmediate(*RectTransform::Of(*grid));
    EXPECT_EQ(cells[2]->LocalPosition(), Vector3(220 + 50, -50, 0));
    // The fourth cell wraps to the second row, whose centre is 100 + 10 + 50 = 160 down. Its size
    // of 1 x 1 is replaced by the cell size.
    EXPECT_EQ(cells[3]->LocalPosition(), Vector3(50, -160, 0));
    EXPECT_EQ(RectTransform::Of(*cells[3])->Size(), Vector2(100, 100));
}

TEST_F(UiTest, ToggleGroupKeepsExactlyOneOn) {
    const Vector2 mid{0.5f, 0.5f};
    Node* host = AddRect(mCanvas, "Tabs", mid, mid, mid, {}, {600, 100});
    auto* group = host->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::string changes;
    for (int i = 0; i < 3; ++i) {
        Node* n = AddRect(host, "tab" + std::to_string(i), mid, mid, mid, {float(i * 200 - 200), 0}, {180, 80});
        n->AddComponent<Image>();
        auto* t = n->AddComponent<Toggle>();
        // Set silently, and before the listener is added, so the record of changes starts empty
        // with the first tab on.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        t->onValueChanged.Add([&changes, i](bool on) { changes += std::to_string(i) + (on ? "+" : "-"); });
        toggles.push_back(t);
    }
    // Tap the third tab: it comes on, the first goes off.
    const Vector2 third{kWidth / 2.0f + 100, kHeight / 2.0f};
    // Two canvas units make one pixel here, so 100 pixels right of the centre is the tab at 200
    // units.
    Send(T(1, TouchPhase::Began, third));
    Send(T(1, TouchPhase::Ended, third));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    // The order matters as well: the old toggle reports off before the new one reports on.
    EXPECT_EQ(changes, "0-2+");
    // Tapping the one that is on does not switch the group off.
    changes.clear();
    Send(T(1, TouchPhase::Began, third));
    Send(T(1, TouchPhase::Ended, third));
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
    // From here the group accepts having none on, so turning off the last active toggle sticks.
    group->allowSwitchOff = true;
    toggles[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, ScrollRectNormalizedPositionAndGlideAfterAFling) {
    Node* view = AddRect(mCanvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {600, 400});
    view->AddComponent<Image>();
    // Content of 1400 in a view of 400 leaves 1000 to scroll. It hangs from the view's top edge,
    // so its anchored y equals the distance scrolled.
    Node* content = AddRect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1400});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    mEngine.StepFrames(1, 1 / 60.0f);

    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);   // at the top
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(RectTransform::Of(*content)->AnchoredPosition().y, 1000);
    scroll->SetVerticalNormalizedPosition(0.25f);
    // Position 1 is the top and 0 the bottom, so 0.25 means (1 - 0.25) * 1000 = 750.
    EXPECT_FLOAT_EQ(RectTransform::Of(*content)->AnchoredPosition().y, 750);

    // Fling upwards: the list keeps gliding after the finger lifts, slows down and stops.
    scroll->SetVerticalNormalizedPosition(1);
    const Vector2 c{kWidth / 2.0f, kHeight / 2.0f};
    Send(T(1, TouchPhase::Began, c));
    for (int i = 1; i <= 5; ++i) {
        Send(T(1, TouchPhase::Moved, c + Vector2(0, 15.0f * i), {0, 15}));
        // Stepping a frame after each move lets time pass during the drag, which a speed needs.
        mEngine.StepFrames(1, 1 / 60.0f);
    }
    Send(T(1, TouchPhase::Ended, c + Vector2(0, 75)));
    const float released = RectTransform::Of(*content)->AnchoredPosition().y;
    // Five moves of 15 pixels are 75 pixels or 150 units. The whole way counts, including the part
    // spent reaching the drag threshold.
    EXPECT_FLOAT_EQ(released, 150);
    EXPECT_GT(scroll->Velocity().y, 100);
    mEngine.StepFrames(30, 1 / 60.0f);
    const float glided = RectTransform::Of(*content)->AnchoredPosition().y;
    EXPECT_GT(glided, released + 50);
    mEngine.StepFrames(600, 1 / 60.0f);
    // Exactly zero, not merely small: the glide has to come to a real stop within these ten
    // seconds.
    EXPECT_EQ(scroll->Velocity().y, 0);
    EXPECT_LE(RectTransform::Of(*content)->AnchoredPosition().y, 1000.5f);   // never past the end for long
}

}  // namespace
}  // namespace kubrin::test
