/*
 * Drives the widgets of one swatch, each of which may be missing: colour, number, toggle and
 * finished mark. Toggle changes reach the caller through one listener, which is replaced on each
 * SetToggleGroup call and removed on destruction.
 */
#include "core/PaletteItem.h"

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace kubrin {

void PaletteItem::SetColor(const Color& colour) {
    mColor = colour;
    if (Image* image = m_Image.Get()) image->SetColor(colour);
    // Pure red has grey level 0.299 and gets the light ink; pure green, at 0.587, gets the dark
    // one.
    const Color& ink = GreyLevel(colour) < DarkGreyLevel ? m_LightColor : m_DarkColor;
    if (Text* text = m_Text.Get()) text->SetColor(ink);
    if (Image* tick = m_Finished.Get()) tick->SetColor(ink);
}

void PaletteItem::SetText(int32_t palette) {
    if (Text* text = m_Text.Get()) text->SetText(std::to_string(palette));
}

void PaletteItem::SetToggleGroup(ToggleGroup* group, bool isOn, OnPalettesViewItemClick onClick) {
    Toggle* toggle = m_Toggle.Get();
    if (!toggle) return;
    // Without this, a second call would leave the old listener in place and each change would be
    // reported twice.
    if (mToggleListener) toggle->onValueChanged.Remove(mToggleListener);
    mToggleListener = {};
    // The state is set before joining, so joining switches the others off only
    // for the swatch that starts on, and before subscribing, so it raises nothing.
    toggle->SetIsOnWithoutNotify(isOn);
    toggle->SetGroup(group);
    if (!onClick) return;
    // The listener holds a Ref rather than this, and checks it before reading id.
    Ref<PaletteItem> self(this);
    mToggleListener = toggle->onValueChanged.Add([self, onClick = std::move(onClick)](bool value) {
        if (PaletteItem* item = self.Get()) onClick(item->id, value);
    });
}

void PaletteItem::SetDone() {
    mDone = true;
    if (Image* tick = m_Finished.Get()) {
        if (Text* text = m_Text.Get()) text->GetNode().SetActive(false);
        tick->GetNode().SetActive(true);
    } else if (Text* text = m_Text.Get()) {
        text->SetText("\u221A");
    }
}

void PaletteItem::OnDestroy() {
    if (Toggle* toggle = m_Toggle.Get(); toggle && mToggleListener) toggle->onValueChanged.Remove(mToggleListener);
}

}  // namespace kubrin
