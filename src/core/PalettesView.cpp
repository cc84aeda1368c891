#include "core/PalettesView.h"

#include <algorithm>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "PalettesView";
}

// Created on demand, so Awake and Init can both ask for it and end up with the same group.
ToggleGroup* PalettesView::Group() {
    auto* group = GetComponent<ToggleGroup>();
    return group ? group : GetNode().AddComponent<ToggleGroup>();
}

int32_t PalettesView::ItemCount() const {
    const Node* container = m_Container.Get();
    return container ? container->ChildCount() : 0;
}

PaletteItem* PalettesView::GetItem(int32_t palette) const {
    const Node* container = m_Container.Get();
    // Palettes count from 1 and children from 0. Palette 0, the "no palette" entry, has no swatch
    // and yields null.
    if (!container || palette < 1 || palette > container->ChildCount()) return nullptr;
    return container->GetChild(palette - 1)->GetComponent<PaletteItem>();
}

void PalettesView::Init(const std::vector<Color>& palettes, OnPalettesViewItemClick onClick) {
    Node* container = m_Container.Get();
    if (!container) {
        Log::Warning(kLabel, "no container set; the strip stays empty");
        return;
    }
    for (int i = container->ChildCount() - 1; i >= 0; --i) DestroyImmediate(container->GetChild(i));

    ToggleGroup* group = Group();
    if (m_ItemTemplate) {
        for (size_t p = 1; p < palettes.size(); ++p) {
            Node* node = m_ItemTemplate->Instantiate(container);
            PaletteItem* item = node ? node->GetComponent<PaletteItem>() : nullptr;
            if (!item) {
                Log::Warning(kLabel, "swatch template " + m_ItemTemplate->Name() + " has no PaletteItem");
                if (node) DestroyImmediate(node);
                break;
            }
            const auto palette = static_cast<int32_t>(p);
            item->id = palette;
            item->SetText(palette);
            item->SetColor(palettes[p]);
            item->SetToggleGroup(group, palette == 1, onClick);
        }
    } else if (palettes.size() > 1) {
        Log::Warning(kLabel, "no swatch template set; the strip stays empty");
    }

    // Sizes after the layout has placed the new swatches.
    RectTransform& content = RectTransform::Add(*container);
    LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    mPaddingLeft = mPaddingRight = mSpacing = 0.0f;
    if (auto* layout = container->GetComponent<HorizontalLayoutGroup>()) {
        mPaddingLeft = layout->padding.left;
        mPaddingRight = layout->padding.right;
        mSpacing = layout->spacing;
    }
    mContentWidth = mPaddingLeft + mPaddingRight;
    mItemWidth = 0.0f;
    const int n = container->ChildCount();
    if (n > 0) {
        const RectTransform* first = RectTransform::Of(container->GetChild(0));
        mItemWidth = first ? first->Size().x : 0.0f;
        mContentWidth += mItemWidth * static_cast<float>(n) + mSpacing * static_cast<float>(n - 1);
    }

    MeasureViewport();
    ScrollRect* scroll = m_ScrollRect.Get();
    if (scroll) {
        scroll->StopMovement();
        scroll->SetHorizontalNormalizedPosition(0.0f);
    }
    mDampingX.Reset(0.0f, 0.0f, 0.0f);
    mAimPalette = 0;
}

void PalettesView::MeasureViewport() {
    ScrollRect* scroll = m_ScrollRect.Get();
    RectTransform* view = scroll ? RectTransform::Of(scroll->GetNode()) : nullptr;
    if (!view) {
        mViewportWidth = 0.0f;
        return;
    }
    // Measured again for every aim: a strip built before its canvas first met
    // the screen (the first model of a scene) does not have its real width yet.
    LayoutRebuilder::RebuildDirtyLayouts();
    mViewportWidth = view->Size().x;
}

void PalettesView::Aim(int32_t palette) {
    MeasureViewport();
    ScrollRect* scroll = m_ScrollRect.Get();
    const float current = scroll ? scroll->HorizontalNormalizedPosition() : 0.0f;
    mDampingX.Reset(current, 0.0f, ScrollTarget(palette));
    mAimPalette = palette;
    mAimWidth = mViewportWidth;
}

float PalettesView::ScrollTarget(int32_t palette) const {
    const float k = static_cast<float>(palette - 1);
    const float travel = mContentWidth - mViewportWidth;
    // Content no wider than the viewport cannot scroll: aim at the start
    // rather than dividing by zero (or by a negative width).
    if (!(travel > 0.0f)) return 0.0f;
    const float centre = mPaddingLeft + (k + 0.5f) * mItemWidth + static_cast<float>(palette - 2) * mSpacing;
    // The left edge that would centre the swatch, as a share of the scrollable distance: centre
    // 500, viewport 400 and travel 600 give (500 - 200) / 600 = 0.5. The clamp stops swatches near
    // either end from asking for a position beyond it.
    return std::clamp((centre - 0.5f * mViewportWidth) / travel, 0.0f, 1.0f);
}

void PalettesView::Select(int32_t palette, bool feedback) {
    PaletteItem* item = GetItem(palette);
    if (!item) return;
    if (feedback) {
        // The group switches the others off; the swatch's change raises its callback.
        if (Toggle* toggle = item->m_Toggle.Get()) toggle->SetIsOn(true);
        // A hidden strip's group lets go of its members, so do its work here
        // too: exactly one swatch is on when the strip shows again.
        for (int32_t other = 1; other <= ItemCount(); ++other) {
            PaletteItem* o = GetItem(other);
            Toggle* t = o && other != palette ? o->m_Toggle.Get() : nullptr;
            if (t && t->IsOn()) t->SetIsOn(false);
        }
        Aim(palette);
    }
    if (Image* icon = m_RestCountIcon.Get()) icon->SetColor(item->GetColor());
}

void PalettesView::SetDone(int32_t palette) {
    if (PaletteItem* item = GetItem(palette)) item->SetDone();
}

PaletteItem* PalettesView::CurrentItem() const {
    for (int32_t p = 1; p <= ItemCount(); ++p) {
        PaletteItem* item = GetItem(p);
        const Toggle* toggle = item ? item->m_Toggle.Get() : nullptr;
        if (toggle && toggle->IsOn()) return item;
    }
    return nullptr;
}

void PalettesView::ShakeCurrent() {
    if (PaletteItem* item = CurrentItem()) item->Shake();
}

void PalettesView::Update() {
    // The strip changed width under a running aim (built before its canvas met
    // the screen, or a resized window): aim again with the width it has now.
    if (mAimPalette > 0) {
        MeasureViewport();
        if (mViewportWidth != mAimWidth) Aim(mAimPalette);
    }
    mDampingX.Next(Time().DeltaTime());
    // Once the spring rests the player's drags own the strip again.
    if (mDampingX.Finished()) {
        mAimPalette = 0;
        return;
    }
    if (ScrollRect* scroll = m_ScrollRect.Get()) scroll->SetHorizontalNormalizedPosition(mDampingX.Value());
}

}  // namespace kubrin
