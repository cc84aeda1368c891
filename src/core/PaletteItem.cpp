/*
 * Paints one swatch and keeps its number, outline and tick in step. Colour, text and done state
 * are pushed straight to the scene objects, and missing ones are skipped. A toggle change travels
 * through a listener to the caller's callback with the swatch's id. The shake runs on a timer that
 * Shake starts, Update advances and a negative value marks as idle.
 */
#include "core/PaletteItem.h"

#include <cmath>
#include <string>

#include "engine/math/Mathf.h"
#include "engine/runtime/Clock.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace kubrin {

namespace {
template <class F>
void EachOutline(const Ref<Node>& outline, F&& f) {
    if (const Node* node = outline.Get())
        for (Text* text : node->GetComponentsInChildren<Text>(true)) f(*text);
}
}  // namespace

// Plain red has grey level 0.299, below 0.33, so it gets the light ink; plain green, at 0.587,
// gets the dark one.
const Color& PaletteItem::InkFor(const Color& colour) const {
    return GreyLevel(colour) < DarkGreyLevel ? m_LightColor : m_DarkColor;
}

const Color& PaletteItem::OutlineFor(const Color& colour) const {
    return GreyLevel(colour) < DarkGreyLevel ? m_DarkColor : m_LightColor;
}

void PaletteItem::SetColor(const Color& colour) {
    mColor = colour;
    if (Image* image = m_Image.Get()) image->SetColor(colour);
    const Color& ink = InkFor(colour);
    if (Text* text = m_Text.Get()) text->SetColor(ink);
    if (Image* tick = m_Finished.Get()) tick->SetColor(ink);
    const Color& outline = OutlineFor(colour);
    EachOutline(m_Outline, [&](Text& text) { text.SetColor(outline); });
}

void PaletteItem::SetText(int32_t palette) {
    const std::string number = std::to_string(palette);
    if (Text* text = m_Text.Get()) text->SetText(number);
    EachOutline(m_Outline, [&](Text& text) { text.SetText(number); });
}

void PaletteItem::SetToggleGroup(ToggleGroup* group, bool isOn, OnPalettesViewItemClick onClick) {
    Toggle* toggle = m_Toggle.Get();
    if (!toggle) return;
    // Dropping the earlier listener first keeps a repeated call from raising two callbacks per
    // change.
    if (mToggleListener) toggle->onValueChanged.Remove(mToggleListener);
    mToggleListener = {};
    // The state is set before joining, so joining switches the others off only
    // for the swatch that starts on, and before subscribing, so it raises nothing.
    toggle->SetIsOnWithoutNotify(isOn);
    toggle->SetGroup(group);
    if (!onClick) return;
    // The listener holds a Ref and checks it on each call, so a destroyed swatch raises nothing.
    Ref<PaletteItem> self(this);
    mToggleListener = toggle->onValueChanged.Add([self, onClick = std::move(onClick)](bool value) {
        if (PaletteItem* item = self.Get()) onClick(item->id, value);
    });
}

void PaletteItem::SetDone() {
    mDone = true;
    if (Image* tick = m_Finished.Get()) {
        if (Text* text = m_Text.Get()) text->GetNode().SetActive(false);
        if (Node* outline = m_Outline.Get()) outline->SetActive(false);
        tick->GetNode().SetActive(true);
    } else {
        // Without a tick image the number's own text turns into the mark, so a later SetText would
        // overwrite it.
        if (Text* text = m_Text.Get()) text->SetText("\u221A");
        EachOutline(m_Outline, [](Text& text) { text.SetText("\u221A"); });
    }
}

float PaletteItem::ShakeOffset(float t) {
    if (!(t > 0.0f) || t >= ShakeSeconds) return 0.0f;
    // A few quick swings that die away, so it reads as "no" rather than a wobble.
    const float rest = 1.0f - t / ShakeSeconds;
    // At t = 0.1, rest is 0.75 and the sine is -1, giving 14 * 0.5625 * -1 = -7.875.
    return ShakeAmplitude * rest * rest * std::sin(2.0f * Mathf::PI * ShakeWaves * t / ShakeSeconds);
}

void PaletteItem::Shake() {
    // With no body the timer never starts, so IsShaking stays false.
    if (!m_Body.Get()) return;
    mShakeTime = 0.0f;
    SetBodyOffset(0.0f);
}

void PaletteItem::SetBodyOffset(float x) {
    if (RectTransform* body = RectTransform::Of(m_Body.Get())) body->SetAnchoredPosition({x, body->AnchoredPosition().y});
}

void PaletteItem::Update() {
    if (mShakeTime < 0.0f) return;
    mShakeTime += Time().DeltaTime();
    if (mShakeTime >= ShakeSeconds) {
        mShakeTime = -1.0f;
        // The body rests at x = 0, so the last step puts it back exactly there.
        SetBodyOffset(0.0f);
        return;
    }
    SetBodyOffset(ShakeOffset(mShakeTime));
}

void PaletteItem::OnDestroy() {
    if (Toggle* toggle = m_Toggle.Get(); toggle && mToggleListener) toggle->onValueChanged.Remove(mToggleListener);
}

}  // namespace kubrin
