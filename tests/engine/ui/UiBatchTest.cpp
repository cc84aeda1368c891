// What the UI renderer draws, and in how many batches. Graphics scrolled out
// of their mask or off the screen are left out, while anything with a pixel
// left to show is kept, even a text whose rectangle is outside but whose
// letters run into view. Graphics that share a texture share a batch unless
// something drawn between them overlaps them. Batches are counted without a
// rendering device; the order of overlapping ones is checked on the headless
// one (skipped without it).
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/HeadlessWindow.h"
#include "engine/TextTestUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Text.h"

namespace kubrin::test {
namespace {

class UiBatchTest : public UiTest {
protected:
    // A 400 x 400 clipped viewport in the middle of the screen (canvas units).
    Node* AddViewport(Node* parent, Vector2 position = {}) {
        Node* view = AddRect(parent, "Viewport", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {400, 400});
        view->AddComponent<RectMask2D>();
        return view;
    }
    // A picture with a texture of its own, unless given one to share.
    RawImage* AddPicture(Node* parent, Vector2 position, Vector2 size = {100, 100},
                         std::shared_ptr<Texture2D> texture = nullptr) {
        Node* n = AddRect(parent, "Picture", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        auto* picture = n->AddComponent<RawImage>();
        picture->SetTexture(texture ? texture : Solid(Color32(255, 255, 255, 255)));
        return picture;
    }
    static std::shared_ptr<Texture2D> Solid(Color32 colour) {
        auto t = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) t->SetPixel32(x, y, colour);
        t->Apply();
        return t;
    }
    int DrawCalls() {
        Update();
        UiSystem::Instance().Render(Scene(), kWidth, kHeight);
        return UiSystem::Instance().DrawCallsLastFrame();
    }
};

TEST_F(UiBatchTest, OnlyPicturesWithSomethingOnScreenAreDrawn) {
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

TEST_F(UiBatchTest, ATextIsKeptWhileItsLettersReachIntoTheViewport) {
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

// Two pictures of one texture with another picture drawn between them.
TEST_F(UiBatchTest, PicturesOfOneTextureShareABatchUnlessAnOverlapComesBetween) {
    const struct Case {
        const char* name;
        Vector2 between;   // where the picture of another texture is
        int draws;
    } cases[] = {
        {"between them, overlapping neither", {0, -300}, 2},
        {"overlapping the first only: the last joins the first", {-150, 50}, 2},
        {"overlapping the last", {150, 50}, 3},
        {"overlapping both", {0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shared = Solid(Color32(255, 0, 0, 255));
        Node* first = &AddPicture(mCanvas, {-150, 0}, {200, 200}, shared)->GetNode();
        Node* between = &AddPicture(mCanvas, c.between, {200, 200})->GetNode();
        Node* last = &AddPicture(mCanvas, {150, 0}, {200, 200}, shared)->GetNode();
        EXPECT_EQ(DrawCalls(), c.draws);
        for (Node* n : {first, between, last}) DestroyImmediate(n);
    }
}

// Rows of a list each clip to a mask of their own; what lies wholly inside
// its mask needs no clipping and batches with the other rows.
TEST_F(UiBatchTest, PicturesWhollyInsideTheirMasksBatchAcrossMasks) {
    const struct Case {
        const char* name;
        float secondX;   // the second picture in its viewport
        int draws;
    } cases[] = {
        {"both inside", 0, 1},
        {"the second across its mask's edge", 180, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shared = Solid(Color32(255, 0, 0, 255));
        Node* top = AddViewport(mCanvas, {0, 400});
        Node* bottom = AddViewport(mCanvas, {0, -400});
        AddPicture(top, {0, 0}, {100, 100}, shared);
        AddPicture(bottom, {c.secondX, 0}, {100, 100}, shared);
        EXPECT_EQ(DrawCalls(), c.draws);
        DestroyImmediate(top);
        DestroyImmediate(bottom);
    }
}

// Batched out of order, a picture drawn later must still cover an earlier one
// where they overlap, while a batch gathers the pictures around it.
TEST_F(UiBatchTest, OverlappingPicturesStillDrawInTheirOrder) {
    std::string error;
    std::unique_ptr<Window> window = CreateHeadlessWindow(kWidth, kHeight, error);
    if (!window) GTEST_SKIP() << "no headless EGL device: " << error;
    RenderPipeline::Attach(mEngine);
    UiSystem::Instance().Connect(mEngine);
    auto* camera = Scene().CreateNode("Camera")->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color::Black());
    const auto red = Solid(Color32(255, 0, 0, 255));
    AddPicture(mCanvas, {-300, 0}, {200, 200}, red);
    AddPicture(mCanvas, {-200, 0}, {200, 200}, Solid(Color32(0, 0, 255, 255)));   // over the first's right half
    AddPicture(mCanvas, {300, 0}, {200, 200}, red);                               // apart: batched with the first
    AddPicture(mCanvas, {-100, 0}, {200, 200}, red);                              // over the blue one's right half
    mEngine.StepFrames(2, 1.0f / 60.0f);
    EXPECT_EQ(UiSystem::Instance().DrawCallsLastFrame(), 3);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    // Canvas units are half pixels: x = 270 + units / 2, the row's middle at y = 480.
    auto colourAt = [&](float units) {
        const uint8_t* p = &rgba[(size_t(480) * size_t(w) + size_t(270 + units / 2)) * 4];
        return Color32(p[0], p[1], p[2], 255);
    };
    const struct {
        float x;
        Color32 colour;
    } expected[] = {{-370, {255, 0, 0, 255}}, {-220, {0, 0, 255, 255}}, {-120, {255, 0, 0, 255}},
                    {300, {255, 0, 0, 255}}, {120, {0, 0, 0, 255}}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.x);
        const Color32 got = colourAt(e.x);
        EXPECT_EQ(got.r, e.colour.r);
        EXPECT_EQ(got.g, e.colour.g);
        EXPECT_EQ(got.b, e.colour.b);
    }
}

}  // namespace
}  // namespace kubrin::test
