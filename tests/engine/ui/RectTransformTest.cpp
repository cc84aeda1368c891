// UI rectangles on nodes: the canvas fit, children following their parent,
// "size changed", moving the node, corners and screen conversion.
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace kubrin::test {
namespace {

TEST_F(UiTest, RootCanvasSpansTheScreenInReferenceUnits) {
    RectTransform& canvas = *RectTransform::Of(*mCanvas);
    EXPECT_EQ(canvas.Size(), Vector2(1080, 1920));
    EXPECT_FLOAT_EQ(mCanvas->GetComponent<Canvas>()->ScaleFactor(), 0.5f);
    Vector3 corners[4];
    canvas.GetWorldCorners(corners);
    EXPECT_EQ(corners[0], Vector3(0, 0, 0));
    EXPECT_EQ(corners[2], Vector3(kWidth, kHeight, 0));
}

TEST_F(UiTest, StretchedChildrenFollowTheirParentAndReportSizeChanges) {
    Node* panel = AddRect(mCanvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
    Node* fill = AddRect(panel, "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    Node* corner = AddRect(panel, "Corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50});
    int fillChanges = 0, cornerChanges = 0;
    RectTransform::Of(*fill)->OnSizeChanged().Add([&] { ++fillChanges; });
    RectTransform::Of(*corner)->OnSizeChanged().Add([&] { ++cornerChanges; });

    RectTransform::Of(*panel)->SetSizeDelta({600, 500});
    EXPECT_EQ(RectTransform::Of(*fill)->Size(), Vector2(580, 480));
    EXPECT_EQ(fillChanges, 1);
    EXPECT_EQ(cornerChanges, 0);   // fixed size, only moved
    // The corner stays 5 units inside the top-right corner.
    EXPECT_EQ(corner->LocalPosition(), Vector3(300 - 5, 250 - 5, 0));

    RectTransform::Of(*panel)->SetSizeDelta({600, 500});   // no change, no event
    EXPECT_EQ(fillChanges, 1);
}

TEST_F(UiTest, MovingTheNodeMovesItsAnchoredPositionAndCornersReachTheScreen) {
    Node* box = AddRect(mCanvas, "Box", {0, 1}, {0, 1}, {0, 1}, {100, -200}, {200, 100});
    // Top-left anchored, 100 units right and 200 down: in pixels (50, 960 - 100).
    Vector3 corners[4];
    RectTransform::Of(*box)->GetWorldCorners(corners);
    EXPECT_EQ(corners[1], Vector3(50, 860, 0));    // top-left
    EXPECT_EQ(corners[3], Vector3(150, 810, 0));   // bottom-right

    box->SetLocalPosition(box->LocalPosition() + Vector3(30, 40, 0));
    EXPECT_EQ(RectTransform::Of(*box)->AnchoredPosition(), Vector2(130, -160));

    Vector2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPoint(*RectTransform::Of(*box), {65 + 50, 880 - 25}, local));
    EXPECT_EQ(local, Vector2(100, -50));
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(*RectTransform::Of(*box), {70, 870}));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(*RectTransform::Of(*box), {10, 870}));
}

TEST_F(UiTest, BannerOffsetShrinksALayerAndItsStretchedContent) {
    Node* layer = AddRect(mCanvas, "Layer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Node* head = AddRect(layer, "Head", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
    RectTransform::Of(*layer)->SetOffsetMax({0, -156});
    Vector3 corners[4];
    RectTransform::Of(*head)->GetWorldCorners(corners);
    EXPECT_FLOAT_EQ(corners[1].y, (1920 - 156) * 0.5f);   // the head bar moved below the banner
    EXPECT_FLOAT_EQ(RectTransform::Of(*layer)->OffsetMin().y, 0);
}

}  // namespace
}  // namespace kubrin::test

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

namespace kubrin::test {
namespace {

// A rectangle in the world, seen through an orthographic camera.
TEST_F(UiTest, ScreenPointReachesARectangleThroughACamera) {
    Screen::SetSize(kWidth, kHeight);
    auto* camera = Scene().CreateNode("Camera")->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);   // 96 pixels per world unit on a 960 high screen
    Node* board = Scene().CreateNode("Board");
    board->SetLocalPosition({1, 2, 10});
    RectTransform& rt = RectTransform::Add(*board);
    rt.SetSizeDelta({2, 2});
    Vector2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPoint(rt, {270 + 1.5f * 96, 480 + 2 * 96}, local, camera));
    EXPECT_NEAR(local.x, 0.5f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(rt, {270 + 1.5f * 96, 480 + 2 * 96}, camera));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {270 + 2.5f * 96, 480 + 2 * 96}, camera));
}

}  // namespace
}  // namespace kubrin::test
