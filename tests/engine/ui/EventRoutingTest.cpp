// Touches routed to the topmost UI element by drawing order, through canvas
// groups, with clicks, drags and "is this touch over UI".
#include <gtest/gtest.h>

#include <algorithm>

#include "UiFixture.h"
#include "engine/platform/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace kubrin::test {
namespace {

class EventRoutingTest : public UiTest {
protected:
    // Two overlapping buttons in the canvas centre: "back" first, "front" drawn over it.
    void SetUp() override {
        UiTest::SetUp();
        back = AddImage(mCanvas, "back", {0, 0}, {400, 400})->GetNode().AddComponent<Button>();
        front = AddImage(mCanvas, "front", {100, 0}, {400, 400})->GetNode().AddComponent<Button>();
        back->onClick.Add([this] { clicks += "back;"; });
        front->onClick.Add([this] { clicks += "front;"; });
    }
    void Tap(Vector2 p) {
        Send(T(1, TouchPhase::Began, p));
        Send(T(1, TouchPhase::Ended, p));
    }
    // Screen pixels of a canvas-unit offset from the centre.
    static Vector2 At(float x, float y) { return {kWidth / 2.0f + x * 0.5f, kHeight / 2.0f + y * 0.5f}; }

    Button* back = nullptr;
    Button* front = nullptr;
    std::string clicks;
};

TEST_F(EventRoutingTest, TapGoesToTheTopmostElementUnderIt) {
    struct Case {
        const char* name;
        Vector2 where;
        const char* clicks;
    };
    const Case cases[] = {
        {"only the back one", At(-150, 0), "back;"},
        {"overlap: the front one wins", At(50, 0), "front;"},
        {"only the front one", At(250, 0), "front;"},
        {"nothing there", At(0, 600), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        Tap(c.where);
        EXPECT_EQ(clicks, c.clicks);
    }
    // Drawing order follows the hierarchy: moving "back" last puts it on top.
    back->GetNode().SetAsLastSibling();
    clicks.clear();
    Tap(At(50, 0));
    EXPECT_EQ(clicks, "back;");
}

TEST_F(EventRoutingTest, CanvasGroupsBlockOrLetTouchesThrough) {
    Node* overlay = AddRect(mCanvas, "Overlay", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    overlay->AddComponent<Image>();   // a full-screen panel over both buttons
    auto* group = overlay->AddComponent<CanvasGroup>();
    struct Case {
        bool blocksRaycasts, interactable;
        const char* clicks;
        bool overUi;
    };
    const Case cases[] = {
        {true, true, "", true},          // the panel takes the touch
        {true, false, "", true},         // not interactable, still in the way
        {false, true, "front;", true},   // lets touches through to the buttons
        {false, false, "front;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "blocks " << c.blocksRaycasts << " interactable " << c.interactable);
        group->blocksRaycasts = c.blocksRaycasts;
        group->interactable = c.interactable;
        clicks.clear();
        Tap(At(50, 0));
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(EventSystem::Instance().IsPointerOverUI(At(50, 0)), c.overUi);
    }
    // Through a non-blocking group over empty space: not over UI.
    EXPECT_FALSE(EventSystem::Instance().IsPointerOverUI(At(0, 700)));
}

TEST_F(EventRoutingTest, GroupThatIsNotInteractableDisablesButtonsBelowIt) {
    auto* group = front->GetNode().AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap(At(250, 0));
    EXPECT_EQ(clicks, "");   // the touch lands on the button, which does not react
    group->interactable = true;
    Tap(At(250, 0));
    EXPECT_EQ(clicks, "front;");
}

TEST_F(EventRoutingTest, ReleaseOutsideOrCancelGivesNoClick) {
    Send(T(1, TouchPhase::Began, At(250, 0)));
    Send(T(1, TouchPhase::Ended, At(0, 700)));
    Send(T(2, TouchPhase::Began, At(250, 0)));
    Send(T(2, TouchPhase::Canceled, At(250, 0)));
    EXPECT_EQ(clicks, "");
    EXPECT_FALSE(front->IsPressed());
}

TEST_F(EventRoutingTest, TouchRemembersWhetherItBeganOverUi) {
    Send(T(3, TouchPhase::Began, At(250, 0)));
    // It moved off the button, but it began on it: the 3D controls leave it alone.
    Send(T(3, TouchPhase::Moved, At(0, 700), {0, 300}));
    EXPECT_TRUE(EventSystem::Instance().IsTouchOverUI(3, At(0, 700)));
    Send(T(3, TouchPhase::Ended, At(0, 700)));
    Send(T(4, TouchPhase::Began, At(0, 700)));
    EXPECT_FALSE(EventSystem::Instance().IsTouchOverUI(4, At(0, 700)));
}

// A button inside a scroll list: dragging scrolls the list and the button
// gets its release without a click.
TEST_F(EventRoutingTest, DragOnAButtonInAListScrollsInsteadOfClicking) {
    Node* view = AddRect(mCanvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {600, 400});
    view->AddComponent<Image>();
    Node* content = AddRect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
    Node* itemNode = AddRect(content, "item", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {500, 150});
    itemNode->AddComponent<Image>();
    auto* item = itemNode->AddComponent<Button>();
    int itemClicks = 0;
    item->onClick.Add([&] { ++itemClicks; });
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = ScrollMovement::Clamped;

    const Vector2 start = At(0, -500 + 200 - 175);   // on the item, 175 below the list's top
    Send(T(1, TouchPhase::Began, start));
    EXPECT_TRUE(item->IsPressed());
    Send(T(1, TouchPhase::Moved, start + Vector2(0, 4), {0, 4}));     // inside the drag threshold
    EXPECT_FLOAT_EQ(RectTransform::Of(*content)->AnchoredPosition().y, 0);
    Send(T(1, TouchPhase::Moved, start + Vector2(0, 60), {0, 56}));   // 60 px = 120 units up
    EXPECT_FLOAT_EQ(RectTransform::Of(*content)->AnchoredPosition().y, 120);
    EXPECT_FALSE(item->IsPressed());
    Send(T(1, TouchPhase::Ended, start + Vector2(0, 60)));
    EXPECT_EQ(itemClicks, 0);
    EXPECT_FALSE(scroll->IsDragging());
}

// A nested canvas that overrides sorting draws (and takes touches) by its
// order, not by its place in the hierarchy; the back-most layer is first.
TEST_F(EventRoutingTest, SortingOrderOverrideDecidesWhatIsOnTop) {
    Node* layer = AddRect(mCanvas, "Layer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    layer->SetAsFirstSibling();   // before both buttons in the hierarchy
    layer->AddComponent<Image>();
    auto* canvas = layer->AddComponent<Canvas>();
    struct Case {
        bool overrideSorting;
        int order;
        const char* clicks;
    };
    const Case cases[] = {{false, 100, "front;"}, {true, 100, ""}, {true, -5, "front;"}, {true, 0, "front;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "override " << c.overrideSorting << " order " << c.order);
        canvas->overrideSorting = c.overrideSorting;
        canvas->sortingOrder = c.order;
        clicks.clear();
        Tap(At(250, 0));
        EXPECT_EQ(clicks, c.clicks);
    }
}

// The wheel's pinch zooms the 3D view: wherever its fingers start or travel,
// on a button or beside one, nothing is pressed or clicked and no finger
// counts as over the UI (which would stop the 3D view from zooming).
TEST_F(EventRoutingTest, WheelPinchNeverPressesTheUi) {
    const float radius = Input::kPinchStartRadius * Screen::Density();
    const Vector2 onFront = At(250, 0);
    struct Case {
        const char* name;
        Vector2 cursor;
        float notches;
    };
    const Case cases[] = {
        {"cursor on a button, zoom in", onFront, 1},
        {"cursor on a button, zoom out", onFront, -3},
        {"left finger lands on a button", onFront + Vector2(radius, 0), 1},
        {"right finger lands on a button", At(-150, 0) - Vector2(radius, 0), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        Input::InjectWheel(c.notches, c.cursor);
        int most = 0;
        for (int frame = 0; frame < 120 && (frame == 0 || Input::TouchCount() > 0); ++frame) {
            Input::Sample();
            most = std::max(most, Input::TouchCount());
            for (const Touch& t : Input::Touches()) {
                EXPECT_TRUE(t.wheelPinch);
                EXPECT_FALSE(Input::IsTouchOverUI(t)) << "frame " << frame;
            }
            EventSystem::Instance().Process();
            EXPECT_FALSE(front->IsPressed() || back->IsPressed()) << "frame " << frame;
        }
        EXPECT_EQ(most, 2) << "the pinch ran";
        EXPECT_EQ(Input::TouchCount(), 0) << "and ended";
        EXPECT_EQ(clicks, "");
    }
    Tap(onFront);   // a real finger afterwards still clicks
    EXPECT_EQ(clicks, "front;");
}

}  // namespace
}  // namespace kubrin::test
