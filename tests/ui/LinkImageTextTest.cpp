/*
 * Checks how a string with link tags and picture placeholders becomes shown text whose links can
 * be tapped. Parse yields that text plus link ranges and pictures indexed into it; BuildBoxes
 * turns the ranges and the characters' rectangles into one box per line; HrefAt finds the link
 * under a point. The first two tests feed these static steps by hand. The last one goes through a
 * component in a scene, where the boxes are read only after PopulateMesh has laid the text out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/LinkImageText.h"

using namespace kubrin;

namespace {

TEST(LinkImageText, ParseShowsLinkTextsAloneAndFindsImages) {
    const auto p = LinkImageText::Parse(
        "Read <a href=terms>the terms</a> and <a href=privacy>privacy</a>"
        " <quad name=UIRes/Common/coin size=40 width=1.5 /> now <a href=bad>open");
    // Closed links lose their tags, while the quad tag stays in the text as the picture's
    // placeholder and the unclosed link stays as typed.
    EXPECT_EQ(p.shown, "Read the terms and privacy <quad name=UIRes/Common/coin size=40 width=1.5 /> now <a href=bad>open");
    ASSERT_EQ(p.hrefs.size(), 2u) << "an unclosed link is not a link";
    EXPECT_EQ(p.hrefs[0].name, "terms");
    // Indices count in the shown text, not the source, and the end is exclusive: "Read " is 5
    // characters long, so this link covers 5 to 14.
    EXPECT_EQ(p.shown.substr(size_t(p.hrefs[0].startIndex), size_t(p.hrefs[0].endIndex - p.hrefs[0].startIndex)),
              "the terms");
    EXPECT_EQ(p.hrefs[1].name, "privacy");
    EXPECT_EQ(p.shown.substr(size_t(p.hrefs[1].startIndex), 7), "privacy");
    ASSERT_EQ(p.images.size(), 1u);
    EXPECT_EQ(p.images[0].name, "UIRes/Common/coin");
    EXPECT_FLOAT_EQ(p.images[0].size, 40);
    EXPECT_EQ(p.shown.compare(size_t(p.images[0].index), 5, "<quad"), 0);

    const auto none = LinkImageText::Parse("<a href=>x</a> <a href=a b>y</a>");
    EXPECT_TRUE(none.hrefs.empty()) << "a link name is one word";
}

// Characters 10 wide and 20 high; line 1 at y 0..20, line 2 at y -20..0.
std::vector<Rect> TwoLines(int firstLine, int secondLine) {
    std::vector<Rect> boxes;
    // One rectangle per character, as x, y, width, height, so a character's index is its place in
    // the vector; the second line restarts x at 0 under the next index.
    for (int i = 0; i < firstLine; ++i) boxes.emplace_back(float(10 * i), 0.0f, 10.0f, 20.0f);
    for (int i = 0; i < secondLine; ++i) boxes.emplace_back(float(10 * i), -20.0f, 10.0f, 20.0f);
    return boxes;
}

TEST(LinkImageText, AWrappedLinkGetsABoxPerLineAndEitherRaisesIt) {
    std::vector<LinkImageText::HrefInfo> hrefs(3);
    hrefs[0] = {2, 5, "first", {}};     // on line 1 only
    hrefs[1] = {6, 12, "wrapped", {}};  // chars 6..7 on line 1, 8..11 on line 2
    hrefs[2] = {40, 44, "beyond", {}};  // past the laid-out characters
    // 8 + 6 boxes give characters 0 to 13, so the range 40..44 has nothing to cover and must end
    // with no box.
    LinkImageText::BuildBoxes(hrefs, TwoLines(8, 6));

    ASSERT_EQ(hrefs[0].boxes.size(), 1u);
    EXPECT_FLOAT_EQ(hrefs[0].boxes[0].XMin(), 20);
    EXPECT_FLOAT_EQ(hrefs[0].boxes[0].XMax(), 50);
    ASSERT_EQ(hrefs[1].boxes.size(), 2u);
    EXPECT_FLOAT_EQ(hrefs[1].boxes[0].XMin(), 60);
    EXPECT_FLOAT_EQ(hrefs[1].boxes[0].XMax(), 80);
    EXPECT_FLOAT_EQ(hrefs[1].boxes[1].XMin(), 0);
    EXPECT_FLOAT_EQ(hrefs[1].boxes[1].XMax(), 40);
    EXPECT_FLOAT_EQ(hrefs[1].boxes[1].YMin(), -20);
    EXPECT_TRUE(hrefs[2].boxes.empty());

    // Two misses lie just beside a link: x 55 falls between "first" (ends at 50) and "wrapped"
    // (starts at 60), and x 45 is past the 40 where the second line's part ends.
    struct Tap {
        Vector2 at;
        const char* name;
    } taps[] = {{{25, 10}, "first"}, {{65, 10}, "wrapped"}, {{5, -10}, "wrapped"},
                {{55, 10}, nullptr}, {{45, -10}, nullptr}};
    for (const Tap& t : taps) {
        const auto* hit = LinkImageText::HrefAt(hrefs, t.at);
        if (t.name == nullptr)
            EXPECT_EQ(hit, nullptr) << t.at.x << "," << t.at.y;
        else
            EXPECT_TRUE(hit && hit->name == t.name) << t.at.x << "," << t.at.y;
    }

    // Overlapping links: the first in order wins.
    std::vector<LinkImageText::HrefInfo> overlap{{0, 3, "a", {}}, {1, 3, "b", {}}};
    LinkImageText::BuildBoxes(overlap, TwoLines(4, 0));
    EXPECT_EQ(LinkImageText::HrefAt(overlap, {15, 5})->name, "a");
}

}  // namespace

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/TextTestUtil.h"

namespace {

TEST(LinkImageText, LaidOutLinksAreHitOnEachLineAndImagesTakeTheirPlaceholders) {
    auto font = test::LoadFontOrNull("Font/Default");
    if (!font) GTEST_SKIP() << test::kFontSkipMessage;
    Engine engine;
    Node* node = engine.GetScene().CreateNode("text");
    RectTransform::Add(*node).SetSizeDelta({300, 200});
    auto* text = node->AddComponent<LinkImageText>();
    text->SetFont(font);
    text->fontSize = 20;
    std::vector<std::string> loaded;
    // The loader is a static hook that captures the local list by reference, so it is cleared
    // right after the text is set, before the list goes out of scope.
    LinkImageText::funLoadSprite = [&](const std::string& name) {
        loaded.push_back(name);
        auto s = std::make_shared<Sprite>(std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false));
        s->SetName(name);
        return s;
    };
    text->SetLinkText("Tap <a href=terms>here and read every word of the terms of use</a> "
                      "<quad name=coin size=20 width=1 />");
    LinkImageText::funLoadSprite = nullptr;
    EXPECT_EQ(text->GetText().find("<a "), std::string::npos);
    EXPECT_EQ(loaded, (std::vector<std::string>{"coin"}));
    Image* image = node->GetComponentInChildren<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RectTransform::Of(image->GetNode())->SizeDelta().x, 20);

    UiMeshBuilder mesh;
    text->PopulateMesh(mesh);
    ASSERT_EQ(text->Hrefs().size(), 1u);
    const auto& boxes = text->Hrefs()[0].boxes;
    ASSERT_EQ(boxes.size(), 2u) << "the link wraps at 300 units";
    EXPECT_GT(boxes[0].YMin(), boxes[1].YMin()) << "the second box is on the line below";
    for (const Rect& b : boxes)
        EXPECT_EQ(LinkImageText::HrefAt(text->Hrefs(), b.Center())->name, "terms");
    // The placeholder follows the link's last word, so the picture is on the second line or lower;
    // with y growing upwards, that puts it below the first box's bottom edge.
    const Vector2 at = RectTransform::Of(image->GetNode())->AnchoredPosition();
    EXPECT_LT(at.y, boxes[0].YMin()) << "the picture sits on its placeholder after the wrapped link";
}

}  // namespace
