#pragma once
// PaletteItem: one swatch of the palette strip. It shows a palette colour
// with its number, joins the strip's toggle group, and shows a tick once the
// palette is finished.
//
//   item->id = p;  item->SetText(p);  item->SetColor(colour);
//   item->SetToggleGroup(group, p == 1, onClick);   raises onClick(id, on) on later changes
//   item->SetDone();                                the tick (or "√") instead of the number
//   item->Shake();                                  a short sideways shake (a tap on another colour)
//
// The number and tick are drawn in m_LightColor on dark swatches (grey level
// below 0.33) and in m_DarkColor on light ones. Mid-tone swatches (reds,
// browns, greens) leave either ink short of a readable contrast, so the
// digits carry an outline in the other of the two colours: the Text
// children of m_Outline, drawn behind the number, repeat it offset a little
// each way.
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
class Node;
class Text;
class Toggle;
class ToggleGroup;

// A swatch's toggle changed: `id` is its palette index, `value` its new state.
using OnPalettesViewItemClick = std::function<void(int32_t id, bool value)>;

class PaletteItem : public Script {
public:
    static constexpr float DarkGreyLevel = 0.33f;   // below: light text
    static constexpr float ShakeSeconds = 0.4f;
    static constexpr float ShakeAmplitude = 14.0f;  // canvas units
    static constexpr float ShakeWaves = 3.0f;        // full swings in ShakeSeconds

    // [SECTION] Scene values
    Color m_LightColor = Color::White();             // text on dark swatches
    Color m_DarkColor{0.2f, 0.2f, 0.24f, 1.0f};      // text on light swatches
    Ref<Text> m_Text;          // the palette number
    Ref<Image> m_Image;        // the swatch, tinted with the palette colour
    Ref<Toggle> m_Toggle;      // selection
    Ref<Image> m_Finished;     // optional tick shown when the palette is finished
    Ref<Node> m_Outline;       // optional: its Text children outline the number
    Ref<Node> m_Body;          // optional: the swatch's look, moved by Shake (not by the layout)
    int32_t id = 0;            // the palette index

    // 0.299 r + 0.587 g + 0.114 b, as the text colour is chosen by.
    static float GreyLevel(const Color& colour) { return 0.299f * colour.r + 0.587f * colour.g + 0.114f * colour.b; }

    void SetColor(const Color& colour);
    const Color& GetColor() const { return mColor; }
    void SetText(int32_t palette);
    void SetToggleGroup(ToggleGroup* group, bool isOn, OnPalettesViewItemClick onClick);
    void SetDone();
    bool IsDone() const { return mDone; }
    // The ink SetColor picks for colour, and the outline colour around it.
    const Color& InkFor(const Color& colour) const;
    const Color& OutlineFor(const Color& colour) const;

    void Shake();
    bool IsShaking() const { return mShakeTime >= 0.0f; }
    // The body's sideways offset t seconds into a shake (0 before and after).
    static float ShakeOffset(float t);

    static void Describe(ComponentType<PaletteItem>& type);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void SetBodyOffset(float x);

    Color mColor = Color::White();
    bool mDone = false;
    float mShakeTime = -1.0f;   // seconds into the running shake; -1 when still
    ListenerId mToggleListener;
};

}  // namespace kubrin
