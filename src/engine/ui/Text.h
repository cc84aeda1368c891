#pragma once
// Text: a UI graphic that draws text laid out by TextGenerator with glyphs
// from its font's atlas.
//
//   text->SetText("Coins: <color=#FFD700FF>1500</color>");
//   text->SetFont(Font::Load("Font/Default"));    // default: "Font/Default"
//   text->fontSize = 48; text->alignment = TextAnchor::MiddleCenter;
//   text->PreferredWidth() / PreferredHeight()    for layouts and fitters
//
// The layout is made again only when the text, a setting, the rectangle or
// the canvas scale changes, or when the font's atlas was rearranged.
#include <memory>
#include <string>

#include "engine/text/TextGenerator.h"
#include "engine/ui/Graphic.h"

namespace kubrin {

class Font;

class Text : public Graphic {
public:
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    const std::string& GetText() const { return mText; }
    void SetText(std::string text);
    const std::shared_ptr<Font>& GetFont() const;   // loads "Font/Default" when none is set
    void SetFont(std::shared_ptr<Font> font);
    void SetFontSize(int size) { fontSize = size; SetLayoutDirty(); }

    // The settings the layout is made with (this rectangle, this canvas).
    TextSettings Settings() const;
    // The current layout (made on demand).
    const TextLayout& Layout();

    void PopulateMesh(UiMeshBuilder& mesh) override;
    float PreferredWidth() const override;
    float PreferredHeight() const override;

    static void Describe(ComponentType<Text>& type);

private:
    std::string mText;
    mutable std::shared_ptr<Font> mFont;
    // Layout cache
    TextLayout mLayout;
    std::string mLayoutText;
    TextSettings mLayoutSettings;
    bool mLayoutValid = false;
};

}  // namespace kubrin
