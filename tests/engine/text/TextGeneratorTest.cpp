/*
 * Checks how text becomes positioned quads: line breaking, alignment, sizing, rich-text tags and
 * the link to the font's atlas. Tests adjust the fixture's settings, call Generate or a
 * preferred-size function, and read the lines, characters and quads of the result. A character
 * refers to its line and its quad by index, negative when it has no quad, and a glyph's quad names
 * an atlas page and a UV rectangle. Widths to wrap at are measured with the font in use, not
 * written as numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/text/Font.h"
#include "engine/text/TextGenerator.h"
#include "engine/text/Utf8.h"
#include "engine/TextTestUtil.h"

using namespace kubrin;

namespace {

class TextGeneratorTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so tests use the font without a null
    // check. The 1000 x 1000 rectangle is large enough that short text neither wraps nor gets
    // truncated until a test narrows it.
    void SetUp() override {
        font = test::LoadFontOrNull("Font/Default");
        if (!font) GTEST_SKIP() << test::kFontSkipMessage;
        settings.font = font;
        settings.fontSize = 20;
        settings.extents = Vector2(1000, 1000);
        settings.pivot = Vector2(0.5f, 0.5f);
    }

    // Measures with the settings as they are at the call, so changes to font, size or scale have
    // to come first.
    float Width(const std::string& text) { return TextGenerator::PreferredWidth(text, settings); }

    // The visible text of each line, trailing spaces and breaks removed.
    static std::vector<std::string> Lines(const TextLayout& layout) {
        std::vector<std::string> lines(layout.lines.size());
        for (const TextCharacter& ch : layout.characters) {
            // Tags have entries of their own but are not shown, and a negative line would not be a
            // valid index into the result.
            if (ch.markup || ch.line < 0 || ch.codepoint == U'\n' || ch.codepoint == U'\r') continue;
            Utf8::Append(lines[static_cast<size_t>(ch.line)], ch.codepoint);
        }
        for (std::string& line : lines) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        return lines;
    }

    std::shared_ptr<Font> font;
    TextSettings settings;
};

}  // namespace

TEST_F(TextGeneratorTest, WrapsLatinAndKoreanAtSpacesAndChineseAndJapaneseAnywhere) {
    struct Case {
        std::string text;
        std::string fitsExactly;   // the width is this text's width plus half a unit
        std::vector<std::string> lines;
    };
    // "Hello wo" sets a width that ends inside "world", so the whole word moves down. Ten As offer
    // no place to break and are cut wherever the width ends, into 4, 4 and 2.
    const std::vector<Case> cases = {
        {"Hello world again", "Hello world", {"Hello world", "again"}},
        {"Hello world again", "Hello wo", {"Hello", "world", "again"}},
        {"AAAAAAAAAA", "AAAA", {"AAAA", "AAAA", "AA"}},
        {"設定設定設定", "設定設", {"設定設", "定設定"}},
        {"ヒントコイン", "ヒン", {"ヒン", "トコ", "イン"}},
        // "。" never starts a line: its neighbour moves down with it.
        {"設定。設定", "設定", {"設", "定。", "設定"}},
        {"「設定」設定", "「設", {"「設", "定」", "設定"}},
        {"설정 힌트 코인", "설정 힌트", {"설정 힌트", "코인"}},
        {"설정힌트코인", "설정힌트", {"설정힌트", "코인"}},   // a word wider than the line
        {"다시 시도해 주세요", "다시 시도해 주", {"다시 시도해", "주세요"}},   // Korean words stay whole
        {"힌트設定", "힌트設", {"힌트設", "定"}},
        {"Coins設定", "Coins設", {"Coins設", "定"}},
        {"Olá, ação", "ação", {"Olá,", "ação"}},
    };
    for (const Case& c : cases) {
        // Half a unit absorbs rounding in the sum of advances but is too little to let another
        // glyph in.
        settings.extents.x = Width(c.fitsExactly) + 0.5f;
        const TextLayout layout = TextGenerator::Generate(c.text, settings);
        EXPECT_EQ(Lines(layout), c.lines) << c.text << " at the width of " << c.fitsExactly;
        // A space left at a break is not part of the line's width: "Hello world" plus its space
        // would exceed the half unit of slack.
        for (const TextLine& line : layout.lines) EXPECT_LE(line.width, settings.extents.x) << c.text;
    }
}

TEST_F(TextGeneratorTest, LineBreaksAndOverflow) {
    struct Case {
        std::string text;
        HorizontalWrapMode mode;
        float width;
        std::vector<std::string> lines;
    };
    // A carriage return with a newline is one break, a newline at the end opens an empty last
    // line, and empty text has no lines at all. In Overflow mode the width of 10 is ignored and
    // only newlines break.
    const std::vector<Case> cases = {
        {"A\nB", HorizontalWrapMode::Wrap, 1000, {"A", "B"}},
        {"A\r\nB", HorizontalWrapMode::Wrap, 1000, {"A", "B"}},
        {"A\n\nB", HorizontalWrapMode::Wrap, 1000, {"A", "", "B"}},
        {"A\n", HorizontalWrapMode::Wrap, 1000, {"A", ""}},
        {"Hello world again", HorizontalWrapMode::Overflow, 10, {"Hello world again"}},
        {"Hello world\nagain", HorizontalWrapMode::Overflow, 10, {"Hello world", "again"}},
        {"", HorizontalWrapMode::Wrap, 1000, {}},
    };
    for (const Case& c : cases) {
        settings.horizontalOverflow = c.mode;
        settings.extents.x = c.width;
        const TextLayout layout = TextGenerator::Generate(c.text, settings);
        EXPECT_EQ(Lines(layout), c.lines) << c.text;
        // The lines' character ranges cover the text, one after the other.
        int next = 0;
        for (const TextLine& line : layout.lines) {
            // No gaps are allowed, so breaks and the spaces dropped at a wrap also have to belong
            // to some line's range.
            EXPECT_EQ(line.firstCharacter, next) << c.text;
            next = line.firstCharacter + line.characterCount;
        }
        if (!layout.lines.empty()) {
            EXPECT_EQ(next, static_cast<int>(layout.characters.size())) << c.text;
        }
    }
}

TEST_F(TextGeneratorTest, AlignmentPlacesTheBlockAndEachLine) {
    const LineMetrics m = font->GetLineMetrics(20);
    const float w = Width("Play");
    struct Case {
        TextAnchor anchor;
        Vector2 pivot;
        float x;     // expected pen start of the line
        float top;   // expected top of the line box
    };
    // A 200 x 100 rectangle.
    const std::vector<Case> cases = {
        {TextAnchor::UpperLeft, {0.5f, 0.5f}, -100, 50},
        {TextAnchor::UpperCenter, {0.5f, 0.5f}, -w / 2, 50},
        {TextAnchor::UpperRight, {0.5f, 0.5f}, 100 - w, 50},
        {TextAnchor::MiddleLeft, {0.5f, 0.5f}, -100, m.lineHeight / 2},
        {TextAnchor::MiddleCenter, {0.5f, 0.5f}, -w / 2, m.lineHeight / 2},
        {TextAnchor::LowerRight, {0.5f, 0.5f}, 100 - w, -50 + m.lineHeight},
        {TextAnchor::UpperLeft, {0.0f, 0.0f}, 0, 100},
        {TextAnchor::LowerCenter, {0.0f, 1.0f}, 100 - w / 2, -100 + m.lineHeight},
        {TextAnchor::MiddleRight, {1.0f, 0.5f}, -w, m.lineHeight / 2},
    };
    // The rectangle lies around the origin from -pivot * size to (1 - pivot) * size. Pivot (0.5,
    // 0.5) gives x from -100 to 100 and y from -50 to 50. Pivot (0, 1) gives x from 0 to 200 and y
    // from -100 to 0, so LowerCenter starts at 100 - w / 2 and its line box has its top at -100 +
    // lineHeight.
    settings.extents = Vector2(200, 100);
    for (const Case& c : cases) {
        settings.alignment = c.anchor;
        settings.pivot = c.pivot;
        const TextLayout layout = TextGenerator::Generate("Play", settings);
        ASSERT_EQ(layout.lines.size(), 1u);
        // Pens and baselines snap to whole pixels: within one pixel.
        EXPECT_NEAR(layout.characters[0].cursor.x, c.x, 1.0f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.lines[0].top, c.top, 1.0f) << static_cast<int>(c.anchor);
        // y grows upward, so the baseline is one ascender below the top of the line.
        EXPECT_NEAR(layout.lines[0].baseline, c.top - m.ascender, 1.0f);
        // Equal to its own rounding, so the pen is on a whole pixel.
        EXPECT_EQ(layout.characters[0].cursor.x, std::round(layout.characters[0].cursor.x));
    }
    // Each line of a block is aligned on its own.
    settings.alignment = TextAnchor::UpperRight;
    settings.pivot = Vector2(0.5f, 0.5f);
    const TextLayout two = TextGenerator::Generate("Play\nSettings", settings);
    ASSERT_EQ(two.lines.size(), 2u);
    // With right alignment, pen start plus line width reaches the edge at x = 100 for both lines,
    // although their lengths differ.
    EXPECT_NEAR(two.lines[0].width + two.characters[0].cursor.x, 100, 1.0f);
    // Character 5 is the S of "Settings": "Play" takes 0 to 3 and the newline is 4.
    EXPECT_NEAR(two.lines[1].width + two.characters[5].cursor.x, 100, 1.0f);
}

TEST_F(TextGeneratorTest, PreferredSizesAndLineSpacing) {
    const LineMetrics m = font->GetLineMetrics(20);
    // Text of several lines is as wide as its widest line.
    EXPECT_NEAR(Width("AB\nABCD"), Width("ABCD"), 0.01f);
    EXPECT_GT(Width("ABCD"), Width("AB"));
    EXPECT_EQ(Width(""), 0.0f);
    EXPECT_NEAR(TextGenerator::PreferredHeight("Play", settings), m.lineHeight, 0.01f);
    EXPECT_EQ(TextGenerator::PreferredHeight("", settings), 0.0f);

    // Wrapping at the rectangle's width adds lines to the preferred height, not the width.
    settings.extents.x = Width("Hello world") + 0.5f;
    EXPECT_NEAR(TextGenerator::PreferredWidth("Hello world again", settings), Width("Hello world again"), 0.01f);
    EXPECT_NEAR(TextGenerator::PreferredHeight("Hello world again", settings), 2 * m.lineHeight, 0.01f);

    settings.lineSpacing = 1.5f;
    // The first line counts at its plain height and each later one at 1.5 times that: 1 + 2 * 1.5
    // = 4 line heights.
    EXPECT_NEAR(TextGenerator::PreferredHeight("A\nB\nC", settings), m.lineHeight + 2 * 1.5f * m.lineHeight, 0.01f);
    const TextLayout layout = TextGenerator::Generate("A\nB\nC", settings);
    ASSERT_EQ(layout.lines.size(), 3u);
    // Baselines snap to whole pixels, so their distance may be off by one. The block's size is not
    // snapped and is compared closely below.
    EXPECT_NEAR(layout.lines[0].baseline - layout.lines[1].baseline, 1.5f * m.lineHeight, 1.0f);
    EXPECT_NEAR(layout.lines[1].baseline - layout.lines[2].baseline, 1.5f * m.lineHeight, 1.0f);
    EXPECT_NEAR(layout.size.y, m.lineHeight + 3 * m.lineHeight, 0.01f);

    // Rich-text tags take no room.
    settings.lineSpacing = 1;
    EXPECT_NEAR(Width("<color=#FF0000>Coins</color>: 1500"), Width("Coins: 1500"), 0.01f);
}

TEST_F(TextGeneratorTest, ScaleFactorRasterisesAtScreenSizeInLocalUnits) {
    settings.scaleFactor = 2.0f;
    settings.alignment = TextAnchor::UpperLeft;
    const TextLayout layout = TextGenerator::Generate("A", settings);
    // Font size 20 at scale 2 is rasterised at 40 pixels. The quad's size is divided by 2 again,
    // so it stays in the same units as the rectangle.
    EXPECT_EQ(layout.pixelSize, 40);
    ASSERT_EQ(layout.quads.size(), 1u);
    const Glyph& big = font->GetGlyph(U'A', 40);
    EXPECT_FLOAT_EQ(layout.quads[0].rect.height, static_cast<float>(big.height) / 2.0f);
    const float scaled = TextGenerator::PreferredWidth("Settings", settings);
    settings.scaleFactor = 1.0f;
    // The two sizes are rasterised separately and their advances need not scale exactly, hence the
    // tolerance of one unit.
    EXPECT_NEAR(scaled, TextGenerator::PreferredWidth("Settings", settings), 1.0f);
}

TEST_F(TextGeneratorTest, ColourTagsColourTheRightGlyphs) {
    const Color white = Color::White();
    const Color red(1, 0, 0, 1);
    const Color green(0, 1, 0, 1);
    struct Case {
        std::string text;
        std::string shown;             // the visible characters, in order
        std::vector<Color> colours;    // one per visible non-space character
    };
    // Closing a nested tag returns to the enclosing colour, and a tag that is never closed colours
    // to the end of the text. A bad hex digit, five digits, a missing bracket, a closing tag
    // without an opening one or a tag such as <b> leaves the characters as plain text.
    const std::vector<Case> cases = {
        {"A<color=#FF0000FF>B</color>C", "ABC", {white, red, white}},
        {"<color=#FF0000>R<color=#00FF00>G</color>R</color>W", "RGRW", {red, green, red, white}},
        {"<color=red>R</color><color=#0F0>G</color>", "RG", {red, green}},
        {"<color=\"#FF0000\">R</color>", "R", {red}},
        {"<COLOR=#FF0000>R</COLOR>", "R", {red}},
        {"<color=#FF0000>R", "R", {red}},
        {"<color=#GG0000>X</color>", "<color=#GG0000>X</color>", {}},
        {"<color=#FF000>X", "<color=#FF000>X", {}},
        {"<color=#FF0000 X", "<color=#FF0000 X", {}},
        {"X</color>", "X</color>", {}},
        {"<b>X</b>", "<b>X</b>", {}},
        {"a < b > c", "a < b > c", {}},
    };
    for (const Case& c : cases) {
        const TextLayout layout = TextGenerator::Generate(c.text, settings);
        std::string shown;
        std::vector<Color> colours;
        for (const TextCharacter& ch : layout.characters) {
            // Tag characters stay in the list so that an index into it is also an index into the
            // input's codepoints; the size check below holds this.
            if (ch.markup) continue;
            Utf8::Append(shown, ch.codepoint);
            // A space is shown but has no quad, so it adds no colour.
            if (ch.quad >= 0) colours.push_back(layout.quads[static_cast<size_t>(ch.quad)].color);
        }
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(TextGenerator::StripRichText(c.text), c.shown) << c.text;
        EXPECT_EQ(layout.characters.size(), Utf8::ToUtf32(c.text).size()) << "one entry per input codepoint";
        // An empty list means this case does not check colours, not that it draws nothing.
        if (!c.colours.empty()) {
            EXPECT_EQ(colours, c.colours) << c.text;
        }
    }

    // The tag's alpha multiplies the text colour's alpha, so fading fades tagged spans.
    settings.color = Color(1, 1, 1, 0.5f);
    const TextLayout faded = TextGenerator::Generate("A<color=#00FF0080>B</color>", settings);
    ASSERT_EQ(faded.quads.size(), 2u);
    EXPECT_FLOAT_EQ(faded.quads[0].color.a, 0.5f);
    // 0x80 is 128, so the tag's alpha is 128 / 255, about 0.502, and the product with 0.5 is about
    // 0.251.
    EXPECT_NEAR(faded.quads[1].color.a, 0.5f * 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(faded.quads[1].color.g, 1.0f);

    // With rich text off every tag is text.
    settings.richText = false;
    // The opening tag has 15 characters, R is 1 and the closing tag has 8. None is a space, so all
    // 24 get a quad.
    EXPECT_EQ(TextGenerator::Generate("<color=#FF0000>R</color>", settings).quads.size(), 24u);
}

TEST_F(TextGeneratorTest, TruncateDropsLinesThatDoNotFitButKeepsTheFirst) {
    const LineMetrics m = font->GetLineMetrics(20);
    struct Case {
        VerticalWrapMode mode;
        float height;
        size_t lines;
    };
    // A box of exactly three line heights keeps all three lines, so an equal height counts as
    // fitting. At a height of 5, less than one line, Truncate still keeps the first and Overflow
    // keeps them all.
    const std::vector<Case> cases = {
        {VerticalWrapMode::Truncate, 2 * m.lineHeight, 2},
        {VerticalWrapMode::Truncate, 3 * m.lineHeight, 3},
        {VerticalWrapMode::Truncate, 5.0f, 1},
        {VerticalWrapMode::Overflow, 5.0f, 3},
    };
    for (const Case& c : cases) {
        settings.verticalOverflow = c.mode;
        settings.extents.y = c.height;
        const TextLayout layout = TextGenerator::Generate("A\nB\nC", settings);
        EXPECT_EQ(layout.lines.size(), c.lines) << c.height;
        // The flag tells of dropped lines, not of text taller than its box: Overflow at height 5
        // leaves it false.
        EXPECT_EQ(layout.truncated, c.lines < 3);
        size_t drawn = 0;
        // The comparison adds 0 or 1. Each line holds one letter, so the sum equals the number of
        // lines drawn.
        for (const TextCharacter& ch : layout.characters) drawn += ch.quad >= 0;
        EXPECT_EQ(drawn, c.lines) << "truncated lines draw nothing";
    }
}

TEST_F(TextGeneratorTest, BestFitPicksTheLargestSizeThatFits) {
    const std::string text = "Next will be available in 60 minutes.";
    settings.extents = Vector2(300, 120);
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 8;
    settings.resizeTextMaxSize = 60;
    const TextLayout layout = TextGenerator::Generate(text, settings);
    EXPECT_FALSE(layout.truncated);
    // Strictly between the limits, so the size comes from the fit and the next size up was also
    // allowed.
    ASSERT_GT(layout.fontSize, 8);
    ASSERT_LT(layout.fontSize, 60);
    // A copy with best fit off measures at a fixed size. The chosen size has to fit the height of
    // 120 within half a unit, and one size larger must not.
    TextSettings fixed = settings;
    fixed.resizeTextForBestFit = false;
    fixed.fontSize = layout.fontSize;
    EXPECT_LE(TextGenerator::PreferredHeight(text, fixed), 120.5f);
    fixed.fontSize = layout.fontSize + 1;
    EXPECT_GT(TextGenerator::PreferredHeight(text, fixed), 120.5f);
}

// A tall box would take a long word at a large size cut over two lines; best
// fit keeps words whole and shrinks instead (unless even the smallest size cuts).
TEST_F(TextGeneratorTest, BestFitShrinksRatherThanCutAWord) {
    settings.extents = Vector2(200, 200);
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 8;
    settings.resizeTextMaxSize = 60;
    const TextLayout word = TextGenerator::Generate("Configurações", settings);
    ASSERT_EQ(word.lines.size(), 1u);
    EXPECT_LE(word.lines[0].width, 200.5f);
    const TextLayout words = TextGenerator::Generate("Sua privacidade", settings);
    EXPECT_EQ(words.lines.size(), 2u) << "between words a line still breaks";
    // Breaking between the words leaves each line shorter than the single long word, so a larger
    // size fits the same 200 units.
    EXPECT_GT(words.fontSize, word.fontSize);
    settings.resizeTextMinSize = settings.resizeTextMaxSize = 60;
    EXPECT_GT(TextGenerator::Generate("Configurações", settings).lines.size(), 1u) << "no smaller size to go to";
}

TEST_F(TextGeneratorTest, QuadTagReservesAPlaceholder) {
    settings.alignment = TextAnchor::UpperLeft;
    const std::string text = "A<quad name=coin size=30 width=1.5 />B";
    const TextLayout layout = TextGenerator::Generate(text, settings);
    // Index 1 comes right after A: the tag's opening bracket carries the quad for the whole tag.
    const TextCharacter& quadStart = layout.characters[1];
    ASSERT_GE(quadStart.quad, 0);
    const TextQuad& placeholder = layout.quads[static_cast<size_t>(quadStart.quad)];
    // The placeholder has no glyph in the atlas. Its page is -1, so code that looks up pages has
    // to test for that first.
    EXPECT_EQ(placeholder.page, -1);
    // The width attribute is a factor of the size: 30 * 1.5 = 45.
    EXPECT_FLOAT_EQ(placeholder.rect.width, 45.0f);
    EXPECT_FLOAT_EQ(placeholder.rect.height, 30.0f);
    EXPECT_FLOAT_EQ(placeholder.rect.y, layout.lines[0].baseline) << "sits on the baseline";
    const TextCharacter& b = layout.characters.back();
    EXPECT_EQ(b.codepoint, U'B');
    // B starts after A's advance and the 45 units reserved, give or take the snap to a whole
    // pixel.
    EXPECT_NEAR(b.cursor.x, layout.characters[0].cursor.x + layout.characters[0].advance + 45.0f, 1.0f);
    EXPECT_EQ(TextGenerator::StripRichText(text), "AB");
}

TEST_F(TextGeneratorTest, SampleLabelsPutEveryCharacterInTheAtlas) {
    const std::vector<std::string> labels = {"Play", "Settings", "Coins: 1500", "Olá, ação", "設定",
                                             "ヒント", "コイン", "설정", "힌트", "코인"};
    for (const std::string& label : labels) {
        const TextLayout layout = TextGenerator::Generate(label, settings);
        for (const TextCharacter& ch : layout.characters) {
            EXPECT_TRUE(font->HasCharacter(ch.codepoint)) << label;
            // The font has a glyph for the space, but the layout gives it no quad.
            if (ch.codepoint == U' ') continue;
            ASSERT_GE(ch.quad, 0) << label;
            const TextQuad& q = layout.quads[static_cast<size_t>(ch.quad)];
            ASSERT_GE(q.page, 0);
            const AtlasPage& page = font->Atlas().Page(q.page);
            // Some coverage inside the quad's UV rectangle.
            int ink = 0;
            // Multiplying UVs by the page size gives the pixel bounds back; the upper ones are
            // exclusive in the loops.
            const int x0 = static_cast<int>(q.uv.u0 * page.width), x1 = static_cast<int>(q.uv.u1 * page.width);
            const int y0 = static_cast<int>(q.uv.v0 * page.height), y1 = static_cast<int>(q.uv.v1 * page.height);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) ink += page.pixels[static_cast<size_t>(y * page.width + x)] > 0;
            }
            EXPECT_GT(ink, 0) << label;
        }
    }
}

TEST_F(TextGeneratorTest, UvsStayRightWhenTheAtlasGrowsMidLayout) {
    // A font of its own, so its atlas starts empty at the smallest page.
    auto fresh = Font::FromFaces("Font/Fresh", {{"Noto Sans", "Regular", {}, 0, "fonts-noto-core"},
                                                {"Noto Sans CJK JP", "Regular", {}, 0, "fonts-noto-cjk"}});
    settings.font = fresh;
    settings.fontSize = 64;
    std::u32string many;
    // 60 different ideographs from the start of the CJK Unified Ideographs block, so each one
    // needs its own room in the atlas.
    for (char32_t c = 0x4E00; c < 0x4E00 + 60; ++c) many += c;
    const TextLayout layout = TextGenerator::Generate(Utf8::FromUtf32(many), settings);
    ASSERT_GT(fresh->Atlas().Generation(), 0u) << "60 glyphs of 64 px outgrow a 256 x 256 page";
    EXPECT_FALSE(layout.IsStale());
    for (const TextQuad& q : layout.quads) {
        const AtlasPage& page = fresh->Atlas().Page(q.page);
        // A glyph placed before a growth must not keep the UVs of the smaller page. One 40 pixels
        // wide at 40 / 256 would measure 80 on a page 512 wide, twice its quad.
        EXPECT_NEAR((q.uv.u1 - q.uv.u0) * static_cast<float>(page.width), q.rect.width, 1e-3f);
        EXPECT_NEAR((q.uv.v1 - q.uv.v0) * static_cast<float>(page.height), q.rect.height, 1e-3f);
    }
    fresh->ClearGlyphs();
    // The cleared atlas no longer holds what the quads' UVs point to, so the layout has to be
    // generated again before it is drawn.
    EXPECT_TRUE(layout.IsStale());
}

TEST_F(TextGeneratorTest, KerningTightensPairsTheFaceKerns) {
    settings.fontSize = 40;
    ASSERT_TRUE(font->HasKerning(0)) << "Noto Sans kerns through its OpenType positioning";
    // The extra unit asks for a clear gain, more than rounding could cause.
    EXPECT_LT(Width("AV"), Width("A") + Width("V") - 1.0f);
    EXPECT_LT(Width("To"), Width("T") + Width("o") - 1.0f);
    // Kerning is between neighbours only: a line break or a face change stops it.
    EXPECT_NEAR(TextGenerator::PreferredWidth("A\nV", settings), Width("A"), 0.01f);
    EXPECT_NEAR(Width("A設"), Width("A") + Width("設"), 0.01f);
    // Tags between the pair do not stop it.
    EXPECT_NEAR(Width("A<color=#FF0000>V</color>"), Width("AV"), 0.01f);

    settings.alignment = TextAnchor::UpperLeft;
    const TextLayout layout = TextGenerator::Generate("AVATAR", settings);
    const TextCharacter& a = layout.characters[0];
    const TextCharacter& v = layout.characters[1];
    // V starts more than a unit before the end of A's advance, so kerning moves the pens of the
    // layout and not only the measured width.
    EXPECT_LT(v.cursor.x, a.cursor.x + a.advance - 1.0f);
}
