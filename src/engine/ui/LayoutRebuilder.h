#pragma once
// Layout rebuilds: layouts marked dirty are rebuilt together before the UI is
// drawn (UiSystem::UpdateCanvases), or at once on request.
//
//   LayoutRebuilder::MarkLayoutForRebuild(rect)          its layout root rebuilds before drawing
//   LayoutRebuilder::ForceRebuildLayoutImmediate(rect)   now: sizes bottom-up, then placement top-down
//   LayoutRebuilder::RebuildDirtyLayouts()               what UiSystem calls each frame
//
// A rebuild runs horizontally first (every element's width inputs from the
// leaves up, then the controllers from the root down), then vertically, so
// heights may depend on widths (wrapped text). Size changes made by the
// rebuild itself do not mark anything again.
namespace kubrin {

class RectTransform;

class LayoutRebuilder {
public:
    static void MarkLayoutForRebuild(RectTransform& rect);
    static void ForceRebuildLayoutImmediate(RectTransform& rect);
    static void RebuildDirtyLayouts();
};

}  // namespace kubrin
