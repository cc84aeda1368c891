// Text rectangles sized to whole grid cells; images keeping their sprite's aspect;
// a placement for landscape windows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/TextTestUtil.h"
#include "engine/platform/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/SceneUtil.h"
#include "ui/LandscapePlacement.h"
#include "ui/SizeAdapters.h"

using namespace kubrin;

namespace {

// The fitting rule on its own, called as a static function on plain numbers, so no node, text or
// font is needed.
TEST(TextSizeAdapterTest, FitRoundsUpToWholeCellsAndLeavesCellsBelowOneAlone) {
    struct Case {
        float x, cell, expected;
    };
    // 101 in cells of 50 needs a third cell and gives 150, while 100 fills two exactly and must
    // not gain another. Cells of 0.5 and 0 return the 37 untouched. The last row pins down a
    // fraction being dropped and not rounded up: 49.5 in cells of 1 gives 49.
    const Case cases[] = {{101, 50, 150}, {100, 50, 100}, {37, 0.5f, 37}, {37, 0, 37}, {0, 50, 0}, {1, 50, 50}, {49.5f, 1, 49}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(TextSizeAdapter::fitToCell(c.x, c.cell), c.expected) << c.x << " in " << c.cell;
}

TEST(TextSizeAdapterTest, SetTextSizesTheRectangleToTheNewTextInCells) {
    // The expected sizes come from measured glyphs, so without the font the test is skipped
    // instead of failing.
    if (!test::LoadFontOrNull("Font/Default")) GTEST_SKIP() << test::kFontSkipMessage;
    Engine engine;
    Node* node = engine.GetScene().CreateNode("badge");
    RectTransform* rect = &RectTransform::Add(*node);
    Text* text = node->AddComponent<Text>();
    text->fontSize = 30;
    // Without wrapping, a longer text asks for more width instead of more lines, which the growth
    // check below depends on.
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    auto* adapter = node->AddComponent<TextSizeAdapter>();
    adapter->m_CellWidth = 40;
    // A cell height below one switches the rounding off for that axis, so one adapter covers both
    // behaviours: width in steps of 40, height as measured.
    adapter->m_CellHeight = 0;

    // No engine step runs between this call and the size checks, so the rectangle must already be
    // resized when SetText returns.
    SceneUtil::SetText(node, "1");
    const Vector2 small = rect->Size();
    EXPECT_FLOAT_EQ(small.x, 40.0f);                            // one cell
    EXPECT_FLOAT_EQ(small.y, text->PreferredHeight());          // as measured
    SceneUtil::SetText(node, "12345678");
    EXPECT_GT(rect->Size().x, small.x);
    // The exact width depends on the font, so only its properties are checked: a whole number of
    // cells, and no narrower than the text.
    EXPECT_FLOAT_EQ(std::fmod(rect->Size().x, 40.0f), 0.0f);
    EXPECT_GE(rect->Size().x, text->PreferredWidth());
}

// node and rect don't own anything and are overwritten by each Make, so they refer to the latest
// picture only.
class ImageSizeAdapterTest : public ::testing::Test {
protected:
    // A sprite of w x h pixels on an image in a rectangle of the given size.
    ImageSizeAdapter* Make(int w, int h, Vector2 size, bool fillWidth) {
        node = engine.GetScene().CreateNode("picture");
        rect = &RectTransform::Add(*node);
        rect->SetSizeDelta(size);
        auto* image = node->AddComponent<Image>();
        // The sprite covers its whole texture, which makes its aspect exactly w to h.
        image->SetSprite(std::make_shared<Sprite>(std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, false),
                                                  Rect(0, 0, float(w), float(h))));
        auto* adapter = node->AddComponent<ImageSizeAdapter>();
        adapter->m_FillWidth = fillWidth;
        return adapter;
    }
    Engine engine;
    Node* node = nullptr;
    RectTransform* rect = nullptr;
};

TEST_F(ImageSizeAdapterTest, AResizeKeepsTheSpritesAspectOnTheFreeSide) {
    struct Case {
        int w, h;
        bool fillWidth;
        Vector2 resizedTo, expected;
    };
    // The side that is not driving is discarded: a 200 x 100 sprite resized to 300 x 10 by width
    // gets 300 * 100 / 200 = 150. The driving side is kept as given, even a fractional 2.5. The
    // last two rows are both needed, since rounding halves up would give 13 in the first and
    // truncating would give 17 in the second.
    const Case cases[] = {
        {200, 100, true, {300, 10}, {300, 150}},    // the height follows the width
        {200, 100, false, {10, 300}, {600, 300}},   // the width follows the height
        {3, 2, true, {5, 1}, {5, 3}},               // 3.333... rounds to 3
        {4, 1, false, {1, 2.5f}, {10, 2.5f}},
        {2, 5, true, {5, 0}, {5, 12}},              // 12.5: halves go to the even neighbour
        {2, 7, true, {5, 0}, {5, 18}},              // 17.5 -> 18
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The 1 x 1 start differs from every resizedTo in the table, so the next line is a real
        // change of size each time.
        Make(c.w, c.h, {1, 1}, c.fillWidth);
        rect->SetSizeDelta(c.resizedTo);
        EXPECT_FLOAT_EQ(rect->Size().x, c.expected.x);
        EXPECT_FLOAT_EQ(rect->Size().y, c.expected.y);
        // The cases share one engine, so this picture goes before the next Make replaces the
        // pointer to it.
        DestroyImmediate(node);
    }
}

TEST_F(ImageSizeAdapterTest, AnInactiveNodeIsLeftAsResized) {
    Make(200, 100, {50, 50}, true);
    // If the adapter still acted, the 2:1 sprite would turn the coming 300 x 40 into 300 x 150.
    node->SetActive(false);
    rect->SetSizeDelta({300, 40});
    EXPECT_FLOAT_EQ(rect->Size().y, 40.0f);
    node->SetActive(true);
    // The height is checked after a further resize, 400 / 2 = 200, so the test does not settle
    // what activation alone does to the size.
    rect->SetSizeDelta({400, 40});
    EXPECT_FLOAT_EQ(rect->Size().y, 200.0f);
}

}  // namespace

namespace {

// A rectangle placed one way in portrait and another in landscape follows the
// window's shape both ways, keeping its size unless given one.
TEST(LandscapePlacementTest, TheWindowsShapePicksThePlacementEachFrame) {
    Engine engine;
    // The screen size is static state shared with other tests, hence the Reset at the end.
    Screen::SetSize(540, 960);
    Node* panel = engine.GetScene().CreateNode("panel");
    RectTransform& rect = RectTransform::Add(*panel);
    UiRect portrait;
    portrait.anchorMin = portrait.anchorMax = portrait.pivot = {0.5f, 0.0f};
    portrait.anchoredPosition = {0, 24};
    portrait.sizeDelta = {1080, 600};
    rect.SetValues(portrait);
    // The component is never handed the portrait values; they are already in the rectangle and
    // have to be taken from there. Its own size is left unset for now, so landscape should keep
    // 1080 x 600.
    auto* placement = panel->AddComponent<LandscapePlacement>();
    placement->anchorMin = placement->anchorMax = placement->pivot = {1.0f, 0.5f};
    placement->anchoredPosition = {-48, 0};
    // Reads the rectangle afresh on each call and flattens it, so that one comparison shows every
    // differing number at once.
    auto placed = [&] {
        const UiRect& v = rect.Values();
        return std::vector<float>{v.anchorMin.x, v.anchorMin.y, v.pivot.x, v.pivot.y, v.anchoredPosition.x,
                                  v.anchoredPosition.y, v.sizeDelta.x, v.sizeDelta.y};
    };
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(placed(), (std::vector<float>{0.5f, 0, 0.5f, 0, 0, 24, 1080, 600}));
    Screen::SetSize(1280, 720);
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(placement->IsLandscape());
    EXPECT_EQ(placed(), (std::vector<float>{1, 0.5f, 1, 0.5f, -48, 0, 1080, 600}));
    // Portrait again but larger than the first window, so it is the shape and not a remembered
    // size that decides.
    Screen::SetSize(720, 1280);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(placed(), (std::vector<float>{0.5f, 0, 0.5f, 0, 0, 24, 1080, 600}));

    // A size and a scale of its own for landscape, and the portrait ones back after.
    placement->sizeDelta = {800, 500};
    // Both are set while the window is still portrait and show only after the next landscape step.
    placement->scale = 0.5f;
    Screen::SetSize(1280, 720);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(placed(), (std::vector<float>{1, 0.5f, 1, 0.5f, -48, 0, 800, 500}));
    // The scale belongs to the node and not to the rectangle's values, so placed() can't see it.
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 0.5f);
    Screen::SetSize(540, 960);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(placed(), (std::vector<float>{0.5f, 0, 0.5f, 0, 0, 24, 1080, 600}));
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 1.0f);
    Screen::Reset();
}

}  // namespace
