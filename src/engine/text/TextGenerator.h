#pragma once
// Text layout: UTF-8 text + settings -> positioned glyph quads in a UI
// rectangle's local frame, ready to become a mesh.
//
//   TextSettings s;  s.font = Font::Load("Font/Default");  s.fontSize = 40;
//   s.extents = rect size;  s.pivot = rect pivot;  s.scaleFactor = canvas scale;
//   TextLayout layout = TextGenerator::Generate("Coins: <color=#FFD700FF>1500</color>", s);
//   for (const TextQuad& q : layout.quads) ... q.rect, q.uv, q.page, q.color
//   TextGenerator::PreferredWidth(text, s)  TextGenerator::PreferredHeight(text, s)
//   if (layout.IsStale()) regenerate;   // the font's atlas grew or was cleared since
//
// Frame. Local units (canvas units), y up, origin at the rectangle's pivot: the
// rectangle spans x from -pivot.x * width to (1 - pivot.x) * width and y from
// -pivot.y * height to (1 - pivot.y) * height. Glyphs are rasterised at the
// on-screen pixel size round(fontSize * scaleFactor), and pens and baselines
// are snapped to whole pixels of that frame, so text is crisp when the pivot
// sits on a pixel.
//
// Lines. Line height is the main face's (ascender - descender + line gap); line
// k's baseline is lineHeight * lineSpacing below line k - 1's. The block of
// lines is (lines - 1) * lineHeight * lineSpacing + lineHeight tall; the first
// line's box starts at the block's top, with half the line gap above the
// ascender. Alignment places the block (upper / middle / lower) and each line
// (left / center / right, by advance width without trailing spaces).
//
// Wrapping. "\n" (and "\r\n") always breaks. With HorizontalWrapMode::Wrap a
// line also breaks where the next character would pass the rectangle's width:
// after spaces for words (Korean too), between any two Chinese or Japanese characters (Han, kana),
// never before closing punctuation or after opening brackets; a word wider than
// the line is broken between characters. Spaces at a break hang at the end of
// the line. VerticalWrapMode::Truncate drops the lines after the first that do
// not fit the height; Overflow keeps them all.
//
// Rich text (richText on). <color=#RRGGBBAA>...</color>, also #RRGGBB and the
// common colour names, nested: the tag sets the glyphs' RGB and multiplies
// their alpha with the text colour's alpha (so fading the text fades tagged
// spans too). <quad size=S width=W .../> reserves a placeholder of S x S*W units
// on the baseline (an inline image). A tag that does not parse, or a closing
// tag with nothing open, is shown as text.
//
// Characters. `characters` has one entry per codepoint of the input, markup
// included, so index i is the i-th codepoint of the text; a mesh that wants
// four vertices per character uses `quad` (-1: draws nothing) to find them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/text/GlyphAtlas.h"

namespace kubrin {

class Font;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    std::shared_ptr<Font> font;
    int fontSize = 14;                     // canvas units
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;              // multiple of the line height
    bool richText = true;
    // Best fit: the largest size in [min, max] at which the whole text fits the
    // rectangle without cutting a word (replaces fontSize when on).
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float scaleFactor = 1.0f;              // screen pixels per canvas unit
    Vector2 extents;                       // rectangle size, canvas units
    Vector2 pivot{0.5f, 0.5f};
};

// One glyph (or inline placeholder) to draw.
struct TextQuad {
    Rect rect;             // local units (see the frame above)
    AtlasUV uv;            // in the font's atlas page `page`
    int page = -1;         // -1: a <quad> placeholder with no glyph
    Color color;
    int character = 0;     // index in TextLayout::characters
};

struct TextCharacter {
    char32_t codepoint = 0;
    uint32_t byteOffset = 0;   // where it starts in the input
    Vector2 cursor;            // pen on the baseline before it, local units
    float advance = 0;         // local units; 0 for markup and line breaks
    int line = -1;             // -1: markup, or truncated away
    int quad = -1;             // index in TextLayout::quads; -1: draws nothing
    bool markup = false;       // part of a rich-text tag
};

struct TextLine {
    int firstCharacter = 0;    // index in characters
    int characterCount = 0;
    float baseline = 0;        // local y
    float top = 0;             // local y of the line box top
    float height = 0;          // line height (local units)
    float width = 0;           // advance width without trailing spaces
};

struct TextLayout {
    std::vector<TextQuad> quads;
    std::vector<TextCharacter> characters;
    std::vector<TextLine> lines;
    Vector2 size;                  // widest line x block height, local units
    int fontSize = 0;              // the size used (best fit may change it)
    int pixelSize = 0;             // rasterised size
    bool truncated = false;        // some lines did not fit the height
    std::shared_ptr<Font> font;
    uint64_t atlasGeneration = 0;

    // The atlas grew or was cleared since: UVs are out of date.
    bool IsStale() const;
};

class TextGenerator {
public:
    static TextLayout Generate(std::string_view text, const TextSettings& settings);
    // The widest line with no wrapping.
    static float PreferredWidth(std::string_view text, const TextSettings& settings);
    // The block height when wrapped at extents.x (as settings say), never truncated.
    static float PreferredHeight(std::string_view text, const TextSettings& settings);
    // The text without its rich-text tags (what a reader sees).
    static std::string StripRichText(std::string_view text);
    // "#RRGGBB", "#RRGGBBAA" or a colour name, as the colour tag reads them.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace kubrin
