#pragma once
// PaletteItem: one swatch of the palette strip. It shows a palette colour
// with its number, joins the strip's toggle group, and shows a tick once the
// palette is finished.
//
//   item->id = p;  item->SetText(p);  item->SetColor(colour);
//   item->SetToggleGroup(group, p == 1, onClick);   raises onClick(id, on) on later changes
//   item->SetDone();                                the tick (or "√") instead of the number
//
// The number and tick are drawn in m_LightColor on dark swatches (grey level
// below 0.33) and in m_DarkColor on light ones.
#include <cstdint>
#include <functional>

#include "engine/math/Color.h"
#include "engine/runtime/Multicast.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

template <class T>
class ComponentType;
class Image;
class Text;
class Toggle;
class ToggleGroup;

// A swatch's toggle changed: `id` is its palette index, `value` its new state.
using OnPalettesViewItemClick = std::function<void(int32_t id, bool value)>;

class PaletteItem : public Script {
public:
    static constexpr float DarkGreyLevel = 0.33f;   // below: light text

    // [SECTION] Scene values
    Color m_LightColor = Color::White();             // text on dark swatches
    Color m_DarkColor{0.2f, 0.2f, 0.24f, 1.0f};      // text on light swatches
    Ref<Text> m_Text;          // the palette number
    Ref<Image> m_Image;        // the swatch, tinted with the palette colour
    Ref<Toggle> m_Toggle;      // selection
    Ref<Image> m_Finished;     // optional tick shown when the palette is finished
    int32_t id = 0;            // the palette index

    // 0.299 r + 0.587 g + 0.114 b, as the text colour is chosen by.
    static float GreyLevel(const Color& colour) { return 0.299f * colour.r + 0.587f * colour.g + 0.114f * colour.b; }

    void SetColor(const Color& colour);
    const Color& GetColor() const { return mColor; }
    void SetText(int32_t palette);
    void SetToggleGroup(ToggleGroup* group, bool isOn, OnPalettesViewItemClick onClick);
    void SetDone();
    bool IsDone() const { return mDone; }

    static void Describe(ComponentType<PaletteItem>& type);

protected:
    void OnDestroy() override;

private:
    Color mColor = Color::White();
    bool mDone = false;
    ListenerId mToggleListener;
};

}  // namespace kubrin
