/*
 * Turns UTF-8 text into glyph quads in a rectangle's local frame. Parse splits the text into
 * characters, one per codepoint, and items, the things that take part in layout; Item::character
 * links the two. Measure then fills advances and kerning into the items at one pixel size and cuts
 * them into index ranges, one per line. Each Measure call overwrites the previous one's values in
 * the shared items, so line ranges and items agree only until the next call. Generate walks the
 * kept lines, writes pens and quads back through that link, and divides pixels by the scale factor
 * on output.
 */
#include "engine/text/TextGenerator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/text/Font.h"
#include "engine/text/Utf8.h"

namespace kubrin {

namespace {

// [SECTION] Character classes

bool IsBreakingSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x200B; }
// The no-break space is blank and hangs at a line's end like other spaces, but gives no place to
// break.
bool IsSpace(char32_t c) { return IsBreakingSpace(c) || c == 0x00A0; }
// Characters with no advance and no glyph.
bool IsInvisible(char32_t c) {
    // U+200B is here and in IsBreakingSpace too: it takes no width, yet a line may break after it.
    // Tab and newline also fall under 0x20, so MeasureItems has to pick out the tab before it
    // gives zero advance.
    return c < 0x20 || c == 0x7F || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF || c == 0x00AD;
}

// These ranges include the Hangul ones, so CanBreakAfter must ask IsHangul before it asks this;
// the other way round, Korean words would split between syllables.
bool IsCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Korean is written with spaces between words, and a line breaks at those
// spaces, never inside a word (unless the word alone is wider than the line).
bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}

bool In(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Minimal line-breaking rules: these never start a line...
bool NoStart(char32_t c) {
    static constexpr std::u32string_view set =
        U")]}>,.!?:;%\u2019\u201D\u00BB\u2010\u2013\u2014\u2026\u2025"
        U"\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\u309B\u309C\u30FD\u30FE\u309D\u309E\u3005\u303B"
        U"\u30FC\uFF09\u3015\uFF3D\uFF5D\u3009\u300B\u300D\u300F\u3011\u3019\u3017\u301F\uFF60\uFF05"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6";
    // Small katakana from the phonetic extensions block, given as a range instead of listed in the
    // set.
    return In(set, c) || (c >= 0x31F0 && c <= 0x31FF);
}
// ...and these never end one.
bool NoEnd(char32_t c) {
    static constexpr std::u32string_view set =
        U"([{<\u2018\u201C\u00AB\uFF08\u3014\uFF3B\uFF5B\u3008\u300A\u300C\u300E\u3010\u3018\u3016\u301D\uFF5F";
    return In(set, c);
}

// Used for the hyphen rule alone. Digits are left out, so "well-known" may break after the hyphen
// while "10-5" stays whole.
bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F);
}

// [SECTION] Rich text

struct NamedColor {
    std::string_view name;
    // Packed as 0xRRGGBB with no alpha; ParseColor gives named colours an alpha of 1.
    uint32_t rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFF},   {"black", 0x000000},   {"blue", 0x0000FF},   {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},   {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF}, {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080},    {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xFFA500}, {"purple", 0x800080},  {"red", 0xFF0000},    {"silver", 0xC0C0C0},
    {"teal", 0x008080},   {"white", 0xFFFFFF},   {"yellow", 0xFFFF00},
};

// Returns -1 for a character that is not a hex digit, which ParseColor uses to reject the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters: bytes of a multi-byte UTF-8 character can be negative as plain char,
        // and std::tolower is undefined for negative values other than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::string_view Unquote(std::string_view v) {
    // The size test keeps a lone quote mark from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// A non-negative number, optionally followed by '%', which is ignored.
bool ParseNumber(std::string_view v, float& out) {
    // Quotes come off before the percent sign, so a quoted 50% gives 50, the same as a bare one.
    // On failure `out` keeps its old value.
    v = Unquote(v);
    if (!v.empty() && v.back() == '%') v.remove_suffix(1);
    if (v.empty() || v.size() > 32) return false;
    // strtof needs a terminated string, and a view into the middle of the text has no terminator.
    std::string s(v);
    char* end = nullptr;
    const float f = std::strtof(s.c_str(), &end);
    // strtof stops at the first character it can't read, so an end pointer short of the full
    // length means trailing junk such as "12px". It also accepts "inf" and "nan", which isfinite
    // turns away.
    if (end != s.c_str() + s.size() || !std::isfinite(f) || f < 0) return false;
    out = f;
    return true;
}

enum class TagKind { None, ColorOpen, ColorClose, Quad };

struct Tag {
    TagKind kind = TagKind::None;
    size_t length = 0;   // bytes, '<' to '>' inclusive
    Color color;
    // ParseNumber refuses negative values, so an attribute can never produce this marker by
    // itself.
    float quadSize = -1;     // units; -1: the font size
    float quadWidth = 1;     // multiple of the size
};

// The tag starting at text[pos] == '<', or kind None when it is not one we read.
Tag ParseTag(std::string_view text, size_t pos) {
    Tag tag;
    const size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos) return tag;
    const std::string_view body = text.substr(pos + 1, close - pos - 1);
    // A stray '<' must not swallow a later tag. In "a < b <color=red>" the first '<' finds the
    // colour tag's '>', but the body holds another '<', so it stays text and the real tag is read
    // when the parser reaches it.
    if (body.find('<') != std::string_view::npos || body.find('\n') != std::string_view::npos) return tag;
    const size_t length = close - pos + 1;
    if (EqualsIgnoreCase(body, "/color")) {
        tag.kind = TagKind::ColorClose;
        tag.length = length;
        return tag;
    }
    if (StartsWithIgnoreCase(body, "color=")) {
        // A colour that doesn't parse leaves kind at None, and Parse then shows the whole tag as
        // plain text.
        if (TextGenerator::ParseColor(Unquote(body.substr(6)), tag.color)) {
            tag.kind = TagKind::ColorOpen;
            tag.length = length;
        }
        return tag;
    }
    // The character after the name is checked so that a longer word such as "quadrant" isn't taken
    // for the tag. Testing for size 4 first keeps body[4] in range.
    if (StartsWithIgnoreCase(body, "quad") && (body.size() == 4 || body[4] == ' ' || body[4] == '/')) {
        std::string_view rest = body.substr(4);
        // Without this, the slash in "width=2/" would become part of the value and make the number
        // unreadable.
        if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
        // Attributes: name=value separated by spaces; only size and width matter here.
        size_t i = 0;
        while (i < rest.size()) {
            while (i < rest.size() && rest[i] == ' ') ++i;
            const size_t start = i;
            while (i < rest.size() && rest[i] != ' ') ++i;
            const std::string_view attr = rest.substr(start, i - start);
            if (attr.empty()) continue;
            const size_t eq = attr.find('=');
            if (eq == std::string_view::npos) continue;   // part of a spaced name value
            const std::string_view key = attr.substr(0, eq);
            const std::string_view value = attr.substr(eq + 1);
            if (EqualsIgnoreCase(key, "size")) {
                // Leaving before kind is set rejects the whole tag, so one bad number makes it
                // appear as text.
                if (!ParseNumber(value, tag.quadSize)) return tag;
            } else if (EqualsIgnoreCase(key, "width")) {
                if (!ParseNumber(value, tag.quadWidth)) return tag;
            }
        }
        tag.kind = TagKind::Quad;
        tag.length = length;
        return tag;
    }
    return tag;
}

// [SECTION] Measuring

struct Item {
    // For a placeholder this is the tag's '<', the one markup character that gets a cursor, a line
    // and a quad.
    int character = 0;       // index in characters
    char32_t codepoint = 0;
    Color color;
    bool placeholder = false;
    float placeholderSize = 0;   // units at the settings' font size
    float placeholderWidth = 0;
    float advance = 0;           // pixels
    float kern = 0;              // pixels, with the previous item of the same line
    bool drawable = false;       // has a glyph to draw
};

struct LineRange {
    int begin = 0;   // items [begin, end)
    // The range takes in the spaces that hang at the end and the newline that closed the line;
    // only `width` leaves them out.
    int end = 0;
    float width = 0; // pixels, trailing spaces excluded
};

struct Parsed {
    std::vector<TextCharacter> characters;
    std::vector<Item> items;
};

// Markup becomes characters without items, so items can be fewer than characters and the two
// indices must not be mixed. A colour left open simply lasts to the end of the text.
Parsed Parse(std::string_view text, const TextSettings& settings) {
    Parsed parsed;
    std::vector<Color> stack;
    const Color base = settings.color;
    // The innermost tag replaces the colour outright, and its alpha is multiplied by the base
    // alpha alone, not by the outer tags'. With a base alpha of 0.5 and a tag alpha of 0.5, the
    // glyphs get 0.25 however deep the nesting.
    auto current = [&] {
        if (stack.empty()) return base;
        Color c = stack.back();
        c.a *= base.a;
        return c;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        if (settings.richText && text[pos] == '<') {
            Tag tag = ParseTag(text, pos);
            // Turning the tag into text here also keeps pop_back from running on an empty stack.
            if (tag.kind == TagKind::ColorClose && stack.empty()) tag.kind = TagKind::None;
            if (tag.kind != TagKind::None) {
                const int first = static_cast<int>(parsed.characters.size());
                const size_t end = pos + tag.length;
                while (pos < end) {
                    TextCharacter ch;
                    ch.byteOffset = static_cast<uint32_t>(pos);
                    ch.codepoint = Utf8::Next(text, pos);
                    ch.markup = true;
                    parsed.characters.push_back(ch);
                }
                if (tag.kind == TagKind::ColorOpen) stack.push_back(tag.color);
                if (tag.kind == TagKind::ColorClose) stack.pop_back();
                if (tag.kind == TagKind::Quad) {
                    Item item;
                    item.character = first;
                    // This codepoint is in neither the NoStart nor the NoEnd set, so CanBreakAfter
                    // gets as far as its placeholder test. Punctuation next to it still counts: no
                    // break comes between an image and a following full stop.
                    item.codepoint = 0xFFFC;   // object replacement; lines may break around it
                    item.color = current();
                    item.placeholder = true;
                    const float size = tag.quadSize >= 0 ? tag.quadSize : static_cast<float>(settings.fontSize);
                    item.placeholderSize = size;
                    item.placeholderWidth = size * tag.quadWidth;
                    parsed.items.push_back(item);
                }
                continue;
            }
        }
        TextCharacter ch;
        ch.byteOffset = static_cast<uint32_t>(pos);
        ch.codepoint = Utf8::Next(text, pos);
        // "\r\n" is one break: the '\r' joins the text as an invisible character.
        Item item;
        item.character = static_cast<int>(parsed.characters.size());
        item.codepoint = ch.codepoint;
        item.color = current();
        parsed.characters.push_back(ch);
        parsed.items.push_back(item);
    }
    return parsed;
}

// A font size below 1 counts as 1 and a scale of zero or less as 1, so the result is at least 1.
// Halves round up here: 13 at scale 1.5 is 19.5, giving 20.
int PixelSize(int fontSize, float scaleFactor) {
    const float scale = scaleFactor > 0 ? scaleFactor : 1.0f;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(std::max(fontSize, 1)) * scale)));
}

// Advances and kerning of every item at one pixel size (nothing rasterised).
// Kerning applies inside runs of characters from one face; breaks, tabs and
// placeholders end a run.
void MeasureItems(std::vector<Item>& items, Font& font, int pixelSize, float placeholderScale) {
    const float spaceAdvance = font.GetGlyphMetrics(U' ', pixelSize).advance;
    std::u32string run;
    std::vector<size_t> runItems;
    std::vector<float> kerning;
    int runFace = -1;
    // `run` and `runItems` grow in step, so kerning[k] belongs to item runItems[k] and describes
    // its gap to the character before. The first item of a run keeps the zero set in the main
    // loop.
    auto flush = [&] {
        if (run.size() > 1) {
            font.GetKerning(runFace, run, pixelSize, kerning);
            for (size_t k = 1; k < runItems.size(); ++k) items[runItems[k]].kern = kerning[k];
        }
        run.clear();
        runItems.clear();
        runFace = -1;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        // The same items are measured again at other sizes, so what the last pass left must be
        // cleared; flush writes kerning only for items after the first of a run.
        item.kern = 0;
        item.drawable = false;
        const char32_t c = item.codepoint;
        if (item.placeholder || c == U'\t' || IsInvisible(c)) {
            flush();
            // The placeholder's width is in canvas units; placeholderScale carries both the canvas
            // scale and the best-fit ratio, which makes the advance pixels.
            if (item.placeholder) item.advance = item.placeholderWidth * placeholderScale;
            else if (c == U'\t') item.advance = 4 * spaceAdvance;
            else item.advance = 0;
            continue;
        }
        const Glyph& glyph = font.GetGlyphMetrics(c, pixelSize);
        item.advance = glyph.advance;
        item.drawable = !IsSpace(c);
        // flush resets runFace, so the new face has to be stored after it, not before.
        if (glyph.face != runFace) flush();
        runFace = glyph.face;
        run += c;
        runItems.push_back(i);
    }
    flush();
}

// The tests run from strongest to weakest, and their order is the rule. A space settles the matter
// before punctuation is looked at, punctuation beats the CJK rule (no break between a Han
// character and U+3002), and the Hangul pair test must come before IsCjk.
bool CanBreakAfter(const Item& a, const Item& b) {
    const char32_t x = a.codepoint;
    const char32_t y = b.codepoint;
    // Refusing to break before a space moves the break to after the last space of a run, so the
    // next line starts with a visible character.
    if (IsSpace(y)) return false;   // spaces hang at the line's end
    if (IsBreakingSpace(x)) return true;
    if (x == 0x00A0) return false;
    if (NoEnd(x) || NoStart(y)) return false;
    if (a.placeholder || b.placeholder) return true;
    if (IsHangul(x) && IsHangul(y)) return false;
    if (IsCjk(x) || IsCjk(y)) return true;
    return x == U'-' && IsLetter(y);
}

float LineWidth(const std::vector<Item>& items, int begin, int end) {
    // Trailing spaces and the line break itself take no room for alignment.
    while (end > begin && (IsSpace(items[static_cast<size_t>(end - 1)].codepoint) ||
                           IsInvisible(items[static_cast<size_t>(end - 1)].codepoint))) {
        --end;
    }
    float width = 0;
    for (int i = begin; i < end; ++i) {
        const Item& item = items[static_cast<size_t>(i)];
        // The first item's kerning refers to the item before the range, which sits on another
        // line, so it is left out.
        width += item.advance + (i > begin ? item.kern : 0);
    }
    return width;
}

// `brokeWord` (optional) is set when a word wider than the line had to be cut.
std::vector<LineRange> BreakLines(const std::vector<Item>& items, float maxWidth, bool wrap, bool* brokeWord = nullptr) {
    std::vector<LineRange> lines;
    // No items means no lines at all, which BlockHeight turns into height 0.
    if (items.empty()) return lines;
    constexpr float kSlack = 0.01f;   // float noise must not wrap a text laid out at its own width
    const int n = static_cast<int>(items.size());
    int start = 0;
    int lastBreak = -1;   // break allowed after this item
    float width = 0;
    // Closing moves `start` on but leaves `width` alone, so each caller that continues must set it
    // again.
    auto close = [&](int end) {
        lines.push_back({start, end, LineWidth(items, start, end)});
        start = end;
        lastBreak = -1;
    };
    // Unlike LineWidth, this counts trailing spaces, because the running width must include them
    // if more text follows on the same line.
    auto widthOf = [&](int begin, int end) {
        float w = 0;
        for (int k = begin; k < end; ++k) {
            const Item& it = items[static_cast<size_t>(k)];
            w += it.advance + (k > begin ? it.kern : 0);
        }
        return w;
    };
    for (int i = 0; i < n; ++i) {
        const Item& item = items[static_cast<size_t>(i)];
        if (!item.placeholder && item.codepoint == U'\n') {
            // The newline stays in the line it ends. "a\n" gives the ranges [0, 2) and, from the
            // final close, the empty [2, 2).
            close(i + 1);
            width = 0;
            continue;
        }
        float w = item.advance + (i > start ? item.kern : 0);
        // Spaces never trigger a wrap themselves but do add to `width`, so the next visible
        // character does. Requiring i > start puts at least one item on each line, however narrow
        // the rectangle.
        if (wrap && !IsSpace(item.codepoint) && i > start && width + w > maxWidth + kSlack) {
            if (lastBreak >= start) {
                // Example with a width of 50 and 10 per character, no kerning, for "aaa bbb": the
                // second b would reach 60, so the line closes after the space at index 3. The new
                // line starts at index 4 with width 10 for the first b, and the second b brings it
                // to 20.
                close(lastBreak + 1);
                width = widthOf(start, i);
                // The item may now be first on its line, where its kerning no longer applies.
                w = item.advance + (i > start ? item.kern : 0);
            }
            // What is left still does not fit and has no break: break the word.
            if (i > start && width + w > maxWidth + kSlack) {
                if (brokeWord) *brokeWord = true;
                // lastBreak was the latest allowed break, so nothing between `start` and `i` can
                // be used and the cut falls right before this item.
                close(i);
                width = 0;
                w = item.advance;
            }
        }
        width += w;
        if (i + 1 < n && CanBreakAfter(item, items[static_cast<size_t>(i + 1)])) lastBreak = i;
    }
    close(n);
    return lines;
}

struct Measured {
    std::vector<LineRange> lines;
    LineMetrics metrics;
    int pixelSize = 0;
    float spacing = 0;      // pixels between baselines
    float maxWidth = 0;     // pixels, widest line
    bool brokeWord = false; // a word wider than the line was cut
};

// The zero check comes first because lineCount - 1 would wrap around in size_t. With a line height
// of 20 and a spacing of 30, three lines take 2 * 30 + 20 = 80.
float BlockHeight(const Measured& m, size_t lineCount) {
    if (lineCount == 0) return 0;
    return static_cast<float>(lineCount - 1) * m.spacing + m.metrics.lineHeight;
}

// Placeholders are sized in units of the text's own font size, so best fit
// scales them with the text.
float PlaceholderScale(int fontSize, const TextSettings& settings) {
    // With a font size of 20 in the settings and 30 being tried, placeholders grow by 1.5.
    return static_cast<float>(fontSize) / static_cast<float>(std::max(settings.fontSize, 1));
}

// Changes `items` in place, and the returned ranges index into them. Everything returned is in
// pixels, which is why the extents are scaled before breaking.
Measured Measure(std::vector<Item>& items, Font& font, int fontSize, const TextSettings& settings, bool wrap) {
    Measured m;
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;
    m.pixelSize = PixelSize(fontSize, scale);
    MeasureItems(items, font, m.pixelSize, scale * PlaceholderScale(fontSize, settings));
    m.metrics = font.GetLineMetrics(m.pixelSize);
    m.spacing = m.metrics.lineHeight * settings.lineSpacing;
    m.lines = BreakLines(items, settings.extents.x * scale, wrap, &m.brokeWord);
    for (const LineRange& line : m.lines) m.maxWidth = std::max(m.maxWidth, line.width);
    return m;
}

bool Wraps(const TextSettings& s) { return s.horizontalOverflow == HorizontalWrapMode::Wrap; }

// Binary search, which relies on smaller sizes fitting whenever a larger one does. For 10 to 40 it
// tries 25; if that fits, 33; if that doesn't, 29, and so on, at most five measurements for the 31
// sizes.
int BestFitSize(std::vector<Item>& items, Font& font, const TextSettings& settings) {
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;
    // Half a pixel of tolerance on both sides, so rounding doesn't reject a text that fills the
    // rectangle exactly.
    const float width = settings.extents.x * scale + 0.5f;
    const float height = settings.extents.y * scale + 0.5f;
    // If the minimum is above the maximum, the maximum wins: 50 and 40 give a search over 40
    // alone.
    int lo = std::max(1, std::min(settings.resizeTextMinSize, settings.resizeTextMaxSize));
    int hi = std::max(lo, settings.resizeTextMaxSize);
    // When no size fits, this lowest size is returned and the text overflows or is truncated.
    int best = lo;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const Measured m = Measure(items, font, mid, settings, Wraps(settings));
        // A size that has to cut a word does not fit: a smaller one keeps it whole.
        const bool fits = BlockHeight(m, m.lines.size()) <= height && (Wraps(settings) || m.maxWidth <= width) &&
                          !m.brokeWord;
        if (fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// Halves go up for negative values too (-2.5 gives -2), so rounding behaves the same on both sides
// of the pivot, which is the origin.
float Snap(float v) { return std::floor(v + 0.5f); }

}  // namespace

// [SECTION] Public face

bool TextGenerator::ParseColor(std::string_view value, Color& out) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
        int digits[8] = {};
        for (size_t i = 0; i < hex.size(); ++i) {
            digits[i] = HexDigit(hex[i]);
            // `out` is written only after every digit has been read, so a failed parse leaves the
            // caller's colour alone.
            if (digits[i] < 0) return false;
        }
        // Alpha stays 1 when the value has only three or six digits.
        float channel[4] = {1, 1, 1, 1};
        const bool shortForm = hex.size() <= 4;
        const size_t count = shortForm ? hex.size() : hex.size() / 2;
        for (size_t i = 0; i < count; ++i) {
            // Multiplying by 17 repeats the digit: F becomes 255, and 8 becomes 136, the same as
            // 88 in the long form.
            const int v = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
            channel[i] = static_cast<float>(v) / 255.0f;
        }
        out = Color(channel[0], channel[1], channel[2], channel[3]);
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (EqualsIgnoreCase(value, named.name)) {
            out = Color(static_cast<float>((named.rgb >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((named.rgb >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(named.rgb & 0xFF) / 255.0f, 1.0f);
            return true;
        }
    }
    return false;
}

std::string TextGenerator::StripRichText(std::string_view text) {
    // Default settings have rich text on, so the tags recognised here are those Generate would
    // hide; malformed ones stay in the result. No font is needed for parsing.
    TextSettings settings;
    const Parsed parsed = Parse(text, settings);
    std::string out;
    for (const TextCharacter& ch : parsed.characters) {
        if (!ch.markup) Utf8::Append(out, ch.codepoint);
    }
    return out;
}

float TextGenerator::PreferredWidth(std::string_view text, const TextSettings& settings) {
    if (!settings.font) return 0;
    Parsed parsed = Parse(text, settings);
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;
    // With best fit on, the preferred size is asked for at the largest allowed font size, not at
    // the one Generate would settle on.
    const int size = settings.resizeTextForBestFit ? settings.resizeTextMaxSize : settings.fontSize;
    const Measured m = Measure(parsed.items, *settings.font, size, settings, false);
    return m.maxWidth / scale;
}

float TextGenerator::PreferredHeight(std::string_view text, const TextSettings& settings) {
    if (!settings.font) return 0;
    Parsed parsed = Parse(text, settings);
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;
    const int size = settings.resizeTextForBestFit ? settings.resizeTextMaxSize : settings.fontSize;
    const Measured m = Measure(parsed.items, *settings.font, size, settings, Wraps(settings));
    return BlockHeight(m, m.lines.size()) / scale;
}

bool TextLayout::IsStale() const { return font && font->Atlas().Generation() != atlasGeneration; }

TextLayout TextGenerator::Generate(std::string_view text, const TextSettings& settings) {
    TextLayout layout;
    Parsed parsed = Parse(text, settings);
    // Done before the font check, so a layout without a font still lists its characters, with no
    // lines or quads. The items are untouched by the move.
    layout.characters = std::move(parsed.characters);
    layout.font = settings.font;
    if (!settings.font) return layout;
    Font& font = *settings.font;
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;

    const int fontSize = settings.resizeTextForBestFit ? BestFitSize(parsed.items, font, settings) : settings.fontSize;
    std::vector<Item>& items = parsed.items;
    // Measured again even after best fit, because the search leaves the items at the last size
    // tried, which need not be the one it chose.
    const Measured m = Measure(items, font, fontSize, settings, Wraps(settings));
    layout.fontSize = fontSize;
    layout.pixelSize = m.pixelSize;

    // [SECTION] Vertical placement and truncation
    const float rectW = settings.extents.x * scale;
    const float rectH = settings.extents.y * scale;
    // A width of 200 with pivot 0.5 runs from -100 to 100.
    const float left = -settings.pivot.x * rectW;
    const float right = left + rectW;
    const float bottom = -settings.pivot.y * rectH;
    const float top = bottom + rectH;
    size_t kept = m.lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        // The first line always shows; later ones only when they fit whole.
        while (kept > 1 && BlockHeight(m, kept) > rectH + 0.5f) --kept;
    }
    layout.truncated = kept < m.lines.size();
    const float blockH = BlockHeight(m, kept);
    // Relies on TextAnchor listing three columns for each of three rows: MiddleRight is 5, giving
    // row 1 and column 2. Reordering the enum breaks this.
    const int row = static_cast<int>(settings.alignment) / 3;   // 0 upper, 1 middle, 2 lower
    const int column = static_cast<int>(settings.alignment) % 3;
    float blockTop = top;
    if (row == 1) blockTop = (top + bottom) * 0.5f + blockH * 0.5f;
    if (row == 2) blockTop = bottom + blockH;
    const float halfGap = (m.metrics.lineHeight - (m.metrics.ascender - m.metrics.descender)) * 0.5f;

    // [SECTION] Glyph placement
    std::vector<AtlasRegion> regions;
    float widest = 0;
    for (size_t l = 0; l < kept; ++l) {
        const LineRange& range = m.lines[l];
        const float lineTop = blockTop - static_cast<float>(l) * m.spacing;
        // The baseline is found from the line's unsnapped top, so rounding doesn't add up from
        // line to line. With a top of 50, line height 24, ascender 18 and descender -4, halfGap is
        // 1 and the baseline 31.
        const float baseline = Snap(lineTop - halfGap - m.metrics.ascender);
        float x0 = left;
        if (column == 1) x0 = (left + right) * 0.5f - range.width * 0.5f;
        if (column == 2) x0 = right - range.width;
        x0 = Snap(x0);
        widest = std::max(widest, range.width);

        TextLine line;
        // An empty last line (text ending in "\n") starts past the last character.
        line.firstCharacter = range.begin < static_cast<int>(items.size())
                                  ? items[static_cast<size_t>(range.begin)].character
                                  : static_cast<int>(layout.characters.size());
        // The count runs up to the next line's first item, so tags between two lines are counted
        // with the earlier one.
        const int lastChar = range.end < static_cast<int>(items.size())
                                 ? items[static_cast<size_t>(range.end)].character
                                 : static_cast<int>(layout.characters.size());
        line.characterCount = lastChar - line.firstCharacter;
        line.baseline = baseline / scale;
        line.top = lineTop / scale;
        line.height = m.metrics.lineHeight / scale;
        line.width = range.width / scale;
        layout.lines.push_back(line);

        // The pen keeps its fraction along the line and is rounded only where a quad is placed, so
        // rounding errors don't build up across a long line.
        float pen = x0;
        for (int i = range.begin; i < range.end; ++i) {
            const Item& item = items[static_cast<size_t>(i)];
            if (i > range.begin) pen += item.kern;
            TextCharacter& ch = layout.characters[static_cast<size_t>(item.character)];
            ch.cursor = Vector2(pen / scale, baseline / scale);
            ch.advance = item.advance / scale;
            ch.line = static_cast<int>(l);
            if (item.placeholder) {
                TextQuad quad;
                // The advance is in pixels and is divided by the scale, but placeholderSize is
                // already in canvas units and needs only the best-fit ratio.
                quad.rect = Rect(Snap(pen) / scale, baseline / scale, item.advance / scale,
                                 item.placeholderSize * PlaceholderScale(fontSize, settings));
                quad.color = item.color;
                quad.character = item.character;
                ch.quad = static_cast<int>(layout.quads.size());
                layout.quads.push_back(quad);
                // An invalid region is stored to keep `regions` in step with layout.quads, since
                // the UV loop uses one index for both.
                regions.emplace_back();
            } else if (item.drawable) {
                const Glyph& glyph = font.GetGlyph(item.codepoint, m.pixelSize);
                // A glyph without a region gets no quad, but the pen still moves on by its
                // advance.
                if (glyph.region.Valid()) {
                    const float gx = Snap(pen) + static_cast<float>(glyph.bearingX);
                    // The rectangle starts at the glyph's bottom edge. A glyph 13 pixels high with
                    // a bearingY of 10 begins 3 pixels below the baseline.
                    const float gy = baseline + static_cast<float>(glyph.bearingY - glyph.height);
                    TextQuad quad;
                    quad.rect = Rect(gx / scale, gy / scale, static_cast<float>(glyph.width) / scale,
                                     static_cast<float>(glyph.height) / scale);
                    quad.page = glyph.region.page;
                    quad.color = item.color;
                    quad.character = item.character;
                    ch.quad = static_cast<int>(layout.quads.size());
                    layout.quads.push_back(quad);
                    regions.push_back(glyph.region);
                }
            }
            pen += item.advance;
        }
    }
    // UVs last: rasterising a later glyph may have grown the atlas page.
    for (size_t q = 0; q < layout.quads.size(); ++q) {
        if (regions[q].Valid()) layout.quads[q].uv = font.Atlas().UV(regions[q]);
    }
    // Read after the last GetGlyph; an earlier value could make the layout stale as soon as it is
    // returned if a glyph grew the page.
    layout.atlasGeneration = font.Atlas().Generation();
    layout.size = Vector2(widest / scale, blockH / scale);
    return layout;
}

}  // namespace kubrin
