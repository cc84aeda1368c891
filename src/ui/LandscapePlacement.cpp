/*
 * Remembers a node's template rectangle and scale as its portrait placement, then writes that or
 * the landscape one whenever the window's shape changes. Awake saves the portrait values before
 * the first Apply, because Apply overwrites them in the node and they could not be read back
 * later.
 */
#include "ui/LandscapePlacement.h"

#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace kubrin {

void LandscapePlacement::Awake() {
    if (const RectTransform* rect = RectTransform::Of(GetNode())) {
        const UiRect& v = rect->Values();
        mPortraitAnchorMin = v.anchorMin;
        mPortraitAnchorMax = v.anchorMax;
        mPortraitPivot = v.pivot;
        mPortraitPosition = v.anchoredPosition;
        mPortraitSize = v.sizeDelta;
    }
    mPortraitScale = GetNode().LocalScale();
    Apply();
}

void LandscapePlacement::Apply() {
    RectTransform* rect = RectTransform::Of(GetNode());
    if (rect == nullptr) return;
    // A square window counts as portrait, since only width strictly greater than height is wide.
    const Shape shape = Screen::Width() > Screen::Height() ? Shape::Landscape : Shape::Portrait;
    // mApplied starts as None, so the first call gets past this test whatever the shape.
    if (shape == mApplied) return;
    mApplied = shape;
    UiRect v = rect->Values();
    const bool wide = shape == Shape::Landscape;
    v.anchorMin = wide ? anchorMin : mPortraitAnchorMin;
    v.anchorMax = wide ? anchorMax : mPortraitAnchorMax;
    v.pivot = wide ? pivot : mPortraitPivot;
    v.anchoredPosition = wide ? anchoredPosition : mPortraitPosition;
    // Only x is compared with kKeep, so a given size replaces both components.
    v.sizeDelta = wide && sizeDelta.x != kKeep ? sizeDelta : mPortraitSize;
    rect->SetValues(v);
    // Multiplies the saved scale, not the current one, so repeated turns do not accumulate; z is
    // left alone.
    GetNode().SetLocalScale(wide ? Vector3{mPortraitScale.x * scale, mPortraitScale.y * scale, mPortraitScale.z}
                                 : mPortraitScale);
}

void LandscapePlacement::Describe(ComponentType<LandscapePlacement>& type) {
    type.Field("anchorMin", &LandscapePlacement::anchorMin)
        .Field("anchorMax", &LandscapePlacement::anchorMax)
        .Field("pivot", &LandscapePlacement::pivot)
        .Field("anchoredPosition", &LandscapePlacement::anchoredPosition)
        .Field("sizeDelta", &LandscapePlacement::sizeDelta)
        .Field("scale", &LandscapePlacement::scale);
}

}  // namespace kubrin
