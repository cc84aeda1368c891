// The UI drawn on the headless EGL device: the sample screen's labels (English,
// Japanese, Korean) put ink where their rectangles are, clipped lists stay
// inside their viewport. Skips without an EGL device or the fonts.
#include <gtest/gtest.h>
#include "engine/HeadlessWindow.h"

#include <set>
#include <utility>
#include <string>

#include "engine/TextTestUtil.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace kubrin {
namespace {

// The engine draws its UI through the render pipeline under one camera cleared to `background`.
void DrawUiOn(Engine& engine, const Color& background) {
    RenderPipeline::Attach(engine);
    UiSystem::Instance().Connect(engine);
    auto* camera = engine.GetScene().CreateNode("Camera")->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(background);
    RegisterUiComponents();
}

// The sample's template shows English; the app's sheets give it the other
// languages. Here a few of its labels get Japanese and Korean texts directly.
void MixLanguages(Node& sample) {
    const std::pair<const char*, const char*> labels[] = {
        {"List/Viewport/Content/button_item0/Label", "Daily reward"},
        {"List/Viewport/Content/button_item1/Label", "毎日のごほうび"},
        {"List/Viewport/Content/button_item2/Label", "일일 보상"},
        {"List/Viewport/Content/button_item3/Label", "Free hints"},
        {"List/Viewport/Content/button_item4/Label", "ヒントを使う"},
        {"Tabs/tab_1/Label", "日本語"},
        {"Tabs/tab_2/Label", "한국어"},
        {"Bottom/button_continue/Label", "Continue · 続ける · 계속"},
    };
    for (const auto& [path, text] : labels) {
        Node* node = sample.Find(path);
        ASSERT_NE(node, nullptr) << path;
        node->GetComponent<Text>()->SetText(text);
    }
}

// Every character of every label of the sample has a real glyph in its font's chain.
TEST(UiRenderTest, SampleScreenLabelsHaveRealGlyphs) {
    if (!test::LoadFontOrNull("Font/DefaultBold")) GTEST_SKIP() << test::kFontSkipMessage;
    Engine engine;
    RegisterUiComponents();
    Log::Capture quiet;   // the app's scene scripts are not registered here
    Node* sample = NodeTemplate::Load("Dev/UiSample")->Instantiate(engine.GetScene());
    ASSERT_NE(sample, nullptr);
    MixLanguages(*sample);
    int characters = 0;
    for (Text* t : sample->GetComponentsInChildren<Text>(true)) {
        const std::string shown = TextGenerator::StripRichText(t->GetText());
        for (size_t pos = 0; pos < shown.size();) {
            const char32_t c = Utf8::Next(shown, pos);
            if (c == U' ') continue;
            ++characters;
            EXPECT_TRUE(t->GetFont()->HasCharacter(c)) << "U+" << std::hex << uint32_t(c) << " in \"" << t->GetText() << "\"";
        }
    }
    EXPECT_GT(characters, 100);
}

TEST(UiRenderTest, SampleScreenLabelsPutInkOnScreen) {
    std::string error;
    std::unique_ptr<Window> window = test::CreateHeadlessWindow(540, 960, error);
    if (!window) GTEST_SKIP() << "no headless EGL device: " << error;
    if (!test::LoadFontOrNull("Font/DefaultBold")) GTEST_SKIP() << test::kFontSkipMessage;

    Engine engine;
    DrawUiOn(engine, Color::Black());
    Log::Capture quiet;
    Node* sample = NodeTemplate::Load("Dev/UiSample")->Instantiate(engine.GetScene());
    ASSERT_NE(sample, nullptr);
    MixLanguages(*sample);
    engine.StepFrames(3, 1.0f / 60.0f);
    EXPECT_GT(UiSystem::Instance().DrawCallsLastFrame(), 0);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    ASSERT_EQ(w, 540);
    auto whiteInk = [&](const Rect& r) {
        int n = 0;
        for (int y = std::max(0, int(r.YMin())); y < std::min(h, int(r.YMax())); ++y)
            for (int x = std::max(0, int(r.XMin())); x < std::min(w, int(r.XMax())); ++x) {
                const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++n;
            }
        return n;
    };
    // White labels on coloured buttons and the title bar: the white pixels are the glyphs.
    const std::set<std::string> labels = {"UI Sample", "Daily reward", "毎日のごほうび", "일일 보상", "Free hints",
                                          "ヒントを使う", "Continue · 続ける · 계속"};
    int checked = 0;
    for (Text* t : sample->GetComponentsInChildren<Text>()) {
        if (!labels.count(t->GetText())) continue;
        SCOPED_TRACE(t->GetText());
        ++checked;
        const Rect r = RectTransform::Of(t->GetNode())->ScreenRect();
        EXPECT_GT(whiteInk(r), 40) << "no ink in " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    EXPECT_EQ(checked, int(labels.size()));
    // Rows scrolled below the list's viewport are clipped away: the bottom bar's
    // left edge, under the list, shows no button face there.
    const Rect viewport = RectTransform::Of(*sample->Find("List/Viewport"))->ScreenRect();
    const Rect below(viewport.x + 100, viewport.y - 6, 100, 5);   // the list card's bottom margin
    EXPECT_EQ(whiteInk(below), below.width * below.height);         // white card, no coloured row
}

// A label's solid strokes come out in exactly the colour it was given: the glyph
// pages are coverage only, so the colour channels must not add anything on top.
TEST(UiRenderTest, TextInkIsItsGivenColour) {
    std::string error;
    std::unique_ptr<Window> window = test::CreateHeadlessWindow(360, 640, error);
    if (!window) GTEST_SKIP() << "no headless EGL device: " << error;
    if (!test::LoadFontOrNull("Font/DefaultBold")) GTEST_SKIP() << test::kFontSkipMessage;

    Engine engine;
    DrawUiOn(engine, Color::White());
    const struct { const char* hex; uint8_t r, g, b; } inks[] = {
        {"#140C30FF", 0x14, 0x0C, 0x30}, {"#3A3360FF", 0x3A, 0x33, 0x60}, {"#6C4FF6FF", 0x6C, 0x4F, 0xF6}};
    for (const auto& ink : inks) {
        SCOPED_TRACE(ink.hex);
        const std::string json = std::string(R"({"name": "Ink", "components": [{"component": "Canvas"}],
            "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
            "components": [{"component": "Text", "text": "IIII", "font": "Font/DefaultBold",
            "fontSize": 400, "alignment": "MiddleCenter", "color": ")") + ink.hex + R"("}]}]})";
        Node* node = NodeTemplate::Parse("Ink", json)->Instantiate(engine.GetScene());
        ASSERT_NE(node, nullptr);
        engine.StepFrames(2, 1.0f / 60.0f);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(window->ReadPixels(rgba, w, h));
        // The darkest pixel lies inside a stroke, where coverage is full.
        int darkest = 0, sum = 1 << 30;
        for (int i = 0; i < w * h; ++i) {
            const int s = rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2];
            if (s < sum) sum = s, darkest = i;
        }
        const uint8_t* p = &rgba[size_t(darkest) * 4];
        EXPECT_NEAR(p[0], ink.r, 2);
        EXPECT_NEAR(p[1], ink.g, 2);
        EXPECT_NEAR(p[2], ink.b, 2);
        DestroyImmediate(node);
    }
}

}  // namespace
}  // namespace kubrin
