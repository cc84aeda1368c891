#pragma once
// PalettesView: the horizontal strip of palette swatches under the model.
// One swatch per palette index (swatch i of the container is palette i + 1);
// tapping one makes it current, the game's choice scrolls the strip smoothly
// to it, finished palettes show a tick, and the rest-count icon takes the
// current colour.
//
//   view->Init(colours, onClick);   colours[0] is "no palette": swatches for 1 .. size - 1
//   view->Select(palette, true);    switch it on (raising onClick) and scroll to it
//   view->Select(palette, false);   only the rest-count icon's tint
//   view->SetDone(palette);         the tick
//   view->ShakeCurrent();           shake the swatch that is on: a tap on a voxel of another colour
//
// Scene set-up: the node carries a ToggleGroup (added when missing) that all
// swatches join; m_ScrollRect scrolls m_Container, whose HorizontalLayoutGroup
// gives the padding and spacing the scroll target is worked out from.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Damping.h"
#include "core/PaletteItem.h"
#include "engine/math/Color.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"

namespace kubrin {

template <class T>
class ComponentType;
class Image;
class Node;
class NodeTemplate;
class ScrollRect;
class ToggleGroup;

class PalettesView : public Script {
public:
    // [SECTION] Scene values
    std::shared_ptr<const NodeTemplate> m_ItemTemplate;   // one swatch (carries a PaletteItem)
    Ref<ScrollRect> m_ScrollRect;                         // horizontal scroll view of the strip
    Ref<Node> m_Container;                                // its content, with a horizontal layout
    Ref<Image> m_RestCountIcon;                           // optional, tinted with the current colour

    void Init(const std::vector<Color>& palettes, OnPalettesViewItemClick onClick);
    void Select(int32_t palette, bool feedback);
    void SetDone(int32_t palette);
    // A short sideways shake of the swatch that is on (none on: nothing).
    void ShakeCurrent();

    // [SECTION] State, for the game screen and tests
    int32_t ItemCount() const;
    PaletteItem* GetItem(int32_t palette) const;   // null outside 1 .. ItemCount()
    PaletteItem* CurrentItem() const;               // the swatch that is on, or null
    ToggleGroup* Group();
    float ContentWidth() const { return mContentWidth; }
    float ViewportWidth() const { return mViewportWidth; }
    float ItemWidth() const { return mItemWidth; }
    const Damping& ScrollSpring() const { return mDampingX; }
    // Normalized position (0 left, 1 right) that centres palette's swatch.
    float ScrollTarget(int32_t palette) const;

    static void Describe(ComponentType<PalettesView>& type);

protected:
    void Awake() override { Group(); }
    void Update() override;

private:
    void MeasureViewport();
    void Aim(int32_t palette);   // the spring towards palette's swatch, from where the strip is

    Damping mDampingX{0.0f, Damping::TouchFriction};   // normalized scroll position
    float mPaddingLeft = 0.0f, mPaddingRight = 0.0f, mSpacing = 0.0f;   // canvas units
    float mItemWidth = 0.0f;
    float mContentWidth = 0.0f;
    float mViewportWidth = 0.0f;
    int32_t mAimPalette = 0;      // the swatch the running spring aims at (0: none)
    float mAimWidth = 0.0f;       // the viewport width that aim was worked out with
};

}  // namespace kubrin
