// What the UI renderer leaves out: graphics scrolled out of their mask or off
// the screen are not drawn, while anything with a pixel left to show is, even
// a text whose rectangle is outside but whose letters run into view. Each
// graphic has a texture of its own, so every one drawn is one draw call (no
// rendering device is needed to count them).
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/TextTestUtil.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Text.h"

namespace kubrin::test {
namespace {

class UiCullTest : public UiTest {
protected:
    // A 400 x 400 clipped viewport in the middle of the screen (canvas units).
    Node* AddViewport(Node* parent, Vector2 position = {}) {
        Node* view = AddRect(parent, "Viewport", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {400, 400});
        view->AddComponent<RectMask2D>();
        return view;
    }
    RawImage* AddPicture(Node* parent, Vector2 position, Vector2 size = {100, 100}) {
        Node* n = AddRect(parent, "Picture", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        auto* picture = n->AddComponent<RawImage>();
        picture->SetTexture(std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false));
        return picture;
    }
    int DrawCalls() {
        Update();
        UiSystem::Instance().Render(Scene(), kWidth, kHeight);
        return UiSystem::Instance().DrawCallsLastFrame();
    }
};

TEST_F(UiCullTest, OnlyPicturesWithSomethingOnScreenAreDrawn) {
    enum class Parent { Viewport, Canvas, RowOutsideViewport };
    const struct Case {
        const char* name;
        Parent parent;
        Vector2 position;   // from the parent's centre, canvas units
        bool drawn;
    } cases[] = {
        {"inside the viewport", Parent::Viewport, {0, 0}, true},
        {"across the viewport's right edge", Parent::Viewport, {200, 0}, true},
        {"just right of the viewport", Parent::Viewport, {260, 0}, false},
        {"above the viewport, still on screen", Parent::Viewport, {0, 600}, false},
        {"far below, off screen", Parent::Viewport, {0, -3000}, false},
        {"unclipped, on screen", Parent::Canvas, {0, 700}, true},
        {"unclipped, across the left screen edge", Parent::Canvas, {-540, 0}, true},
        {"unclipped, off the left of the screen", Parent::Canvas, {-700, 0}, false},
        // A row of a vertical list scrolled out: its own mask leaves nothing of the list's.
        {"inside a row scrolled out of the viewport", Parent::RowOutsideViewport, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* view = AddViewport(mCanvas);
        Node* parent = c.parent == Parent::Canvas ? mCanvas : view;
        if (c.parent == Parent::RowOutsideViewport) {
            parent = AddRect(view, "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 500}, {400, 200});
            parent->AddComponent<RectMask2D>();
        }
        RawImage* picture = AddPicture(parent, c.position);
        EXPECT_EQ(DrawCalls(), c.drawn ? 1 : 0);
        DestroyImmediate(&picture->GetNode());
        DestroyImmediate(view);
    }
}

TEST_F(UiCullTest, ATextIsKeptWhileItsLettersReachIntoTheViewport) {
    std::shared_ptr<Font> font = LoadFontOrNull("Font/DefaultBold");
    if (!font) GTEST_SKIP() << kFontSkipMessage;
    const struct Case {
        const char* name;
        HorizontalWrapMode overflow;
        bool drawn;
    } cases[] = {
        {"overflowing to the left into the viewport", HorizontalWrapMode::Overflow, true},
        {"wrapped inside its rectangle", HorizontalWrapMode::Wrap, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* view = AddViewport(mCanvas);
        // Right of the viewport, right-aligned: only overflowing letters can reach it.
        Node* n = AddRect(view, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {100, 100});
        auto* text = n->AddComponent<Text>();
        text->SetFont(font);
        text->fontSize = 60;
        text->alignment = TextAnchor::MiddleRight;
        text->horizontalOverflow = c.overflow;
        text->SetText("WWWWWWWWWW");
        EXPECT_EQ(DrawCalls(), c.drawn ? 1 : 0);
        DestroyImmediate(view);
    }
}

}  // namespace
}  // namespace kubrin::test
