#pragma once
// Automatic layout: elements report sizes, controllers place and size rectangles.
//
//   ILayoutElement        min / preferred / flexible width and height (Image, Text, groups, LayoutElement)
//   ILayoutController     SetLayoutHorizontal / SetLayoutVertical (groups, ContentSizeFitter)
//   LayoutUtility         a node's effective sizes (highest layout priority wins)
//   LayoutElement         explicit sizes for one child, or ignoreLayout
//   HorizontalLayoutGroup / VerticalLayoutGroup   children in a row / column (padding, spacing, alignment)
//   GridLayoutGroup       children in cells
//   ContentSizeFitter     a rectangle that takes its own min or preferred size
//
// Positions and sizes are set on the children's RectTransforms, anchored to
// the parent's top-left; rebuilds are batched by LayoutRebuilder.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/RectTransform.h"

namespace kubrin {

template <class T>
class ComponentType;

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    // A negative value means "no opinion": a lower-priority element decides.
    virtual float MinWidth() const { return 0; }
    virtual float PreferredWidth() const { return 0; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return 0; }
    virtual float PreferredHeight() const { return 0; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Self controllers (fitters) size their own rectangle before groups place children.
    virtual bool IsSelfController() const { return false; }
    virtual bool IsLayoutGroup() const { return false; }
};

class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);   // never below min
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static LayoutSize GetSizes(const RectTransform& rect, int axis) {
        return {GetMinSize(rect, axis), GetPreferredSize(rect, axis), GetFlexibleSize(rect, axis)};
    }
    static bool IgnoresLayout(const Node& node);
};

// [SECTION] LayoutElement

class LayoutElement : public Behaviour, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
    void SetDirty();   // after changing a field

    static void Describe(ComponentType<LayoutElement>& type);

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
};

// [SECTION] Layout groups

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform& GetRectTransform() { return RectTransform::Add(GetNode()); }
    void SetDirty();   // after changing a field

    float MinWidth() const override { return mTotals[0].min; }
    float PreferredWidth() const override { return mTotals[0].preferred; }
    float FlexibleWidth() const override { return mTotals[0].flexible; }
    float MinHeight() const override { return mTotals[1].min; }
    float PreferredHeight() const override { return mTotals[1].preferred; }
    float FlexibleHeight() const override { return mTotals[1].flexible; }
    bool IsLayoutGroup() const override { return true; }

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformChildrenChanged() override { SetDirty(); }

    // Active children with a rectangle that do not ignore layout, in order.
    std::vector<RectTransform*> RectChildren() const;
    // Places a child on one axis: from the left edge (axis 0) or the top edge (axis 1).
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);
    static void SetChildAlongAxis(RectTransform& child, int axis, float position);

    LayoutSize mTotals[2];
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    StackSettings Settings(int axis) const;
    std::vector<StackChild> Children(const std::vector<RectTransform*>& rects, int axis, bool control) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0, false); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
    static void Describe(ComponentType<HorizontalLayoutGroup>& type);
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0, true); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
    static void Describe(ComponentType<VerticalLayoutGroup>& type);
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    static void Describe(ComponentType<GridLayoutGroup>& type);

private:
    GridSettings Settings() const;
};

// [SECTION] ContentSizeFitter

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Behaviour, public ILayoutController {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    bool IsSelfController() const override { return true; }
    void SetDirty();
    static void Describe(ComponentType<ContentSizeFitter>& type);

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

private:
    void Fit(int axis);
};

}  // namespace kubrin
