/*
 * Turns a resource path into a chain of opened font faces and, on request, turns codepoints into
 * measured or rasterised glyphs. Loading runs from descriptor text through face lookup to opening,
 * and each stage reports trouble as a FontError that carries the font's name by the time it leaves
 * FromFaces. A glyph request first resolves the codepoint to a face and glyph index, then finds or
 * completes a cache entry, whose bitmap goes into the atlas. Open faces are shared between fonts
 * and hold a single current pixel size, so the size is set again before glyphs are loaded or line
 * metrics are read.
 */
#include "engine/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"

namespace fs = std::filesystem;

namespace kubrin {

// [SECTION] FreeType and fontconfig handles

namespace {

// One library for the process. It is never released: faces may be held by
// statics that outlive any holder we could give the library.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw FontError("FreeType could not be initialised");
        return lib;
    }();
    return library;
}

// The outcome of the first attempt is kept for the whole process, so a failed initialisation is
// not retried.
bool FontconfigReady() {
    static const bool ready = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit([] { FcFini(); });   // lets leak checkers see a clean exit
        return true;
    }();
    return ready;
}

// A family entry has no file until it is located, so the family is preferred for messages. Family
// Noto Sans with style Bold reads "Noto Sans" (Bold); a file entry shows its path.
std::string FaceLabel(const FontFace& face) {
    if (!face.family.empty()) {
        return "\"" + face.family + "\"" + (face.style.empty() ? "" : " (" + face.style + ")");
    }
    return face.file.string();
}

std::string InstallHint(const FontFace& face) {
    if (face.package.empty()) return "";
    return "; install the Debian package " + face.package + " (./kubrin setup installs it)";
}

}  // namespace

// Owns the native handles of one opened face. Fonts hold it through shared_ptr, so the handles
// live until the last font using the face is gone.
struct Font::FaceData {
    FT_Face face = nullptr;
    fs::path file;
    int index = 0;
    std::string name;
    int currentSize = 0;
    hb_font_t* shaper = nullptr;   // HarfBuzz view of the same face, for kerning
    bool kerning = false;          // GPOS positioning or a kern table

    // Either handle can still be null when OpenFace throws halfway. The shaper keeps its own
    // reference to the FreeType face, so FT_Done_Face only gives up the one taken by FT_New_Face.
    ~FaceData() {
        if (shaper != nullptr) hb_font_destroy(shaper);
        if (face != nullptr) FT_Done_Face(face);
    }
    // The size belongs to the shared FreeType face, so another font may have changed it since the
    // last call. Callers clamp to at least 1, so the initial 0 makes the first call take effect.
    // The width argument 0 means "same as the height".
    void SetSize(int pixelSize) {
        if (pixelSize != currentSize) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
            currentSize = pixelSize;
        }
    }
};

namespace {

// Faces are shared by every Font that names the same file and index, so the
// large CJK collections are opened once.
std::shared_ptr<Font::FaceData> OpenFace(const fs::path& file, int index) {
    // Weak pointers let a face close once no font uses it. An expired entry stays in the map and
    // is overwritten when the same file and index are opened again.
    static std::map<std::pair<std::string, int>, std::weak_ptr<Font::FaceData>> open;
    const auto key = std::make_pair(file.string(), index);
    if (auto it = open.find(key); it != open.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    auto data = std::make_shared<Font::FaceData>();
    if (FT_New_Face(Library(), file.c_str(), index, &data->face) != 0) {
        data->face = nullptr;
        throw FontError("cannot open font file " + file.string() + " (face " + std::to_string(index) + ")");
    }
    // Resolve hands raw codepoints to FT_Get_Char_Index, which searches the selected map, so a
    // face without a Unicode map cannot serve the chain.
    if (FT_Select_Charmap(data->face, FT_ENCODING_UNICODE) != 0) {
        throw FontError("font file " + file.string() + " has no Unicode character map");
    }
    // The HarfBuzz font takes its own reference to this face object, so the local one is dropped
    // below, after the positioning query has used it.
    hb_face_t* hbFace = hb_ft_face_create_referenced(data->face);
    data->shaper = hb_font_create(hbFace);
    data->kerning = hb_ot_layout_has_positioning(hbFace) || FT_HAS_KERNING(data->face);
    hb_face_destroy(hbFace);
    data->file = file;
    data->index = index;
    data->name = std::string(data->face->family_name ? data->face->family_name : "?") + " " +
                 (data->face->style_name ? data->face->style_name : "");
    // Registered only after every step has succeeded, so a face that failed to open is never
    // handed out from the map.
    open[key] = data;
    return data;
}

// Absent keys take the defaults given here. A key of the wrong type makes value() throw a JSON
// exception, which FromDescriptor turns into a FontError.
FontFace ParseFace(const nlohmann::json& j) {
    if (!j.is_object()) throw FontError("a face entry must be an object");
    FontFace face;
    face.family = j.value("family", std::string());
    face.style = j.value("style", std::string());
    face.file = j.value("file", std::string());
    face.index = j.value("index", 0);
    face.package = j.value("package", std::string());
    if (face.family.empty() && face.file.empty()) throw FontError("a face entry needs \"family\" or \"file\"");
    return face;
}

}  // namespace

// [SECTION] Loading

FontFace Font::LocateFace(const FontFace& face) {
    // A file takes priority over a family: the entry comes back unchanged, with its own index, and
    // fontconfig is not consulted.
    if (!face.file.empty()) return face;
    if (!FontconfigReady()) throw FontError("fontconfig could not be initialised");

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.family.c_str()));
    if (!face.style.empty()) {
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(face.style.c_str()));
    }
    // Limits the listing to the two properties read below; no others would be filled in on the
    // returned patterns.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    // FcFontList matches the family exactly (not the nearest face, as
    // FcFontMatch would); several hits are sorted so the pick is stable.
    std::vector<std::pair<std::string, int>> hits;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            // The string belongs to the font set, so it is copied into hits before the set is
            // destroyed. A pattern without a file is skipped, and one without an index counts as
            // face 0.
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            hits.emplace_back(reinterpret_cast<const char*>(file), index);
        }
        FcFontSetDestroy(set);
    }
    if (hits.empty()) {
        throw FontError("font face " + FaceLabel(face) + " is not installed" + InstallHint(face));
    }
    // Orders by path, then index: of (/b/X.ttf, 0), (/a/X.ttc, 2) and (/a/X.ttc, 0), the last is
    // chosen.
    std::sort(hits.begin(), hits.end());
    FontFace located = face;
    located.file = hits.front().first;
    located.index = hits.front().second;
    return located;
}

// Opens the faces in order, which is also their search order. A skipped fallback leaves no gap: if
// the second of three faces is missing, the third becomes face 1, so face numbers need not match
// descriptor positions.
std::shared_ptr<Font> Font::FromFaces(std::string name, const std::vector<FontFace>& faces) {
    if (faces.empty()) throw FontError(name + ": a font needs at least one face");
    std::vector<std::shared_ptr<FaceData>> opened;
    for (size_t i = 0; i < faces.size(); ++i) {
        try {
            const FontFace located = LocateFace(faces[i]);
            opened.push_back(OpenFace(located.file, located.index));
        } catch (const FontError& e) {
            // Without the main face nothing renders properly; a missing fallback
            // only costs its scripts, so the font still loads.
            if (i == 0) throw FontError(name + ": " + e.what());
            // Keyed by the full message, font name included, so loading the same font repeatedly
            // warns once per process.
            static std::map<std::string, bool> warned;
            std::string message = name + ": fallback " + e.what();
            if (!warned[message]) {
                warned[message] = true;
                Log::Warning("Font", message);
            }
        }
    }
    // The constructor is private, which rules out make_shared here.
    return std::shared_ptr<Font>(new Font(std::move(name), std::move(opened)));
}

// JSON exceptions and entry errors alike become FontError, so callers have one type to catch.
// FromFaces is called outside the try block, so a face that is not installed is not reported as a
// bad descriptor.
std::shared_ptr<Font> Font::FromDescriptor(std::string name, std::string_view json, const fs::path& baseDir) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw FontError(name + ": bad font descriptor: " + e.what());
    }
    // The order of the tests matters: "faces" is indexed only once the document is known to be an
    // object that contains it.
    if (!doc.is_object() || !doc.contains("faces") || !doc["faces"].is_array() || doc["faces"].empty()) {
        throw FontError(name + ": bad font descriptor: expected {\"faces\": [ ... ]} with at least one face");
    }
    std::vector<FontFace> faces;
    try {
        for (const auto& entry : doc["faces"]) {
            FontFace face = ParseFace(entry);
            // The test works on whole path components: "sub/../a.ttf" is refused while "a..b.ttf"
            // passes. Absolute paths need their own test because joining one to baseDir would
            // discard baseDir.
            if (!face.file.empty()) {
                // Shipped faces live beside their descriptor; nothing outside it.
                if (face.file.is_absolute() ||
                    std::any_of(face.file.begin(), face.file.end(), [](const fs::path& p) { return p == ".."; })) {
                    throw FontError("face file must be a plain path inside the font folder: " + face.file.string());
                }
                face.file = baseDir / face.file;
            }
            faces.push_back(std::move(face));
        }
    } catch (const nlohmann::json::exception& e) {
        throw FontError(name + ": bad font descriptor: " + e.what());
    } catch (const FontError& e) {
        throw FontError(name + ": bad font descriptor: " + e.what());
    }
    return FromFaces(std::move(name), faces);
}

std::shared_ptr<Font> Font::Load(std::string_view resourcePath) {
    const fs::path relative(resourcePath);
    if (resourcePath.empty() || relative.is_absolute() ||
        std::any_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; })) {
        throw FontError("font not found: \"" + std::string(resourcePath) + "\" is not a resource path");
    }
    fs::path file = Paths::ResourcePath() / relative;
    // Appends to the name instead of replacing an extension, so "Font/A.b" becomes
    // "Font/A.b.json".
    file += ".json";

    // The same resource gives the same font (and atlas) while it is in use.
    static std::map<std::string, std::weak_ptr<Font>> loaded;
    // Normalising lets "Font/./Default" and "Font/Default" share one font, whose name is the
    // spelling that loaded it first.
    const std::string key = file.lexically_normal().string();
    if (auto it = loaded.find(key); it != loaded.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FontError("font not found: " + std::string(resourcePath) + " (no file " + file.string() + ")");
    std::stringstream text;
    text << in.rdbuf();
    auto font = FromDescriptor(std::string(resourcePath), text.str(), file.parent_path());
    // Stored only after success, so a failed load is tried afresh on the next call.
    loaded[key] = font;
    return font;
}

// Only FontError becomes a null result; other exceptions, such as running out of memory, still
// reach the caller.
std::shared_ptr<Font> Font::TryLoad(std::string_view resourcePath) {
    try {
        return Load(resourcePath);
    } catch (const FontError& e) {
        Log::Warning("Font", e.what());
        return nullptr;
    }
}

Font::Font(std::string name, std::vector<std::shared_ptr<FaceData>> faces)
    : mName(std::move(name)), mFaces(std::move(faces)) {}

Font::~Font() = default;

// [SECTION] Faces

int Font::FaceCount() const { return static_cast<int>(mFaces.size()); }

std::string Font::FaceName(int face) const {
    if (face < 0 || face >= FaceCount()) return {};
    return mFaces[static_cast<size_t>(face)]->name;
}

const fs::path& Font::FaceFile(int face) const {
    // Gives an out-of-range index something permanent to refer to, since the method returns a
    // reference.
    static const fs::path none;
    if (face < 0 || face >= FaceCount()) return none;
    return mFaces[static_cast<size_t>(face)]->file;
}

// [SECTION] Characters and glyphs

Font::CharEntry Font::Resolve(char32_t codepoint) const {
    // Misses are cached too, with face -1, so an unsupported codepoint searches the chain only
    // once. The answer depends on neither size nor atlas, which is why ClearGlyphs leaves this
    // cache alone.
    if (auto it = mChars.find(codepoint); it != mChars.end()) return it->second;
    CharEntry entry{-1, 0};
    for (size_t i = 0; i < mFaces.size(); ++i) {
        // Index 0 means the character map lacks the codepoint, so the search moves on to the next
        // face.
        const FT_UInt index = FT_Get_Char_Index(mFaces[i]->face, static_cast<FT_ULong>(codepoint));
        if (index != 0) {
            entry = {static_cast<int>(i), index};
            break;
        }
    }
    mChars.emplace(codepoint, entry);
    return entry;
}

bool Font::HasCharacter(char32_t codepoint) const { return Resolve(codepoint).face >= 0; }

int Font::FaceFor(char32_t codepoint) const { return Resolve(codepoint).face; }

// Fills an entry in up to two stages: measuring stores the advance, and a later call with render
// set loads the glyph again and adds the bitmap to the same entry. References stay valid as the
// map grows, until ClearGlyphs.
Font::GlyphEntry& Font::Lookup(char32_t codepoint, int pixelSize, bool render) {
    // The size has 24 bits in the key below and FreeType stores it in 16, so it is bounded before
    // either uses it.
    pixelSize = std::clamp(pixelSize, 1, 0xFFFF);
    const CharEntry entry = Resolve(codepoint);
    const bool real = entry.face >= 0;
    // Unsupported codepoints all map to glyph 0 of the main face and so share one entry per size.
    // Resolve never pairs index 0 with a real face, so that entry cannot clash with a supported
    // character.
    const int face = real ? entry.face : 0;
    const uint32_t glyphIndex = real ? entry.glyphIndex : 0;

    // Face in the top 8 bits, size in the next 24, glyph in the low 32: face 1, size 32, glyph 5
    // gives 0x0100002000000005.
    const uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(pixelSize) << 32) | glyphIndex;
    auto [it, inserted] = mGlyphs.try_emplace(key);
    GlyphEntry& slotEntry = it->second;
    // An existing entry is enough if it was rendered or if only metrics are wanted; a measured
    // entry falls through when its bitmap is now needed.
    if (!inserted && (slotEntry.rendered || !render)) return slotEntry;

    Glyph& glyph = slotEntry.glyph;
    glyph.face = face;
    glyph.glyphIndex = glyphIndex;
    glyph.real = real;
    FaceData& data = *mFaces[static_cast<size_t>(face)];
    data.SetSize(pixelSize);
    // Light hinting snaps outlines vertically only, which keeps UI text crisp
    // without distorting the shapes.
    if (FT_Load_Glyph(data.face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) {
        slotEntry.rendered = render;   // nothing to draw; do not try again
        return slotEntry;
    }
    FT_GlyphSlot slot = data.face->glyph;
    // The unhinted advance keeps spacing even; pens are snapped per glyph.
    glyph.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    if (!render) return slotEntry;

    // Set before rasterising, so a glyph that fails to render keeps its advance, has no bitmap and
    // is not attempted again.
    slotEntry.rendered = true;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return slotEntry;
    glyph.bearingX = slot->bitmap_left;
    glyph.bearingY = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A positive pitch means the top row comes first, the order Write expects, and gray means one
    // byte per pixel. Blanks such as space keep their default region.
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch > 0) {
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        // A bitmap too large for a page gets an invalid region, which Write ignores.
        glyph.region = mAtlas.Allocate(glyph.width, glyph.height);
        mAtlas.Write(glyph.region, bitmap.buffer, bitmap.pitch);
    }
    return slotEntry;
}

const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) { return Lookup(codepoint, pixelSize, true).glyph; }

const Glyph& Font::GetGlyphMetrics(char32_t codepoint, int pixelSize) {
    return Lookup(codepoint, pixelSize, false).glyph;
}

LineMetrics Font::GetLineMetrics(int pixelSize) const {
    pixelSize = std::clamp(pixelSize, 1, 0xFFFF);
    LineMetrics m;
    if (mFaces.empty()) return m;
    FaceData& data = *mFaces.front();
    data.SetSize(pixelSize);
    const FT_Face face = data.face;
    // FreeType rounds the ready-made metrics of scalable faces to whole pixels, so they are
    // derived from font units instead. The products are in 1/64 pixel: 2189 becomes about 34.2.
    // Fixed-size faces have no such scale and use the stored values.
    if (FT_IS_SCALABLE(face)) {
        const FT_Fixed scale = face->size->metrics.y_scale;
        m.ascender = static_cast<float>(FT_MulFix(face->ascender, scale)) / 64.0f;
        m.descender = static_cast<float>(FT_MulFix(face->descender, scale)) / 64.0f;
        m.lineHeight = static_cast<float>(FT_MulFix(face->height, scale)) / 64.0f;
    } else {
        m.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        m.descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
        m.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    }
    // Keeps lines from overlapping when the face declares a small height: ascender 34 and
    // descender -9 need 43, even if the height says 40.
    m.lineHeight = std::max(m.lineHeight, m.ascender - m.descender);
    return m;
}

bool Font::HasKerning(int face) const {
    return face >= 0 && face < FaceCount() && mFaces[static_cast<size_t>(face)]->kerning;
}

void Font::GetKerning(int face, std::u32string_view run, int pixelSize, std::vector<float>& out) const {
    // Done before any early return, so the caller gets one zero per character whenever kerning
    // cannot be applied.
    out.assign(run.size(), 0.0f);
    if (run.size() < 2 || !HasKerning(face)) return;
    hb_font_t* font = mFaces[static_cast<size_t>(face)]->shaper;
    const int scale = std::clamp(pixelSize, 1, 0xFFFF) * 64;   // positions in 1/64 pixel
    // The shaper is shared by every font using this face and keeps its last scale, so it is set on
    // each call. At 32 pixels the scale is 2048.
    hb_font_set_scale(font, scale, scale);

    static hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(run.data()), static_cast<int>(run.size()), 0,
                        static_cast<int>(run.size()));
    hb_buffer_guess_segment_properties(buffer);
    // Kerning only: ligatures and contextual forms would break the one glyph
    // per character that the layout (and its character quads) relies on.
    static const hb_feature_t features[] = {
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('d', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    // Features not listed keep their defaults, kerning among them. Some defaults can still compose
    // or reorder characters, hence the checks on count and cluster below.
    hb_shape(font, buffer, features, sizeof(features) / sizeof(features[0]));
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    if (count != run.size()) return;
    for (unsigned int i = 0; i < count; ++i) {
        // A cluster is the index of the source character, so one-to-one output in order reads 0,
        // 1, 2; a right-to-left run reads 2, 1, 0 and stops here.
        if (infos[i].cluster != i) return;   // reordered or merged: leave it unkerned
    }
    for (unsigned int i = 1; i < count; ++i) {
        // The kerning is what shaping added to the left glyph's normal advance. With a nominal
        // 1280 and a shaped 1216, the difference of -64 moves the right glyph 1 pixel closer.
        const hb_position_t nominal = hb_font_get_glyph_h_advance(font, infos[i - 1].codepoint);
        out[i] = static_cast<float>(positions[i - 1].x_advance - nominal) / 64.0f;
    }
}

// [SECTION] Atlas

void Font::ClearGlyphs() {
    // Cached glyphs hold atlas regions, so both are emptied together; otherwise old entries would
    // point at pages that are gone. Glyph references obtained earlier end here.
    mGlyphs.clear();
    mAtlas.Clear();
}

}  // namespace kubrin
