/*
 * Turns a string and its settings into textured quads, with a cached layout in between. Settings
 * gathers the fields, the font, the canvas scale and the rectangle into one value; Layout compares
 * it with the value used last time and generates again only on a difference. PopulateMesh draws
 * from that cache, while the preferred sizes are computed from fresh settings on each call.
 */
#include "engine/ui/Text.h"

#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"

namespace kubrin {

namespace {

// Decides whether the cached layout may be reused. A new TextSettings member that affects layout
// must be compared here too, or changing it would leave the old layout on screen.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.color == b.color && a.alignment == b.alignment &&
           a.horizontalOverflow == b.horizontalOverflow && a.verticalOverflow == b.verticalOverflow &&
           a.lineSpacing == b.lineSpacing && a.richText == b.richText &&
           a.resizeTextForBestFit == b.resizeTextForBestFit && a.resizeTextMinSize == b.resizeTextMinSize &&
           a.resizeTextMaxSize == b.resizeTextMaxSize && a.scaleFactor == b.scaleFactor &&
           a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.pivot.x == b.pivot.x &&
           a.pivot.y == b.pivot.y;
}

}  // namespace

void Text::SetText(std::string text) {
    if (text == mText) return;
    mText = std::move(text);
    SetLayoutDirty();
}

const std::shared_ptr<Font>& Text::GetFont() const {
    if (!mFont) {
        static bool warned = false;
        // A failed load is tried again on the next call, but the warning is logged once for all
        // texts. The result may still be null.
        mFont = Font::TryLoad("Font/Default");
        if (!mFont && !warned) {
            warned = true;
            Log::Warning("Text", "no font set and \"Font/Default\" could not be loaded; texts stay empty");
        }
    }
    return mFont;
}

void Text::SetFont(std::shared_ptr<Font> font) {
    // Null is allowed: the next GetFont then loads the default.
    mFont = std::move(font);
    SetLayoutDirty();
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.font = GetFont();
    s.fontSize = fontSize;
    s.color = mColor;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    s.resizeTextForBestFit = resizeTextForBestFit;
    s.resizeTextMinSize = resizeTextMinSize;
    s.resizeTextMaxSize = resizeTextMaxSize;
    const Canvas* canvas = GetCanvas();
    s.scaleFactor = canvas ? canvas->ScaleFactor() : 1.0f;
    if (const RectTransform* rt = GetRectTransformIfAny()) {
        s.extents = rt->GetRect().Size();
        s.pivot = rt->Pivot();
    }
    return s;
}

const TextLayout& Text::Layout() {
    const TextSettings s = Settings();
    // Public fields such as fontSize can be written without a setter, so comparing settings is
    // what catches those changes.
    if (!mLayoutValid || mLayout.IsStale() || mLayoutText != mText || !SameSettings(s, mLayoutSettings)) {
        mLayout = s.font ? TextGenerator::Generate(mText, s) : TextLayout{};
        mLayoutText = mText;
        mLayoutSettings = s;
        mLayoutValid = true;
    }
    return mLayout;
}

void Text::PopulateMesh(UiMeshBuilder& mesh) {
    const TextLayout& layout = Layout();
    // An empty layout has no font and therefore no atlas to read.
    if (!layout.font) return;
    GlyphAtlas& atlas = layout.font->Atlas();
    for (const TextQuad& q : layout.quads) {
        // Quads without an atlas page have no texture to draw from.
        if (q.page < 0) continue;
        mesh.SetTexture(atlas.PageTexture(q.page));
        mesh.AddQuad(q.rect, Rect::MinMaxRect(q.uv.u0, q.uv.v0, q.uv.u1, q.uv.v1), q.color);
    }
}

float Text::PreferredWidth() const {
    const TextSettings s = Settings();
    return s.font ? TextGenerator::PreferredWidth(mText, s) : 0.0f;
}

float Text::PreferredHeight() const {
    const TextSettings s = Settings();
    return s.font ? TextGenerator::PreferredHeight(mText, s) : 0.0f;
}

}  // namespace kubrin
