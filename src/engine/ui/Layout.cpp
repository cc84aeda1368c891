/*
 * Keeps UI rectangles sized and placed by collecting dirty layout roots and rebuilding them in a
 * batch. A mark climbs through the enclosing layout groups and queues the topmost one once. Each
 * rebuild measures then places widths, and only afterwards measures then places heights, because a
 * height may depend on the final width. Measuring runs from children to parents and placing from
 * parents to children. Groups keep their measured totals between the two and report them upwards
 * as their own sizes. The shared rebuilding flag drops marks raised while a rebuild is running.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <memory>

#include "engine/runtime/Singletons.h"
#include "engine/scene/Node.h"
#include "engine/ui/LayoutRebuilder.h"

namespace kubrin {

// [SECTION] Rebuilder

namespace {

struct RebuildState {
    std::vector<Ref<Node>> dirty;   // layout roots, in the order they were marked
    bool rebuilding = false;
};

RebuildState& State() {
    static std::unique_ptr<RebuildState> state;
    return Singletons::GetOrCreate(state);
}

bool Live(const Component* c) { return c && !c->IsDestroyed() && c->IsActiveAndEnabled(); }

// The interfaces do not derive from Component, hence the dynamic_cast across the object. The
// pointers are borrowed from the node and meant for immediate use.
template <class I>
std::vector<I*> Live(const Node& node) {
    std::vector<I*> out;
    for (int i = 0; i < node.ComponentCount(); ++i) {
        Component* c = node.GetComponentAt(i);
        if (!Live(c)) continue;
        if (I* x = dynamic_cast<I*>(c)) out.push_back(x);
    }
    return out;
}

bool HasLayoutGroup(const Node& node) {
    for (ILayoutController* c : Live<ILayoutController>(node))
        if (c->IsLayoutGroup()) return true;
    return false;
}

void Calculate(RectTransform& rect, int axis) {
    Node& node = rect.GetNode();
    const std::vector<ILayoutElement*> elements = Live<ILayoutElement>(node);
    // A node with neither ends the walk. Groups below it are queued as roots of their own, since
    // MarkLayoutForRebuild stops climbing at a parent without a layout group.
    if (elements.empty() && !HasLayoutGroup(node)) return;
    // Children first: a parent's sizes come from its children's.
    for (int i = 0; i < node.ChildCount(); ++i)
        if (RectTransform* child = RectTransform::Of(node.GetChild(i))) Calculate(*child, axis);
    for (ILayoutElement* e : elements) {
        if (axis == 0)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

void Control(RectTransform& rect, int axis) {
    Node& node = rect.GetNode();
    const std::vector<ILayoutController*> controllers = Live<ILayoutController>(node);
    if (controllers.empty()) return;
    // Fitters size their own rectangle before groups place children inside it.
    for (int pass = 0; pass < 2; ++pass) {
        for (ILayoutController* c : controllers) {
            // Pass 0 runs only self controllers, pass 1 only the others.
            if (c->IsSelfController() != (pass == 0)) continue;
            if (axis == 0)
                c->SetLayoutHorizontal();
            else
                c->SetLayoutVertical();
        }
    }
    // Children come last because their controllers read the size this node has just given them.
    for (int i = 0; i < node.ChildCount(); ++i)
        if (RectTransform* child = RectTransform::Of(node.GetChild(i))) Control(*child, axis);
}

void Rebuild(RectTransform& root) {
    RebuildState& s = State();
    // A forced rebuild may start inside another one; only the outermost call may clear the flag,
    // or marks would be accepted again halfway through.
    const bool outer = !s.rebuilding;
    s.rebuilding = true;
    Calculate(root, 0);
    Control(root, 0);
    // Must follow Control on axis 0: GridLayoutGroup, for one, reads its final width here.
    Calculate(root, 1);
    Control(root, 1);
    if (outer) s.rebuilding = false;
}

int Depth(const Node& node) {
    int d = 0;
    for (const Node* n = node.Parent(); n; n = n->Parent()) ++d;
    return d;
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    RebuildState& s = State();
    // Otherwise the rectangles a rebuild moves could queue further rebuilds.
    if (s.rebuilding) return;
    RectTransform* root = &rect;
    while (RectTransform* parent = root->ParentRect()) {
        // A label in a row, in a column, in a plain panel: the climb passes the row and stops with
        // the column as root.
        if (!HasLayoutGroup(parent->GetNode())) break;
        root = parent;
    }
    // No group above and no controller on the node itself, so there is nothing to arrange.
    if (root == &rect && Live<ILayoutController>(rect.GetNode()).empty()) return;
    Node* node = &root->GetNode();
    for (const Ref<Node>& d : s.dirty)
        if (d.Get() == node) return;
    s.dirty.emplace_back(node);
}

// Runs at once on this rectangle only: it does not climb to an enclosing group and leaves the
// queue as it is.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) { Rebuild(rect); }

void LayoutRebuilder::RebuildDirtyLayouts() {
    RebuildState& s = State();
    if (s.rebuilding || s.dirty.empty()) return;
    std::vector<Ref<Node>> roots;
    // Empties the queue first, so that a later mark goes into a fresh list and not the one being
    // walked.
    roots.swap(s.dirty);
    // Outer roots go first because they may resize the rectangles that inner roots fill. Equal
    // depths keep the order of marking, and empty references count as depth 0 until the loop skips
    // them.
    std::stable_sort(roots.begin(), roots.end(), [](const Ref<Node>& a, const Ref<Node>& b) {
        return (a ? Depth(*a) : 0) < (b ? Depth(*b) : 0);
    });
    for (const Ref<Node>& n : roots) {
        if (!n || !n->ActiveInHierarchy()) continue;
        if (RectTransform* rt = RectTransform::Of(*n)) Rebuild(*rt);
    }
}

// [SECTION] LayoutUtility

namespace {

template <class Get>
float Property(const RectTransform& rect, float fallback, Get get) {
    float value = fallback;
    int best = -2147483647;
    for (ILayoutElement* e : Live<ILayoutElement>(rect.GetNode())) {
        const int priority = e->LayoutPriority();
        if (priority < best) continue;
        const float v = get(*e);
        // Skipped before best is raised, so a lower priority can still decide. With 64 at priority
        // 0, a priority 1 value of -1 leaves 64, while 40 replaces it although smaller. At equal
        // priority the larger value wins, whatever the component order.
        if (v < 0) continue;
        if (priority > best) {
            value = v;
            best = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? Property(rect, 0, [](ILayoutElement& e) { return e.MinWidth(); })
                     : Property(rect, 0, [](ILayoutElement& e) { return e.MinHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float preferred = axis == 0 ? Property(rect, 0, [](ILayoutElement& e) { return e.PreferredWidth(); })
                                      : Property(rect, 0, [](ILayoutElement& e) { return e.PreferredHeight(); });
    // An element may report a preferred size below its minimum; the minimum then holds.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? Property(rect, 0, [](ILayoutElement& e) { return e.FlexibleWidth(); })
                     : Property(rect, 0, [](ILayoutElement& e) { return e.FlexibleHeight(); });
}

// Only live LayoutElements count, so disabling one brings its node back into the layout.
bool LayoutUtility::IgnoresLayout(const Node& node) {
    for (LayoutElement* e : Live<LayoutElement>(node))
        if (e->ignoreLayout) return true;
    return false;
}

// [SECTION] Components

void LayoutElement::SetDirty() {
    if (RectTransform* rt = RectTransform::Of(GetNode())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutGroup::SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(GetRectTransform()); }

std::vector<RectTransform*> LayoutGroup::RectChildren() const {
    std::vector<RectTransform*> out;
    const Node& node = GetNode();
    for (int i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.GetChild(i);
        // Measuring and placing both use this filter, so the totals cover the same children that
        // get slots.
        if (!child->ActiveInHierarchy() || LayoutUtility::IgnoresLayout(*child)) continue;
        if (RectTransform* rt = RectTransform::Of(*child)) out.push_back(rt);
    }
    return out;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    UiRect v = child.Values();
    // With both anchors at one point, sizeDelta is the real size and not an offset from the
    // parent's. Only the given axis of size and position is written; the other keeps its values.
    v.anchorMin = v.anchorMax = {0, 1};
    v.sizeDelta[axis] = size;
    // Converts an edge distance into a pivot position; y points up, hence the minus signs. With
    // pivot 0.5, position 10 and size 100 give x = 60, and position 10 and size 40 give y = -30.
    v.anchoredPosition[axis] = axis == 0 ? position + size * v.pivot.x : -position - size * (1.0f - v.pivot.y);
    child.SetValues(v);   // Apply raises nothing when nothing moved
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position) {
    SetChildAlongAxis(child, axis, position, child.SizeDelta()[axis]);
}

StackSettings HorizontalOrVerticalLayoutGroup::Settings(int axis) const {
    StackSettings s;
    s.padding = padding;
    s.spacing = spacing;
    s.alignment = childAlignment;
    s.controlSize = axis == 0 ? childControlWidth : childControlHeight;
    s.forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    return s;
}

std::vector<StackChild> HorizontalOrVerticalLayoutGroup::Children(const std::vector<RectTransform*>& rects, int axis,
                                                                  bool control) const {
    std::vector<StackChild> out;
    out.reserve(rects.size());
    // One entry per rectangle in the same order, which lets SetChildrenAlongAxis match slots to
    // rects by index.
    for (RectTransform* r : rects)
        out.push_back({control ? LayoutUtility::GetSizes(*r, axis) : LayoutSize{}, r->SizeDelta()[axis]});
    return out;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const StackSettings s = Settings(axis);
    // True on the stacking axis: axis 0 for a row, axis 1 for a column. The other axis is laid out
    // across the stack.
    const bool along = isVertical == (axis == 1);
    mTotals[axis] = StackTotals(Children(RectChildren(), axis, s.controlSize), s, axis, along);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const StackSettings s = Settings(axis);
    const bool along = isVertical == (axis == 1);
    const std::vector<RectTransform*> rects = RectChildren();
    const std::vector<StackChild> children = Children(rects, axis, s.controlSize);
    // Already final for this pass: the parent group and any fitter on this node have run before.
    const float size = GetRectTransform().Size()[axis];
    const std::vector<LayoutSlot> slots =
        along ? StackAlong(children, s, axis, size) : StackAcross(children, s, axis, size);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (s.controlSize)
            SetChildAlongAxis(*rects[i], axis, slots[i].position, slots[i].size);
        else
            SetChildAlongAxis(*rects[i], axis, slots[i].position);
    }
}

GridSettings GridLayoutGroup::Settings() const {
    GridSettings s;
    s.padding = padding;
    s.cellSize = cellSize;
    s.spacing = spacing;
    s.startCorner = startCorner;
    s.startAxis = startAxis;
    s.alignment = childAlignment;
    s.constraint = constraint;
    s.constraintCount = constraintCount;
    return s;
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    // Passes 0 as the width, since the grid's own width is not settled until the horizontal
    // placing pass.
    mTotals[0] = GridTotals(static_cast<int>(RectChildren().size()), Settings(), 0, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    mTotals[1] = GridTotals(static_cast<int>(RectChildren().size()), Settings(), 1, GetRectTransform().Size().x);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    for (RectTransform* r : RectChildren()) {
        UiRect v = r->Values();
        v.anchorMin = v.anchorMax = {0, 1};
        // Sets both axes now, so that groups inside the cells see their final width during this
        // pass. Positions wait for SetLayoutVertical.
        v.sizeDelta = cellSize;
        r->SetValues(v);
    }
}

void GridLayoutGroup::SetLayoutVertical() {
    const std::vector<RectTransform*> rects = RectChildren();
    // Both axes are placed here because the cell positions are computed from the grid's width and
    // height together.
    const std::vector<Vector2> cells = GridPlace(static_cast<int>(rects.size()), Settings(), GetRectTransform().Size());
    for (size_t i = 0; i < rects.size(); ++i) {
        SetChildAlongAxis(*rects[i], 0, cells[i].x, cellSize.x);
        SetChildAlongAxis(*rects[i], 1, cells[i].y, cellSize.y);
    }
}

void ContentSizeFitter::SetDirty() {
    if (RectTransform* rt = RectTransform::Of(GetNode())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform& rt = RectTransform::Add(GetNode());
    // A group on the same node has refreshed its totals in the measuring pass just before, so the
    // rectangle wraps that group's current contents.
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    // Leaves the rectangle untouched when it already has the exact size.
    if (rt.Size()[axis] != size) rt.SetSizeWithCurrentAnchors(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical, size);
}

}  // namespace kubrin
