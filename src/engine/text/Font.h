#pragma once
// Fonts: a named chain of faces (main face first, then fallbacks) with one
// glyph atlas, rasterised by FreeType on demand.
//
//   auto font = Font::Load("Font/Default");          // data/Font/Default.json; throws FontError
//   auto maybe = Font::TryLoad("Font/Korean");        // nullptr (and a warning) instead of throwing
//   font->HasCharacter(U'設')                          // a real glyph somewhere in the chain?
//   const Glyph& g = font->GetGlyph(U'A', 32);        // rasterised into font->Atlas() once
//   font->GetGlyphMetrics(U'A', 32).advance          // measuring only, nothing rasterised
//   font->GetLineMetrics(32)                          // ascender, descender, line height (pixels)
//   font->GetKerning(face, U"AVATAR", 32, kern)     // kern[i]: pixels between run[i-1] and run[i]
//
// Descriptor (data/Font/<name>.json):
//   { "faces": [ { "family": "Noto Sans", "style": "Regular", "package": "fonts-noto-core" },
//                { "file": "MyFace.ttf", "index": 0 } ] }
// A face names either a fontconfig family (plus optional style) or a file next to
// the descriptor. "package" is the Debian package that ships it, named in the
// error when it is missing. A codepoint the main face lacks comes from the
// first fallback that has it. A missing main face fails the load; a missing
// fallback is a warning (its scripts then show the missing-glyph box).
//
// Shipped: Font/Default (Noto Sans + Noto Sans CJK JP: English, Portuguese,
// Japanese, Hangul), Font/Korean (Noto Sans + Noto Sans CJK KR: Korean forms
// of Hanja), Font/Japanese (the faces of Default, named for the Japanese
// texts, so that they keep Japanese forms after a Korean text), and their Bold
// twins. The faces come from Debian's fonts-noto-core
// and fonts-noto-cjk through fontconfig; the CJK collections (about 20 MB each)
// are not copied into data/.
//
// Everything here runs on the main thread. FreeType, HarfBuzz (kerning) and
// fontconfig stay inside Font.cpp.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/GlyphAtlas.h"

namespace kubrin {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a face comes from.
struct FontFace {
    std::string family;    // fontconfig family name ("Noto Sans CJK JP")
    std::string style;     // fontconfig style ("Regular", "Bold"); empty = any
    std::filesystem::path file;   // or a file (relative paths resolve next to the descriptor)
    int index = 0;         // face index inside a collection file (.ttc), with `file`
    std::string package;   // Debian package that ships the face, for the error text
};

// Vertical metrics of the main face at one pixel size, in pixels, y up.
struct LineMetrics {
    float ascender = 0;    // baseline to the top of the tallest glyphs (> 0)
    float descender = 0;   // baseline to the bottom of descenders (< 0)
    float lineHeight = 0;  // baseline-to-baseline distance (ascender - descender + line gap)
};

// One rasterised glyph at one pixel size. Distances are pixels, y up, from the
// pen position on the baseline.
struct Glyph {
    int face = 0;              // index in the font's face chain
    uint32_t glyphIndex = 0;   // glyph id inside that face (0 = the missing-glyph box)
    bool real = false;         // false: no face of the chain has the codepoint
    float advance = 0;         // pen advance after this glyph
    int bearingX = 0;          // pen to the bitmap's left edge
    int bearingY = 0;          // baseline to the bitmap's top edge
    int width = 0;             // bitmap size (0 x 0 for blanks such as space)
    int height = 0;
    AtlasRegion region;        // where the bitmap sits in Atlas(); page -1 for blanks
};

class Font {
public:
    // [SECTION] Loading
    // Resource path "Font/<name>" -> <resource dir>/Font/<name>.json. The same path
    // gives the same Font while anyone holds it (its atlas is shared).
    static std::shared_ptr<Font> Load(std::string_view resourcePath);
    static std::shared_ptr<Font> TryLoad(std::string_view resourcePath);   // nullptr + warning
    // From descriptor text; relative face files resolve against baseDir.
    static std::shared_ptr<Font> FromDescriptor(std::string name, std::string_view json,
                                                const std::filesystem::path& baseDir);
    // From faces directly (tools and tests).
    static std::shared_ptr<Font> FromFaces(std::string name, const std::vector<FontFace>& faces);
    // The file fontconfig gives for a family and style; throws FontError naming
    // `package` when no installed face has that family.
    static FontFace LocateFace(const FontFace& face);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // [SECTION] Faces
    const std::string& Name() const { return mName; }
    int FaceCount() const;
    std::string FaceName(int face) const;                    // "Noto Sans CJK JP Regular"
    const std::filesystem::path& FaceFile(int face) const;

    // [SECTION] Characters and glyphs
    bool HasCharacter(char32_t codepoint) const;             // a real glyph, not the box
    int FaceFor(char32_t codepoint) const;                   // first face that has it; -1 if none
    // The glyph for a codepoint at a pixel size, rasterised into Atlas() on first
    // use; the missing-glyph box of the main face when no face has it.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    // Advance only (bitmap fields may be empty): measuring never fills the atlas.
    const Glyph& GetGlyphMetrics(char32_t codepoint, int pixelSize);
    LineMetrics GetLineMetrics(int pixelSize) const;
    // Kerning inside a run of characters drawn from one face, as the face's
    // OpenType positioning (or its old kern table) gives it: out[i] is the pen
    // adjustment in pixels between run[i - 1] and run[i] (out[0] = 0). All zero
    // when the face has no kerning or the run does not map one glyph per character.
    void GetKerning(int face, std::u32string_view run, int pixelSize, std::vector<float>& out) const;
    bool HasKerning(int face) const;

    // [SECTION] Atlas
    GlyphAtlas& Atlas() { return mAtlas; }
    const GlyphAtlas& Atlas() const { return mAtlas; }
    // Drops every rasterised glyph (the atlas starts again; its generation changes).
    void ClearGlyphs();

    struct FaceData;   // defined in Font.cpp

private:
    Font(std::string name, std::vector<std::shared_ptr<FaceData>> faces);
    struct CharEntry { int face; uint32_t glyphIndex; };
    CharEntry Resolve(char32_t codepoint) const;
    struct GlyphEntry { Glyph glyph; bool rendered = false; };
    GlyphEntry& Lookup(char32_t codepoint, int pixelSize, bool render);

    std::string mName;
    std::vector<std::shared_ptr<FaceData>> mFaces;   // main face first
    GlyphAtlas mAtlas;
    mutable std::unordered_map<char32_t, CharEntry> mChars;   // codepoint -> face and glyph
    std::unordered_map<uint64_t, GlyphEntry> mGlyphs;             // (face, size, glyph) -> glyph
};

}  // namespace kubrin
