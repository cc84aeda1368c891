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
    }
    Apply();
}

void LandscapePlacement::Apply() {
    RectTransform* rect = RectTransform::Of(GetNode());
    if (rect == nullptr) return;
    const Shape shape = Screen::Width() > Screen::Height() ? Shape::Landscape : Shape::Portrait;
    if (shape == mApplied) return;
    mApplied = shape;
    UiRect v = rect->Values();
    const bool wide = shape == Shape::Landscape;
    v.anchorMin = wide ? anchorMin : mPortraitAnchorMin;
    v.anchorMax = wide ? anchorMax : mPortraitAnchorMax;
    v.pivot = wide ? pivot : mPortraitPivot;
    v.anchoredPosition = wide ? anchoredPosition : mPortraitPosition;
    rect->SetValues(v);
}

void LandscapePlacement::Describe(ComponentType<LandscapePlacement>& type) {
    type.Field("anchorMin", &LandscapePlacement::anchorMin)
        .Field("anchorMax", &LandscapePlacement::anchorMax)
        .Field("pivot", &LandscapePlacement::pivot)
        .Field("anchoredPosition", &LandscapePlacement::anchoredPosition);
}

}  // namespace kubrin
