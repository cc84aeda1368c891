/*
 * Builds the geometry of UI graphics and works out what their ancestors impose: the owning canvas,
 * the pixel scale, and group alpha and touch flags. UiMeshBuilder gathers vertices into parts by
 * texture, and Graphic::PopulateMesh fills it with one plain coloured rectangle unless overridden.
 * Canvas and CanvasGroup walk the parent chain on each call instead of caching links, so their
 * answers follow the tree when nodes move.
 */
#include "engine/ui/Graphic.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"

namespace kubrin {

// [SECTION] Mesh builder

void UiMeshBuilder::SetTexture(std::shared_ptr<Texture> texture) {
    // Only records the texture; a part appears when geometry is next added, so setting one and
    // drawing nothing leaves no empty part.
    mTexture = std::move(texture);
}

UiMeshBuilder::Part& UiMeshBuilder::Current() {
    // Only the last part is compared, which preserves drawing order: textures A, B, A give three
    // parts, not two.
    if (mParts.empty() || mParts.back().texture != mTexture) {
        mParts.push_back({});
        mParts.back().texture = mTexture;
    }
    return mParts.back();
}

void UiMeshBuilder::AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br) {
    Part& p = Current();
    // Indices count from the start of their own part, not of the whole mesh. With 4 vertices
    // already there, a quad gets 4, 5, 6, 6, 7, 4.
    const uint32_t base = static_cast<uint32_t>(p.vertices.size());
    p.vertices.insert(p.vertices.end(), {bl, tl, tr, br});
    // Clockwise seen from the viewer (-z), the front side in this left-handed frame.
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

void UiMeshBuilder::AddQuad(const Rect& r, const Rect& uv, const Color& color) {
    AddQuad({{r.XMin(), r.YMin(), 0}, color, {uv.XMin(), uv.YMin()}},
            {{r.XMin(), r.YMax(), 0}, color, {uv.XMin(), uv.YMax()}},
            {{r.XMax(), r.YMax(), 0}, color, {uv.XMax(), uv.YMax()}},
            {{r.XMax(), r.YMin(), 0}, color, {uv.XMax(), uv.YMin()}});
}

// Keeps the caller's corner order, so the corners must come clockwise as seen by the viewer to
// match the quads.
void UiMeshBuilder::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    Part& p = Current();
    const uint32_t base = static_cast<uint32_t>(p.vertices.size());
    p.vertices.insert(p.vertices.end(), {a, b, c});
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2});
}

size_t UiMeshBuilder::VertexCount() const {
    size_t n = 0;
    for (const Part& p : mParts) n += p.vertices.size();
    return n;
}

// [SECTION] Graphic

const std::shared_ptr<Texture2D>& Graphic::WhiteTexture() {
    // Built once on first use and then shared. Opaque white leaves the vertex colour unchanged
    // when multiplied, so solid rectangles can use the same textured path as images.
    static std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) t->SetPixel32(x, y, Color32(255, 255, 255, 255));
        t->Apply(false);
        t->SetName("White");
        return t;
    }();
    return white;
}

Canvas* Graphic::GetCanvas() const { return GetNode().GetComponentInParent<Canvas>(true); }

void Graphic::PopulateMesh(UiMeshBuilder& mesh) {
    const RectTransform* rt = GetRectTransformIfAny();
    if (!rt) return;
    mesh.SetTexture(WhiteTexture());
    mesh.AddQuad(rt->GetRect(), Rect(0, 0, 1, 1), mColor);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    const RectTransform* rt = GetRectTransformIfAny();
    return rt && RectTransform::RectangleContainsScreenPoint(*rt, screenPoint);
}

void Graphic::SetLayoutDirty() {
    // Also reached from OnEnable and OnDisable; a node without a RectTransform has no layout to
    // rebuild and is skipped.
    if (RectTransform* rt = RectTransform::Of(GetNode())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

// [SECTION] Canvas

bool Canvas::IsRootCanvas() const {
    // The search starts at the parent, because starting at this node would find this canvas
    // itself.
    const Node* parent = GetNode().Parent();
    return !parent || !parent->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    // Does not stop at the first match: each canvas found higher up replaces the last, leaving the
    // topmost.
    for (Node* n = GetNode().Parent(); n; n = n->Parent())
        if (Canvas* c = n->GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    const float s = root->GetNode().LocalScale().x;
    // A zero or negative scale becomes 1, so the result can be used as a divisor.
    return s > 0 ? s : 1.0f;
}

void Canvas::FitToScreen(int width, int height) {
    RectTransform& rt = GetRectTransform();
    const CanvasScaler* scaler = GetNode().GetComponent<CanvasScaler>();
    const float scale = scaler ? scaler->ScaleFactorFor(width, height) : 1.0f;
    UiRect v = rt.Values();
    v.anchorMin = v.anchorMax = {0, 0};
    v.pivot = {0.5f, 0.5f};
    // Size times scale gives back the screen. With the default reference, a 2160 x 3840 screen has
    // scale 2, so the canvas is 1080 x 1920 units and its centre sits at pixel (1080, 1920).
    v.sizeDelta = {static_cast<float>(width) / scale, static_cast<float>(height) / scale};
    // With no parent rectangle the anchored position is the local position: the screen's centre.
    v.anchoredPosition = {static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
    const Vector3 scale3{scale, scale, 1.0f};
    // Scale and rectangle are written only when they differ, so calling this each frame on an
    // unchanged screen does not touch the node.
    if (GetNode().LocalScale().x != scale || GetNode().LocalScale().y != scale) GetNode().SetLocalScale(scale3);
    const UiRect& now = rt.Values();
    if (now.sizeDelta.x != v.sizeDelta.x || now.sizeDelta.y != v.sizeDelta.y ||
        now.anchoredPosition.x != v.anchoredPosition.x || now.anchoredPosition.y != v.anchoredPosition.y ||
        !(now.anchorMin == v.anchorMin) || !(now.anchorMax == v.anchorMax) || !(now.pivot == v.pivot))
        rt.SetValues(v);
}

// [SECTION] CanvasGroup

CanvasGroup::Effect CanvasGroup::EffectOn(const Node& node) {
    // Starts from the neutral effect, which is what a node without groups gets. Alphas multiply,
    // so two nested groups at 0.5 give 0.25, and a single false flag anywhere in the chain wins.
    Effect e;
    for (const Node* n = &node; n; n = n->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : n->GetComponents<CanvasGroup>()) {
            // A disabled group is skipped entirely, including its ignoreParentGroups.
            if (!g->IsActiveAndEnabled()) continue;
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            // Only noted here, so the remaining groups on the same node still count before the
            // walk ends.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return e;
}

}  // namespace kubrin
