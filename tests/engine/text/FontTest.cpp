/*
 * Checks font loading and glyph lookup with the fonts installed on the machine: which face serves
 * a character, how glyphs reach the atlas, and what load errors say. Tests that need real fonts
 * get one from LoadFontOrNull and skip when it returns null; the error cases run without that
 * skip. Loading a resource twice gives the same object, so a font may arrive with glyphs that an
 * earlier test put in its atlas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"
#include "engine/text/Font.h"
#include "engine/TextTestUtil.h"

using namespace kubrin;

TEST(FontTest, SampleLabelsHaveRealGlyphsInEveryLanguage) {
    struct Case {
        const char* font;
        std::u32string label;
    };
    const std::vector<Case> cases = {
        {"Font/Default", U"Play"},      {"Font/Default", U"Settings"},  {"Font/Default", U"Coins: 1500"},
        {"Font/Default", U"Olá, ação"}, {"Font/Default", U"設定"},      {"Font/Default", U"ヒント"},
        {"Font/Default", U"コイン"},    {"Font/Default", U"설정"},      {"Font/Default", U"힌트"},
        {"Font/Default", U"코인"},      {"Font/Korean", U"설정"},       {"Font/Korean", U"힌트"},
        {"Font/Korean", U"코인"},       {"Font/DefaultBold", U"Olá, ação"}, {"Font/KoreanBold", U"코인"},
    };
    for (const Case& c : cases) {
        auto font = test::LoadFontOrNull(c.font);
        if (!font) GTEST_SKIP() << test::kFontSkipMessage;
        // The labels are UTF-32, so each step is a whole codepoint, Hangul and kanji included.
        for (char32_t cp : c.label) {
            EXPECT_TRUE(font->HasCharacter(cp)) << c.font << ": U+" << std::hex << static_cast<uint32_t>(cp);
            const Glyph& g = font->GetGlyph(cp, 24);
            EXPECT_TRUE(g.real);
            // Index 0 is the font's missing-glyph box.
            EXPECT_NE(g.glyphIndex, 0u);
            // A space has a real glyph but no outline, so its width may be 0.
            if (cp != U' ') {
                EXPECT_GT(g.width, 0) << "U+" << std::hex << static_cast<uint32_t>(cp) << " draws ink";
            }
        }
    }
}

TEST(FontTest, FallbackChainPicksTheFirstFaceThatHasTheCharacter) {
    auto font = test::LoadFontOrNull("Font/Default");
    if (!font) GTEST_SKIP() << test::kFontSkipMessage;
    ASSERT_EQ(font->FaceCount(), 2);
    EXPECT_NE(font->FaceName(0).find("Noto Sans"), std::string::npos);
    EXPECT_NE(font->FaceName(1).find("CJK JP"), std::string::npos);
    EXPECT_EQ(font->FaceFor(U'A'), 0);
    EXPECT_EQ(font->FaceFor(U'ç'), 0);
    EXPECT_EQ(font->FaceFor(U'設'), 1);
    // The Japanese CJK face also holds Hangul, so Korean text needs no third face.
    EXPECT_EQ(font->FaceFor(U'힌'), 1);
    // A private-use codepoint no face covers: the main face's missing-glyph box.
    EXPECT_FALSE(font->HasCharacter(U'\U000F0001'));
    EXPECT_EQ(font->FaceFor(U'\U000F0001'), -1);
    // FaceFor answers -1, yet GetGlyph still returns something to draw from face 0. The real flag
    // is what tells the box from a proper glyph.
    const Glyph& box = font->GetGlyph(U'\U000F0001', 24);
    EXPECT_FALSE(box.real);
    EXPECT_EQ(box.face, 0);
    EXPECT_EQ(box.glyphIndex, 0u);
}

TEST(FontTest, GlyphsAreRasterisedOncePerSizeIntoTheAtlas) {
    auto font = test::LoadFontOrNull("Font/Default");
    if (!font) GTEST_SKIP() << test::kFontSkipMessage;
    // An earlier test may have left glyphs in this font; dropping them makes A go through the
    // rasteriser here.
    font->ClearGlyphs();
    // Glyphs are copied, so the comparisons below do not depend on a reference staying valid
    // across later GetGlyph calls.
    const Glyph a = font->GetGlyph(U'A', 32);
    ASSERT_TRUE(a.region.Valid());
    EXPECT_GT(a.advance, 10.0f);
    EXPECT_GT(a.bearingY, 15);
    const AtlasPage& page = font->Atlas().Page(a.region.page);
    int ink = 0;
    for (int y = a.region.y; y < a.region.y + a.region.height; ++y) {
        // The page is one array of rows, so a pixel sits at y * width + x. Only pixels above half
        // coverage count as ink.
        for (int x = a.region.x; x < a.region.x + a.region.width; ++x) ink += page.pixels[static_cast<size_t>(y * page.width + x)] > 128;
    }
    EXPECT_GT(ink, 20) << "the glyph's coverage is in the atlas";

    const Glyph again = font->GetGlyph(U'A', 32);
    // The same position means the second request reused the first glyph instead of allocating
    // again.
    EXPECT_EQ(again.region.x, a.region.x);
    EXPECT_EQ(again.region.y, a.region.y);
    const Glyph bigger = font->GetGlyph(U'A', 64);
    EXPECT_GT(bigger.height, a.height);
    // Two cells may share a row or a column, so only a match in both coordinates counts as the
    // same place.
    EXPECT_FALSE(bigger.region.x == a.region.x && bigger.region.y == a.region.y);
    const Glyph space = font->GetGlyph(U' ', 32);
    EXPECT_FALSE(space.region.Valid()) << "blanks take no atlas room";
    EXPECT_GT(space.advance, 3.0f);

    const LineMetrics m = font->GetLineMetrics(32);
    EXPECT_GT(m.ascender, 20.0f);
    EXPECT_LT(m.descender, -4.0f);
    // The descender is negative, so subtracting it adds the part below the baseline: 20 and -4
    // would give 24.
    EXPECT_GE(m.lineHeight, m.ascender - m.descender);
}

TEST(FontTest, SameResourceGivesTheSameFont) {
    auto a = test::LoadFontOrNull("Font/Default");
    if (!a) GTEST_SKIP() << test::kFontSkipMessage;
    auto b = Font::Load("Font/Default");
    // The first font is still held here, so equal addresses mean one object and not memory that
    // was reused.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), Font::Load("Font/DefaultBold").get());
}

TEST(FontTest, LoadErrorsNameWhatIsMissing) {
    struct Case {
        const char* what;
        std::function<void()> load;
        // Pieces that must all occur in the message; the rest of the wording is free to change.
        std::vector<std::string> fragments;
    };
    const std::vector<Case> cases = {
        {"missing resource", [] { Font::Load("Font/NoSuchFont"); }, {"font not found", "Font/NoSuchFont"}},
        {"path outside the resources", [] { Font::Load("../Font/Default"); }, {"not a resource path"}},
        {"missing main face",
         [] { Font::FromFaces("Font/Test", {{"Kubrin No Such Face", "Regular", {}, 0, "fonts-kubrin-missing"}}); },
         {"Font/Test", "Kubrin No Such Face", "not installed", "fonts-kubrin-missing"}},
        {"bad JSON", [] { Font::FromDescriptor("Font/Bad", "{ faces: ", "/tmp"); }, {"Font/Bad", "bad font descriptor"}},
        {"no faces", [] { Font::FromDescriptor("Font/Bad", R"({"faces": []})", "/tmp"); }, {"at least one face"}},
        {"face file outside the folder",
         [] { Font::FromDescriptor("Font/Bad", R"({"faces": [{"file": "../x.ttf"}]})", "/tmp"); },
         {"inside the font folder"}},
        {"unreadable face file",
         [] { Font::FromDescriptor("Font/Bad", R"({"faces": [{"file": "missing.ttf"}]})", "/tmp"); },
         {"cannot open font file", "missing.ttf"}},
    };
    for (const Case& c : cases) {
        try {
            c.load();
            // Reached only when load did not throw. An exception other than FontError is not
            // caught below and fails the test as well.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const FontError& e) {
            for (const std::string& f : c.fragments) {
                EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << c.what << ": " << e.what();
            }
        }
    }
    // The same missing resource gives null here instead of an exception.
    EXPECT_EQ(Font::TryLoad("Font/NoSuchFont"), nullptr);
}

TEST(FontTest, MissingFallbackWarnsAndTheFontStillLoads) {
    if (!test::LoadFontOrNull("Font/Default")) GTEST_SKIP() << test::kFontSkipMessage;
    Log::Capture capture;
    // Only the first face is required: a missing main face throws, as in the error cases, while a
    // missing later face is dropped with a warning that names its package.
    auto font = Font::FromFaces("Font/Partial", {{"Noto Sans", "Regular", {}, 0, "fonts-noto-core"},
                                                 {"Kubrin No Such CJK", "Regular", {}, 0, "fonts-kubrin-cjk"}});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FaceCount(), 1);
    EXPECT_TRUE(capture.Contains("fonts-kubrin-cjk"));
    EXPECT_FALSE(font->HasCharacter(U'設'));
}

TEST(FontTest, FaceFilesNextToTheDescriptorLoad) {
    auto located = test::LoadFontOrNull("Font/Default");
    if (!located) GTEST_SKIP() << test::kFontSkipMessage;
    const std::filesystem::path file = located->FaceFile(0);
    // A descriptor may only name files inside its own folder, so the located path is split: the
    // file name goes into the JSON and the parent is passed as the folder.
    auto font = Font::FromDescriptor("Font/Local", R"({"faces": [{"file": ")" + file.filename().string() + R"("}]})",
                                     file.parent_path());
    EXPECT_EQ(font->FaceFile(0), file);
    EXPECT_TRUE(font->HasCharacter(U'ã'));
}
