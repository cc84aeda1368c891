/*
 * Implements small components that act on their own node or on nodes they refer to, and registers
 * them by name. The Describe methods bind field names to members, and RegisterSceneScripts binds
 * the type names, including a few classes from other headers. Most methods do nothing when the
 * component or node they need is absent, but UIDepth adds a missing Canvas and
 * RectTransformListener adds a RectTransform. UIDepth, SpriteGroup and MaskProgressBar remember
 * the last value applied and use it to decide what the next call does.
 */
#include "ui/SceneScripts.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/LinkImageText.h"
#include "ui/SizeAdapters.h"
#include "ui/LandscapePlacement.h"

namespace kubrin {

// [SECTION] UIDepth

void UIDepth::ApplySortingOrderInViewTree(Node* t, int root) {
    if (t == nullptr) return;
    for (UIDepth* d : t->GetComponentsInChildren<UIDepth>(true)) d->SetOrder(root);
}

// On a UI node the result is absolute: root 100 with order 3 gives 103, however often it is
// called. On other nodes only the change from the previous root is passed on, so rootOrder must be
// updated last.
void UIDepth::SetOrder(int root) {
    if (isUI) {
        Canvas* canvas = GetNode().GetComponent<Canvas>();
        if (canvas == nullptr) canvas = GetNode().AddComponent<Canvas>();
        canvas->overrideSorting = true;
        canvas->sortingOrder = root + order;
    } else {
        SetRenderOrder(&GetNode(), root - rootOrder);
    }
    rootOrder = root;
}

// A negative rootOrder means that no root has been applied yet. If a tree pass came before Start,
// its root is kept.
void UIDepth::Start() {
    if (rootOrder < 0) {
        // Set first so that SetOrder works out a difference of 0 rather than 1 from the -1 marker.
        rootOrder = 0;
        SetOrder(0);
    }
}

void UIDepth::Describe(ComponentType<UIDepth>& type) { type.Field("order", &UIDepth::order).Field("isUI", &UIDepth::isUI); }

// [SECTION] TagData, SpriteGroup, TextHolder

void TagData::Describe(ComponentType<TagData>& type) { type.Field("data", &TagData::data); }

void SpriteGroup::SetState(int state) {
    // The state starts at 0, so asking a fresh group for state 0 does nothing and the image keeps
    // the sprite it came with.
    if (state == _state) return;
    // Recorded before the range check: a state without a sprite is still remembered, while the
    // picture stays as it was.
    _state = state;
    if (state < 0 || state >= int(m_Sprites.size())) return;
    if (Image* image = GetNode().GetComponent<Image>()) image->SetSprite(m_Sprites[size_t(state)]);
}

void SpriteGroup::Describe(ComponentType<SpriteGroup>& type) { type.Field("m_Sprites", &SpriteGroup::m_Sprites); }

void TextHolder::SetText(const std::string& s) {
    if (Text* t = text.Get()) t->SetText(s);
}

void TextHolder::SetTextActive(bool b) {
    if (Text* t = text.Get()) t->GetNode().SetActive(b);
}

void TextHolder::Describe(ComponentType<TextHolder>& type) { type.Field("text", &TextHolder::text); }

// [SECTION] PressImageController, RectTransformListener, SimpleSwitch

void PressImageController::OnPointerDown(PointerEventData&) {
    if (Image* image = GetNode().GetComponent<Image>()) image->SetOverrideSprite(m_ImageDown);
}

void PressImageController::OnPointerUp(PointerEventData&) {
    // Release puts m_ImageUp in the override slot; it does not clear the override.
    if (Image* image = GetNode().GetComponent<Image>()) image->SetOverrideSprite(m_ImageUp);
}

void PressImageController::Describe(ComponentType<PressImageController>& type) {
    type.Field("m_ImageUp", &PressImageController::m_ImageUp).Field("m_ImageDown", &PressImageController::m_ImageDown);
}

void RectTransformListener::OnEnable() {
    RectTransform& rt = RectTransform::Add(GetNode());
    // The handler captures this, so it must be removed before the component goes away; OnDisable
    // does that with the stored id.
    mListener = rt.OnSizeChanged().Add([this] { m_OnRectTransformDimensionsChange.Invoke(); });
}

void RectTransformListener::OnDisable() {
    if (RectTransform* rt = RectTransform::Of(GetNode())) rt->OnSizeChanged().Remove(mListener);
    mListener = {};
}

// Exactly one side is asked to show: true activates m_Off and deactivates m_On. Either reference
// may be unset.
void SimpleSwitch::Switch(bool off) {
    if (Node* on = m_On.Get()) on->SetActive(!off);
    if (Node* o = m_Off.Get()) o->SetActive(off);
}

void SimpleSwitch::Describe(ComponentType<SimpleSwitch>& type) {
    type.Field("m_Off", &SimpleSwitch::m_Off).Field("m_On", &SimpleSwitch::m_On);
}

// [SECTION] MaskProgressBar

int MaskProgressBar::Progress() const { return int(std::nearbyint(_progress)); }

void MaskProgressBar::Apply(float v) {
    // The upper bound is raised to at least the minimum because std::clamp is undefined when its
    // bounds are reversed.
    v = std::clamp(v, float(m_MinValue), float(std::max(m_MinValue, m_MaxValue)));
    RectTransform* mask = RectTransform::Of(m_Mask.Get());
    RectTransform* bar = RectTransform::Of(m_Bar.Get());
    // Leaves before any field changes, so a value that arrives while the mask or bar is missing is
    // not recorded and can be applied again later.
    if (v == _progress || mask == nullptr || bar == nullptr) return;
    m_Progress = int(std::nearbyint(v));
    _progress = v;
    // At the minimum the mask node is switched off altogether rather than left active at zero
    // length.
    mask->GetNode().SetActive(v > float(m_MinValue));
    const float range = float(m_MaxValue - m_MinValue);
    const Vector2 barSize = bar->Size();
    // The fill is the bar's length times the share of the range. With a range of 20 to 120, a bar
    // 200 wide and v = 45, the length is 200 * 25 / 100 = 50. An empty range gives 0 instead of
    // dividing by zero.
    const float length = range > 0 ? (m_Vertical ? barSize.y : barSize.x) * (v - float(m_MinValue)) / range : 0.0f;
    // Only the size along the bar follows the value; the other axis copies the bar, so the mask
    // covers its full thickness.
    mask->SetSizeWithCurrentAnchors(RectAxis::Horizontal, m_Vertical ? barSize.x : length);
    mask->SetSizeWithCurrentAnchors(RectAxis::Vertical, m_Vertical ? length : barSize.y);
    if (RectTransform* thumb = RectTransform::Of(m_Thumb.Get())) {
        Vector2 p = thumb->AnchoredPosition();
        float& axis = m_Vertical ? p.y : p.x;
        if (!mHasThumbBase) {
            mThumbBase = axis;
            mHasThumbBase = true;
        }
        // Measured from the stored base, not from the current position: with a base of -100,
        // lengths 50 and then 80 give -50 and then -20.
        axis = mThumbBase + length;
        thumb->SetAnchoredPosition(p);
    }
}

void MaskProgressBar::Describe(ComponentType<MaskProgressBar>& type) {
    type.Field("m_Mask", &MaskProgressBar::m_Mask)
        .Field("m_Bar", &MaskProgressBar::m_Bar)
        .Field("m_Thumb", &MaskProgressBar::m_Thumb)
        .Field("m_Vertical", &MaskProgressBar::m_Vertical)
        .Field("m_MinValue", &MaskProgressBar::m_MinValue)
        .Field("m_MaxValue", &MaskProgressBar::m_MaxValue)
        .Field("m_Progress", &MaskProgressBar::m_Progress);
}

void RegisterSceneScripts() {
    ComponentRegistry::Register<UIDepth>("UIDepth");
    ComponentRegistry::Register<TagData>("TagData");
    ComponentRegistry::Register<SpriteGroup>("SpriteGroup");
    ComponentRegistry::Register<TextHolder>("TextHolder");
    ComponentRegistry::Register<PressImageController>("PressImageController");
    ComponentRegistry::Register<RectTransformListener>("RectTransformListener");
    ComponentRegistry::Register<SimpleSwitch>("SimpleSwitch");
    ComponentRegistry::Register<MaskProgressBar>("MaskProgressBar");
    ComponentRegistry::Register<LinkImageText>("LinkImageText");
    ComponentRegistry::Register<TextSizeAdapter>("TextSizeAdapter");
    ComponentRegistry::Register<ImageSizeAdapter>("ImageSizeAdapter");
    ComponentRegistry::Register<LandscapePlacement>("LandscapePlacement");
}

}  // namespace kubrin
