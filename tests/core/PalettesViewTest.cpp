// The palette strip built from the shipped templates: swatches, selection
// through the toggle group, the scroll target and its spring, the tick.
#include <gtest/gtest.h>
#include "engine/HeadlessWindow.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/ColorUtil.h"
#include "core/CoreComponents.h"
#include "core/PaletteItem.h"
#include "core/PalettesView.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiSystem.h"

namespace kubrin {
namespace {

// The shipped strip and swatch: 176 wide, padding 24 + 24, spacing 8.
constexpr float kItem = 176.0f, kPad = 24.0f, kSpacing = 8.0f;

// Entry 0 is a black placeholder because palette ids start at 1, so Colours(12) holds 13 entries.
// Red rises by 1 / count per entry, which keeps the swatches distinguishable when their colours
// are compared.
std::vector<Color> Colours(int count) {
    std::vector<Color> colours = {Color::Black()};
    for (int i = 1; i <= count; ++i)
        colours.emplace_back(static_cast<float>(i) / static_cast<float>(count), 0.3f, 0.9f, 1.0f);
    return colours;
}

// Holds a strip instantiated from the template on the test canvas, with a rest-count icon
// attached. Tests call Init to fill it, act on it through Select or a toggle, and then read the
// swatches, the spring and the recorded clicks.
class PalettesViewTest : public test::UiTest {
protected:
    // The base set-up comes first because mCanvas is used below, and the component types must be
    // registered before the template that names them is loaded. The final Update runs with the
    // icon already assigned.
    void SetUp() override {
        UiTest::SetUp();
        RegisterCoreComponents();
        Node* strip = NodeTemplate::Load("UIRes/Palette/PalettesView")->Instantiate(mCanvas);
        view = strip->GetComponent<PalettesView>();
        ASSERT_NE(view, nullptr);
        scroll = strip->GetComponent<ScrollRect>();
        icon = Scene().CreateNode("RestCountIcon", mCanvas)->AddComponent<Image>();
        view->m_RestCountIcon = icon;
        Update();
    }

    // The strip as wide as `width` canvas units (it stretches across the screen otherwise).
    void SetStripWidth(float width) {
        // Both horizontal anchors meet at 0.5, so the size delta is the full width. With stretched
        // anchors it would only be added to the parent's width.
        RectTransform& rt = *RectTransform::Of(view->GetNode());
        rt.SetAnchorMin({0.5f, 0.0f});
        rt.SetAnchorMax({0.5f, 0.0f});
        rt.SetSizeDelta({width, 216.0f});
    }

    // Clicks are cleared before the strip is built, so a callback raised during Init would still
    // be recorded. Update then lets the layout settle before widths are read.
    void Init(int colours) {
        clicks.clear();
        view->Init(Colours(colours), [this](int32_t id, bool value) { clicks.emplace_back(id, value); });
        Update();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) mEngine.Step(1.0f / 60.0f);
    }
    bool IsOn(int32_t palette) const { return view->GetItem(palette)->m_Toggle->IsOn(); }
    // Works out the scroll position independently of the view, from the template's measurements.
    // For palette 9 the formula gives 24 + 8.5 * 176 + 7 * 8 = 1576; less half of the 1080
    // viewport that is 1036, and over the travel of 2248 - 1080 = 1168 it is about 0.887. The
    // clamp covers swatches near the ends, and the content must be wider than the viewport or the
    // divisor is not positive.
    float Expected(int32_t palette) const {
        const float k = static_cast<float>(palette - 1);
        const float centre = kPad + (k + 0.5f) * kItem + static_cast<float>(palette - 2) * kSpacing;
        return std::clamp((centre - 0.5f * view->ViewportWidth()) / (view->ContentWidth() - view->ViewportWidth()),
                          0.0f, 1.0f);
    }

    PalettesView* view = nullptr;
    ScrollRect* scroll = nullptr;
    Image* icon = nullptr;
    // Callbacks in the order they arrived, as (palette id, new state); several tests depend on
    // that order.
    std::vector<std::pair<int32_t, bool>> clicks;
};

TEST_F(PalettesViewTest, InitBuildsOneSwatchPerPaletteWithPaletteOneOn) {
    Init(12);
    ASSERT_EQ(view->ItemCount(), 12);
    const std::vector<Color> colours = Colours(12);
    for (int32_t p = 1; p <= 12; ++p) {
        PaletteItem* item = view->GetItem(p);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->id, p);
        EXPECT_EQ(item->m_Text->GetText(), std::to_string(p));
        EXPECT_EQ(item->m_Image->GetColor(), colours[static_cast<size_t>(p)]);
        EXPECT_EQ(IsOn(p), p == 1) << p;
    }
    EXPECT_TRUE(clicks.empty()) << "building raises nothing";
    EXPECT_FLOAT_EQ(view->ItemWidth(), kItem);
    EXPECT_FLOAT_EQ(view->ContentWidth(), 2 * kPad + 12 * kItem + 11 * kSpacing);
    EXPECT_FLOAT_EQ(view->ViewportWidth(), 1080.0f);
    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.0f);

    // A new model replaces the strip; one colour gives one swatch.
    Init(1);
    EXPECT_EQ(view->ItemCount(), 1);
    EXPECT_FLOAT_EQ(view->ContentWidth(), 2 * kPad + kItem);
    EXPECT_TRUE(IsOn(1));
    // The group must have let go of the twelve earlier toggles, or a replaced swatch could still
    // take part in the selection.
    EXPECT_EQ(view->Group()->Toggles().size(), 1u);
}

TEST_F(PalettesViewTest, TappingASwatchReportsItAndSwitchesTheOthersOff) {
    Init(5);
    view->GetItem(3)->m_Toggle->SetIsOn(true);   // what a tap does
    EXPECT_TRUE(IsOn(3));
    EXPECT_FALSE(IsOn(1));
    // The swatch being switched off reports before the one switched on.
    EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, bool>>{{1, false}, {3, true}}));
}

TEST_F(PalettesViewTest, SelectWithFeedbackSwitchesOnScrollsAndTintsTheIcon) {
    Init(12);
    view->Select(9, true);
    EXPECT_TRUE(IsOn(9));
    EXPECT_FALSE(IsOn(1));
    // Only the last entry is compared, since the old swatch's off report may come before it.
    EXPECT_EQ(clicks.back(), (std::pair<int32_t, bool>{9, true}));
    EXPECT_EQ(icon->GetColor(), view->GetItem(9)->GetColor());
    // Select sets the spring's target; the strip itself moves over the following frames.
    EXPECT_NEAR(view->ScrollSpring().Target(), Expected(9), 1e-6f);
    EXPECT_GT(view->ScrollSpring().Target(), 0.0f);

    // Without feedback only the icon follows.
    clicks.clear();
    view->Select(4, false);
    EXPECT_TRUE(IsOn(9));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(icon->GetColor(), view->GetItem(4)->GetColor());

    // Outside the strip: nothing at all.
    const Color tint = icon->GetColor();
    // Valid ids are 1 to 12 here: 0 is the placeholder colour's index and 13 is one past the end.
    for (int32_t palette : {0, -1, 13}) {
        view->Select(palette, true);
        view->SetDone(palette);
    }
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(IsOn(9));
    EXPECT_EQ(icon->GetColor(), tint);
}

TEST_F(PalettesViewTest, SelectingWhileTheStripIsHiddenStillLeavesOneSwatchOn) {
    Init(5);
    view->GetNode().SetActive(false);   // hidden during the timed bonus
    view->Select(4, true);
    view->GetNode().SetActive(true);
    Frames(2);
    for (int32_t p = 1; p <= 5; ++p) EXPECT_EQ(IsOn(p), p == 4) << p;
    // While hidden, the order is the reverse of a tap on a visible strip: the new swatch reports
    // on first and the old one's off follows. Code listening to these callbacks can't rely on a
    // single order.
    EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, bool>>{{4, true}, {1, false}}));
}

// A scene's first model builds its strip before the canvas has met the
// screen, when the strip does not have its width yet; the first layout must match the
// one a later model gets: palette 1 at the start, its ring inside the strip,
// and a palette chosen meanwhile centred with the real width.
TEST_F(PalettesViewTest, AStripBuiltBeforeTheFirstLayoutStartsAtItsFirstSwatch) {
    for (const int32_t chosen : {1, 9, 12}) {
        SCOPED_TRACE(chosen);
        Node* canvas = Scene().CreateNode("FreshCanvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        Node* strip = NodeTemplate::Load("UIRes/Palette/PalettesView")->Instantiate(canvas);
        auto* fresh = strip->GetComponent<PalettesView>();
        auto* freshScroll = strip->GetComponent<ScrollRect>();
        fresh->Init(Colours(12), {});
        ASSERT_NE(fresh->ViewportWidth(), 1080.0f) << "the case needs a strip not laid out yet";
        fresh->Select(chosen, true);   // what the game does right after building it
        for (int i = 0; i < 90; ++i) {
            Update();
            Frames(1);
        }
        EXPECT_FLOAT_EQ(fresh->ViewportWidth(), 1080.0f);
        const float travel = fresh->ContentWidth() - fresh->ViewportWidth();
        const float centre = kPad + (static_cast<float>(chosen) - 0.5f) * kItem + static_cast<float>(chosen - 2) * kSpacing;
        const float want = std::clamp((centre - 540.0f) / travel, 0.0f, 1.0f);
        EXPECT_NEAR(fresh->ScrollSpring().Target(), want, 1e-6f);
        EXPECT_NEAR(freshScroll->HorizontalNormalizedPosition(), want, 1e-3f);
        if (chosen == 1) {
            // The first swatch, ring included, lies wholly inside the viewport.
            const Rect viewport = RectTransform::Of(freshScroll->viewport.Get())->ScreenRect();
            const Rect first = RectTransform::Of(fresh->GetItem(1)->GetNode())->ScreenRect();
            EXPECT_GE(first.x, viewport.x + 0.5f * kPad - 0.5f);
            EXPECT_NEAR(first.x - viewport.x, 0.5f * kPad, 0.5f) << "the padding, in 540-wide pixels";
        }
        DestroyImmediate(canvas);
    }
}

TEST_F(PalettesViewTest, ScrollTargetCentresTheSwatchWithinTheEnds) {
    Init(12);   // content 2192 wide in a 1080 strip
    struct Case {
        int32_t palette;
        float want;
    };
    // The distance the content can move, which is what a normalized position of 0 to 1 spans. For
    // palette 6 the expected value is (24 + 968 + 32 - 540) / 1168 = 484 / 1168, about 0.414.
    const float travel = view->ContentWidth() - view->ViewportWidth();
    const Case cases[] = {
        {1, 0.0f},   // left of the middle: clamped to the start
        {6, (kPad + 5.5f * kItem + 4 * kSpacing - 540.0f) / travel},
        {12, 1.0f},  // clamped to the end
    };
    for (const Case& c : cases) EXPECT_NEAR(view->ScrollTarget(c.palette), c.want, 1e-6f) << c.palette;

    // Content exactly as wide as the strip: nothing to scroll, aim at the start.
    SetStripWidth(2 * kPad + 5 * kItem + 4 * kSpacing);
    Init(5);
    ASSERT_FLOAT_EQ(view->ContentWidth(), view->ViewportWidth());
    for (int32_t p = 1; p <= 5; ++p) EXPECT_EQ(view->ScrollTarget(p), 0.0f) << p;
    view->Select(5, true);
    // Half a second of frames lets a bad target reach the scroll rect before it is checked.
    Frames(30);
    EXPECT_FALSE(std::isnan(scroll->HorizontalNormalizedPosition()));
}

TEST_F(PalettesViewTest, TheSpringScrollsSmoothlyThenLetsThePlayerDrag) {
    Init(12);
    view->Select(12, true);
    std::vector<float> positions;
    // Positions are sampled after each frame until the spring rests, with 120 frames as the limit
    // so that a spring that never settles fails the assertion below.
    for (int i = 0; i < 120 && !view->ScrollSpring().Finished(); ++i) {
        Frames(1);
        positions.push_back(scroll->HorizontalNormalizedPosition());
    }
    ASSERT_TRUE(view->ScrollSpring().Finished());
    ASSERT_GT(positions.size(), 5u) << "more than a jump";
    // The strip may pause but must not run backwards; the small allowance is for rounding.
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1] - 1e-6f) << i;
    EXPECT_NEAR(positions.back(), 1.0f, 1e-3f);
    // The first frame must cover less than half the way, which rules out an immediate jump to the
    // end.
    EXPECT_LT(positions.front(), 0.5f);

    // At rest the spring no longer holds the strip.
    scroll->SetHorizontalNormalizedPosition(0.25f);
    // Ten frames would be enough for a spring that was still active to pull the strip visibly back
    // towards 1.
    Frames(10);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.25f, 1e-3f);

    // The next choice starts from where the player left it.
    view->Select(6, true);
    // Read before any frame has passed, so Select itself must have loaded the current position.
    // Starting from the old resting value of 1 would make the strip jump.
    EXPECT_NEAR(view->ScrollSpring().Value(), 0.25f, 1e-3f);
}

TEST_F(PalettesViewTest, NumbersAreLightOnDarkSwatchesAndDarkFromGreyLevelPointThreeThree) {
    Init(3);
    PaletteItem* item = view->GetItem(2);
    // The lightest grey still below 0.33, and the first at 0.33 exactly.
    float v = 0.33f;
    while (PaletteItem::GreyLevel(Color(v, v, v)) >= PaletteItem::DarkGreyLevel) v = std::nextafter(v, 0.0f);
    // Climbing from v one representable float at a time finds the first grey that reaches the
    // limit. Starting from computed levels rather than a literal 0.33 keeps both cases on their
    // own side even if the grey sum rounds.
    float at = v;
    while (PaletteItem::GreyLevel(Color(at, at, at)) < PaletteItem::DarkGreyLevel) at = std::nextafter(at, 1.0f);
    struct Case {
        Color colour;
        bool light;
    };
    const Case cases[] = {
        {Color::Black(), true}, {Color(0.1f, 0.2f, 0.6f), true}, {Color(v, v, v), true},
        {Color(at, at, at), false}, {Color(1.0f, 0.85f, 0.1f), false}, {Color::White(), false},
    };
    for (const Case& c : cases) {
        item->SetColor(c.colour);
        // The limit belongs to the dark side: a level equal to DarkGreyLevel already gets the dark
        // ink.
        const Color want = c.light ? item->m_LightColor : item->m_DarkColor;
        EXPECT_EQ(item->m_Text->GetColor(), want) << PaletteItem::GreyLevel(c.colour);
        // The tick takes the same ink as the number, since it replaces it on the same face.
        EXPECT_EQ(item->m_Finished->GetColor(), want);
        EXPECT_EQ(item->m_Image->GetColor(), c.colour);
    }
    // If the two inks were equal, the comparisons above could not tell which was chosen.
    EXPECT_FALSE(item->m_LightColor == item->m_DarkColor);
}

// WCAG relative luminance of a colour given in sRGB.
float Luminance(const Color& c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(const Color& a, const Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

struct ShippedColour {
    std::string model;
    std::string hex;
};

// Every colour of the models we ship, from their sources (the shipped-models
// test keeps data/models/*.bundle packed from exactly these).
std::vector<ShippedColour> ShippedColours() {
    std::vector<ShippedColour> out;
    const std::filesystem::path content = std::filesystem::path(KUBRIN_SOURCE_DATA_DIR).parent_path() / "content" / "models";
    for (const auto& entry : std::filesystem::directory_iterator(content)) {
        if (entry.path().extension() != ".kvox") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string keyword, symbol, hex;
            if (words >> keyword >> symbol >> hex && keyword == "colour") out.push_back({entry.path().stem().string(), hex});
        }
    }
    return out;
}

// The ink table: on every shipped palette colour the number reads at 4.5:1 or
// better, against the swatch itself or against its outline where the outline
// stands off the swatch (3:1, as a shape must) and so is what the digits are
// seen on.
TEST_F(PalettesViewTest, EveryShippedPaletteColourGetsReadableDigits) {
    Init(1);
    PaletteItem* item = view->GetItem(1);
    ASSERT_NE(item->m_Outline.Get(), nullptr) << "the shipped swatch outlines its digits";
    const std::vector<Text*> outline = item->m_Outline->GetComponentsInChildren<Text>(true);
    ASSERT_GE(outline.size(), 4u) << "copies each way around the number";
    for (Text* copy : outline) ASSERT_TRUE(copy->GetNode().ActiveInHierarchy()) << copy->GetNode().Name();
    const std::vector<ShippedColour> colours = ShippedColours();
    ASSERT_GE(colours.size(), 50u);
    int inkAlone = 0;
    for (const ShippedColour& c : colours) {
        const Color swatch = ColorUtil::HexToColor(c.hex);
        item->SetColor(swatch);
        item->SetText(7);
        const Color ink = item->m_Text->GetColor();
        EXPECT_EQ(ink, PaletteItem::GreyLevel(swatch) < PaletteItem::DarkGreyLevel ? item->m_LightColor : item->m_DarkColor)
            << "the grey-level rule picks the ink";
        const Color ring = outline.front()->GetColor();
        for (Text* copy : outline) {
            EXPECT_EQ(copy->GetColor(), ring);
            EXPECT_EQ(copy->GetText(), "7");
        }
        const float onSwatch = Contrast(ink, swatch);
        const float onOutline = Contrast(ink, ring);
        const float outlineOnSwatch = Contrast(ring, swatch);
        const bool readable = onSwatch >= 4.5f || (outlineOnSwatch >= 3.0f && onOutline >= 4.5f);
        EXPECT_TRUE(readable) << c.model << " #" << c.hex << ": ink on swatch " << onSwatch << ":1, on outline "
                              << onOutline << ":1, outline on swatch " << outlineOnSwatch << ":1";
        if (onSwatch >= 4.5f) ++inkAlone;
    }
    // The inks alone carry most colours; the outline is there for the mid-tones.
    EXPECT_GT(inkAlone, static_cast<int>(colours.size()) * 3 / 4) << inkAlone << " of " << colours.size();
}

// A tap on a voxel of another colour shakes the current swatch: its look
// swings sideways and settles back where the layout put it, the swatch
// itself (and the strip's layout) never moving.
TEST_F(PalettesViewTest, ShakeCurrentSwingsTheCurrentSwatchAndSettles) {
    Init(5);
    view->Select(3, true);
    Frames(60);
    PaletteItem* item = view->GetItem(3);
    const RectTransform& body = *RectTransform::Of(item->m_Body.Get());
    const Vector2 rest = body.AnchoredPosition();
    const Vector2 slot = RectTransform::Of(item->GetNode())->AnchoredPosition();

    view->ShakeCurrent();
    EXPECT_TRUE(item->IsShaking());
    for (int32_t other : {1, 2, 4, 5}) EXPECT_FALSE(view->GetItem(other)->IsShaking()) << other;
    float left = 0.0f, right = 0.0f;
    int frames = 0;
    for (; item->IsShaking() && frames < 120; ++frames) {
        Frames(1);
        const float x = body.AnchoredPosition().x - rest.x;
        left = std::min(left, x);
        right = std::max(right, x);
        EXPECT_FLOAT_EQ(body.AnchoredPosition().y, rest.y);
    }
    EXPECT_NEAR(frames, PaletteItem::ShakeSeconds * 60.0f, 2.0f) << "short";
    EXPECT_GT(right, 0.4f * PaletteItem::ShakeAmplitude);
    EXPECT_LT(left, -0.4f * PaletteItem::ShakeAmplitude) << "both ways";
    EXPECT_EQ(body.AnchoredPosition(), rest);
    EXPECT_EQ(RectTransform::Of(item->GetNode())->AnchoredPosition(), slot);

    // Tapped again mid-way, it starts over and still settles on time.
    view->ShakeCurrent();
    Frames(10);
    view->ShakeCurrent();
    Frames(static_cast<int>(PaletteItem::ShakeSeconds * 60.0f) - 3);
    EXPECT_TRUE(item->IsShaking());
    Frames(5);
    EXPECT_FALSE(item->IsShaking());
    EXPECT_EQ(body.AnchoredPosition(), rest);
}

TEST_F(PalettesViewTest, AFinishedPaletteShowsItsTickOrACheckSign) {
    Init(3);
    PaletteItem* item = view->GetItem(2);
    EXPECT_FALSE(item->m_Finished->GetNode().ActiveSelf());
    view->SetDone(2);
    EXPECT_TRUE(item->m_Finished->GetNode().ActiveSelf());
    EXPECT_FALSE(item->m_Text->GetNode().ActiveSelf());
    // Finishing palette 2 must leave its neighbours' numbers showing.
    EXPECT_TRUE(view->GetItem(1)->m_Text->GetNode().ActiveSelf());

    // A swatch without a tick image writes the sign instead of the number.
    PaletteItem* plain = view->GetItem(3);
    // With no tick to show, SetDone must not touch the null reference, and the text has to stay
    // active because it now carries the sign.
    plain->m_Finished = nullptr;
    plain->SetDone();
    EXPECT_EQ(plain->m_Text->GetText(), "\u221A");
    EXPECT_TRUE(plain->m_Text->GetNode().ActiveSelf());
}

// The shipped swatch on screen: the palette colour on the face, the number
// in the ink the grey level picks, the selection ring around swatch 1 only.
TEST(PalettesViewDrawing, SwatchesShowTheirColourAndTheRingMarksTheCurrentOne) {
    std::string error;
    std::unique_ptr<Window> window = test::CreateHeadlessWindow(540, 960, error);
    if (!window) GTEST_SKIP() << "no headless EGL device: " << error;

    Engine engine;
    RenderPipeline::Attach(engine);
    UiSystem::Instance().Connect(engine);
    RegisterUiComponents();
    RegisterCoreComponents();
    auto* camera = engine.GetScene().CreateNode("Camera")->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color::Black());
    Node* canvas = engine.GetScene().CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    auto* view = NodeTemplate::Load("UIRes/Palette/PalettesView")->Instantiate(canvas)->GetComponent<PalettesView>();
    engine.StepFrames(1, 1.0f / 60.0f);
    const std::vector<Color> colours = {Color::Black(), Color(0.9f, 0.2f, 0.15f), Color(0.1f, 0.6f, 0.3f),
                                        Color(0.2f, 0.3f, 0.9f)};
    view->Init(colours, {});
    engine.StepFrames(2, 1.0f / 60.0f);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return Color32(p[0], p[1], p[2], 255);
    };
    for (int32_t p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const Rect face = RectTransform::Of(view->GetItem(p)->m_Image->GetNode())->ScreenRect();
        // Left of the number, halfway up: the face in the palette colour.
        const Color32 c = at(static_cast<int>(face.x + face.width * 0.15f), static_cast<int>(face.y + face.height * 0.5f));
        const Color32 want(colours[static_cast<size_t>(p)]);
        EXPECT_NEAR(c.r, want.r, 24);
        EXPECT_NEAR(c.g, want.g, 24);
        EXPECT_NEAR(c.b, want.b, 24);
        // Between the face and the ring: accent only around the current swatch.
        const Color32 ring = at(static_cast<int>(face.x - 7), static_cast<int>(face.y + face.height * 0.5f));
        const bool accent = ring.b > 200 && ring.r < 160;
        EXPECT_EQ(accent, p == 1) << int(ring.r) << "," << int(ring.g) << "," << int(ring.b);
    }
    // The red swatch's dark digit is drawn inside a light outline: across the
    // digit's middle rows both show.
    const Rect face = RectTransform::Of(view->GetItem(1)->m_Image->GetNode())->ScreenRect();
    int dark = 0, light = 0;
    for (int y = static_cast<int>(face.y + face.height * 0.35f); y < static_cast<int>(face.y + face.height * 0.7f); ++y) {
        for (int x = static_cast<int>(face.x + face.width * 0.25f); x < static_cast<int>(face.x + face.width * 0.75f); ++x) {
            const Color32 c = at(x, y);
            if (c.r < 70 && c.g < 70 && c.b < 70) ++dark;
            if (c.r > 225 && c.g > 225 && c.b > 225) ++light;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_GT(light, 20);
}

}  // namespace
}  // namespace kubrin
