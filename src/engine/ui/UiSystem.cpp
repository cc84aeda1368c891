#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"

namespace kubrin {

// Meshes and materials reused from frame to frame.
struct UiSystem::RenderCache {
    // Entry i serves batch i of the current frame. Both lists only grow, so a frame with fewer
    // batches leaves the tail untouched for later frames.
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    // Stays null until Render finds the UI/Default shader.
    std::shared_ptr<Material> defaultMaterial;
};

UiSystem::UiSystem() : mCache(std::make_unique<RenderCache>()) {}
UiSystem::~UiSystem() {
    // The overlay list outlives this object, and its callback goes through Instance(), so an entry
    // left behind would still run after destruction.
    if (mOverlay) RenderPipeline::Overlays().Remove(mOverlay);
}

UiSystem& UiSystem::Instance() {
    static std::unique_ptr<UiSystem> instance;
    return Singletons::GetOrCreate(instance);
}

void UiSystem::Connect(Engine& engine) {
    Input::SetOverUIQuery([](int fingerId, Vector2 position) {
        return EventSystem::Instance().IsTouchOverUI(fingerId, position);
    });
    engine.OnSampleInput().Add([] { EventSystem::Instance().Process(); });
    Engine* e = &engine;
    // Layouts settle before the cameras draw; the UI draws over them, before the frame is resolved.
    engine.OnRender().Add([e] { UiSystem::Instance().UpdateCanvases(e->GetScene(), Screen::Width(), Screen::Height()); });
    // The overlay list is static, not part of an engine. Dropping the entry of an earlier Connect
    // keeps the UI from being drawn twice.
    if (mOverlay) RenderPipeline::Overlays().Remove(mOverlay);
    mOverlay = RenderPipeline::Overlays().Add([e](Engine& drawing) {
        // The callback is told which engine is drawing, and must ignore others or this UI would
        // land on their output.
        if (&drawing != e) return;
        UiSystem& ui = UiSystem::Instance();
        // Settles whatever was changed since the OnRender pass, such as by code run while the
        // cameras drew, before meshes are built.
        ui.UpdateCanvases(drawing.GetScene(), Screen::Width(), Screen::Height());
        ui.Render(drawing.GetScene(), Screen::Width(), Screen::Height());
    });
}

// [SECTION] Canvases and layout

namespace {

// Searches downwards for active root canvases and fits each to the screen. An inactive node ends
// the search for its whole subtree.
void FitCanvases(Node& node, int w, int h) {
    if (!node.ActiveInHierarchy()) return;
    if (Canvas* c = node.GetComponent<Canvas>(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) {
        c->FitToScreen(w, h);
        return;   // canvases below are placed by their rectangles
    }
    for (int i = 0; i < node.ChildCount(); ++i) FitCanvases(*node.GetChild(i), w, h);
}

}  // namespace

void UiSystem::UpdateCanvases(Scene& scene, int screenWidth, int screenHeight) {
    // Fitting comes before the rebuild so that layouts are computed against the new root sizes.
    for (int i = 0; i < scene.RootCount(); ++i) FitCanvases(*scene.GetRoot(i), screenWidth, screenHeight);
    LayoutRebuilder::RebuildDirtyLayouts();
}

// [SECTION] Drawing order

namespace {

// The graphics of one independently sorted canvas, in hierarchy order, including those of nested
// canvases that did not open a group of their own.
struct Group {
    int order = 0;
    std::vector<UiSystem::DrawItem> items;
};

// What a node inherits from its ancestors. Walk takes it by value, so a change reaches the node's
// descendants but not its siblings.
struct WalkState {
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
    // An index rather than a pointer, because adding a group can reallocate the list.
    int group = -1;   // index in the group list; -1 outside any canvas
};

// What the walk looks for on a node, found in one pass over its components.
struct NodeParts {
    Canvas* canvas = nullptr;
    const RectMask2D* rectMask = nullptr;
    const Mask* mask = nullptr;
    bool hasGroups = false;
    bool hasGraphics = false;
};

NodeParts FindParts(const Node& node) {
    NodeParts parts;
    for (int i = 0; i < node.ComponentCount(); ++i) {
        Component* c = node.GetComponentAt(i);
        if (c->IsDestroyed()) continue;
        if (dynamic_cast<Graphic*>(c)) {
            parts.hasGraphics = true;
        } else if (auto* canvas = dynamic_cast<Canvas*>(c)) {
            if (!parts.canvas) parts.canvas = canvas;
        } else if (dynamic_cast<CanvasGroup*>(c)) {
            parts.hasGroups = true;
        } else if (auto* rectMask = dynamic_cast<RectMask2D*>(c)) {
            if (!parts.rectMask) parts.rectMask = rectMask;
        } else if (auto* mask = dynamic_cast<Mask*>(c)) {
            if (!parts.mask) parts.mask = mask;
        }
    }
    return parts;
}

// A subtree under a clip rectangle with nothing left of it (a row scrolled
// out of its list) can neither show nor be touched, and is passed over.
void Walk(Node& node, WalkState state, std::vector<Group>& groups) {
    if (!node.ActiveInHierarchy()) return;
    if (state.clipped && (state.clip.width <= 0 || state.clip.height <= 0)) return;
    const NodeParts parts = FindParts(node);
    // A nested canvas at the same order as the one around it draws in place, in hierarchy order.
    if (Canvas* c = parts.canvas;
        c && c->IsActiveAndEnabled() &&
        (state.group < 0 || (c->overrideSorting && c->sortingOrder != groups[size_t(state.group)].order))) {
        groups.push_back({c->sortingOrder, {}});
        state.group = static_cast<int>(groups.size()) - 1;
    }
    if (state.group < 0) {
        for (int i = 0; i < node.ChildCount(); ++i) Walk(*node.GetChild(i), state, groups);
        return;
    }
    for (int i = 0; parts.hasGroups && i < node.ComponentCount(); ++i) {
        auto* g = dynamic_cast<CanvasGroup*>(node.GetComponentAt(i));
        if (!g || g->IsDestroyed() || !g->IsActiveAndEnabled()) continue;
        if (g->ignoreParentGroups) {
            state.alpha = g->alpha;
            state.blocks = g->blocksRaycasts;
        } else {
            state.alpha *= g->alpha;
            state.blocks = state.blocks && g->blocksRaycasts;
        }
    }
    for (int i = 0; parts.hasGraphics && i < node.ComponentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(node.GetComponentAt(i));
        if (!g || g->IsDestroyed() || !g->IsActiveAndEnabled()) continue;
        if (const Mask* m = parts.mask; m && m->IsActiveAndEnabled() && !m->showMaskGraphic) {
            // An invisible mask graphic still takes touches.
            groups[size_t(state.group)].items.push_back({g, 0.0f, state.blocks, state.clipped, state.clip, 0});
            continue;
        }
        groups[size_t(state.group)].items.push_back(
            {g, state.alpha * g->CanvasAlpha(), state.blocks, state.clipped, state.clip, 0});
    }
    if ((parts.rectMask && parts.rectMask->IsActiveAndEnabled()) || (parts.mask && parts.mask->IsActiveAndEnabled())) {
        if (const RectTransform* rt = RectTransform::Of(node)) {
            const Rect r = rt->ScreenRect();
            if (!state.clipped) {
                state.clip = r;
            } else {
                state.clip = Rect::MinMaxRect(std::max(state.clip.XMin(), r.XMin()), std::max(state.clip.YMin(), r.YMin()),
                                              std::min(state.clip.XMax(), r.XMax()), std::min(state.clip.YMax(), r.YMax()));
            }
            state.clipped = true;
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) Walk(*node.GetChild(i), state, groups);
}

std::vector<UiSystem::DrawItem> Flatten(std::vector<Group>& groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.order < b.order; });
    std::vector<UiSystem::DrawItem> out;
    for (Group& g : groups)
        for (UiSystem::DrawItem& item : g.items) {
            item.sortingOrder = g.order;
            out.push_back(item);
        }
    return out;
}

}  // namespace

std::vector<UiSystem::DrawItem> UiSystem::CollectDrawList(Scene& scene) const {
    std::vector<Group> groups;
    for (int i = 0; i < scene.RootCount(); ++i) Walk(*scene.GetRoot(i), {}, groups);
    return Flatten(groups);
}

// [SECTION] Rendering

namespace {

Color32 ToColor32(const Color& c) {
    // Clamping comes first because a float outside the uint8_t range has no defined conversion.
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color32(b(c.r), b(c.g), b(c.b), b(c.a));
}

struct Batch {
    Material* baseMaterial = nullptr;
    std::shared_ptr<Material> base;
    std::shared_ptr<Texture> texture;
    bool clipped = false;
    Rect clip;
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    bool Same(const Material* m, const std::shared_ptr<Texture>& t, bool c, const Rect& r) const {
        return m == baseMaterial && t == texture && c == clipped && (!c || r == clip);
    }
};

// Whether anything inside `bounds` (screen pixels) can reach the screen
// through the item's clip rectangle.
bool MayShow(const Rect& bounds, const UiSystem::DrawItem& item, const Rect& screen) {
    return bounds.Overlaps(screen) && (!item.clipped || bounds.Overlaps(item.clip));
}

// The screen rectangle around a mesh part's vertices.
Rect ScreenBounds(const UiMeshBuilder::Part& part, const Matrix4x4& toWorld) {
    Vector2 lo = {part.vertices[0].position.x, part.vertices[0].position.y}, hi = lo;
    for (const UiVertex& v : part.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    const Vector3 corners[4] = {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}};
    Vector3 p = toWorld.MultiplyPoint3x4(corners[0]);
    float x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    for (int k = 1; k < 4; ++k) {
        p = toWorld.MultiplyPoint3x4(corners[k]);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace

void UiSystem::Render(Scene& scene, int screenWidth, int screenHeight) {
    mDrawCalls = 0;
    if (screenWidth <= 0 || screenHeight <= 0) return;
    std::vector<DrawItem> items = CollectDrawList(scene);
    const Rect screen(0, 0, float(screenWidth), float(screenHeight));

    // Meshes first, of everything that may show: a text may grow a font atlas
    // and make the glyph coordinates of texts built before it stale, so those
    // are built again. A long list has most of its items scrolled out of its
    // mask; those are neither built nor drawn.
    std::vector<UiMeshBuilder> meshes(items.size());
    std::vector<char> built(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        Graphic& g = *item.graphic;
        if (item.alpha <= 0.0f || (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0))) continue;
        if (g.MeshInsideRect()) {
            const RectTransform* rt = g.GetRectTransformIfAny();
            if (rt && !MayShow(rt->ScreenRect(), item, screen)) continue;
        }
        g.PopulateMesh(meshes[i]);
        built[i] = 1;
    }
    std::vector<std::shared_ptr<Font>> fonts;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* text = built[i] ? dynamic_cast<Text*>(items[i].graphic) : nullptr;
        if (!text) continue;
        if (text->Layout().IsStale()) {
            meshes[i].Clear();
            text->PopulateMesh(meshes[i]);
        }
        if (text->GetFont() && std::find(fonts.begin(), fonts.end(), text->GetFont()) == fonts.end())
            fonts.push_back(text->GetFont());
    }
    for (const std::shared_ptr<Font>& f : fonts)
        for (int p = 0; p < f->Atlas().PageCount(); ++p) f->Atlas().PageTexture(p);   // upload new glyphs

    if (!mCache->defaultMaterial) {
        if (std::shared_ptr<Shader> shader = Shader::Find("UI/Default")) mCache->defaultMaterial = std::make_shared<Material>(shader);
        else return;
    }

    // The pieces to draw (mesh parts with something on screen), in drawing order.
    struct Piece {
        size_t item;
        const UiMeshBuilder::Part* part;
        const std::shared_ptr<Material>* material;   // the graphic's, or the default
        Rect bounds;     // screen pixels
        bool clipped;    // false when the clip rectangle cuts nothing off
        int depth = 0;   // the batching layer
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!built[i]) continue;
        const DrawItem& item = items[i];
        Graphic& g = *item.graphic;
        const std::shared_ptr<Material>* material = g.GetMaterial() ? &g.GetMaterial() : &mCache->defaultMaterial;
        const Matrix4x4& toWorld = g.GetNode().LocalToWorldMatrix();
        for (const UiMeshBuilder::Part& part : meshes[i].Parts()) {
            if (part.vertices.empty()) continue;
            const Rect bounds = ScreenBounds(part, toWorld);
            if (!MayShow(bounds, item, screen)) continue;
            const bool cut = item.clipped && !(bounds.XMin() >= item.clip.XMin() && bounds.XMax() <= item.clip.XMax() &&
                                               bounds.YMin() >= item.clip.YMin() && bounds.YMax() <= item.clip.YMax());
            pieces.push_back({i, &part, material, bounds, cut});
        }
    }
    auto same = [&](const Piece& a, const Piece& b) {
        return *a.material == *b.material && a.part->texture == b.part->texture && a.clipped == b.clipped &&
               (!a.clipped || items[a.item].clip == items[b.item].clip);
    };
    // Pieces that do not overlap may draw in any order, so each goes to the
    // first layer above everything it overlaps (the same layer when it would
    // share that one's batch); a layer draws its pieces grouped by batch.
    // Every overlapping pair keeps its order: the picture is the same with
    // far fewer draws (a list's rows share their pills, icons and labels).
    for (size_t i = 0; i < pieces.size(); ++i) {
        Rect grown = pieces[i].bounds;   // a pixel of margin for edges that only touch
        grown = Rect::MinMaxRect(grown.XMin() - 1, grown.YMin() - 1, grown.XMax() + 1, grown.YMax() + 1);
        for (size_t j = 0; j < i; ++j)
            if (pieces[j].bounds.Overlaps(grown))
                pieces[i].depth = std::max(pieces[i].depth, pieces[j].depth + (same(pieces[i], pieces[j]) ? 0 : 1));
    }
    std::vector<size_t> leader(pieces.size());   // the first piece of the same layer and batch
    for (size_t i = 0; i < pieces.size(); ++i) {
        leader[i] = i;
        for (size_t j = 0; j < i; ++j)
            if (leader[j] == j && pieces[j].depth == pieces[i].depth && same(pieces[i], pieces[j])) {
                leader[i] = j;
                break;
            }
    }
    std::vector<size_t> order(pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (pieces[a].depth != pieces[b].depth) return pieces[a].depth < pieces[b].depth;
        return leader[a] < leader[b];
    });

    std::vector<Batch> batches;
    for (size_t k : order) {
        const Piece& piece = pieces[k];
        const DrawItem& item = items[piece.item];
        Graphic& g = *item.graphic;
        const std::shared_ptr<Material>& base = *piece.material;
        const UiMeshBuilder::Part& part = *piece.part;
        if (batches.empty() || !batches.back().Same(base.get(), part.texture, piece.clipped, item.clip)) {
            batches.push_back({});
            Batch& b = batches.back();
            b.baseMaterial = base.get();
            b.base = base;
            b.texture = part.texture;
            b.clipped = piece.clipped;
            b.clip = item.clip;
        }
        Batch& b = batches.back();
        const Matrix4x4& toWorld = g.GetNode().LocalToWorldMatrix();
        Color tint = g.Tint();
        tint.a *= item.alpha;
        const uint32_t first = static_cast<uint32_t>(b.positions.size());
        for (const UiVertex& v : part.vertices) {
            b.positions.push_back(toWorld.MultiplyPoint3x4(v.position));
            b.colors.push_back(ToColor32(v.color * tint));
            b.uvs.push_back(v.uv);
        }
        for (uint32_t index : part.indices) b.indices.push_back(first + index);
    }
    if (batches.empty() || !GpuResource::HasContext()) {
        mDrawCalls = static_cast<int>(batches.size());
        return;
    }

    RenderView view;
    view.projection = Matrix4x4::Ortho(0, float(screenWidth), 0, float(screenHeight), -1000.0f, 1000.0f);
    view.clearFlags = CameraClearFlags::Nothing;
    bool inView = false;
    int viewQueue = 0;
    while (mCache->meshes.size() < batches.size()) mCache->meshes.push_back(std::make_unique<Mesh>());
    while (mCache->materials.size() < batches.size()) mCache->materials.push_back(std::make_shared<Material>());
    for (size_t i = 0; i < batches.size(); ++i) {
        Batch& b = batches[i];
        Mesh& mesh = *mCache->meshes[i];
        mesh.Clear();
        mesh.SetVertices(std::move(b.positions));
        mesh.SetColors32(std::move(b.colors));
        mesh.SetUVs(0, std::move(b.uvs));
        mesh.SetTriangles(std::move(b.indices), IndexFormat::UInt32);
        Material& m = *mCache->materials[i];
        m = *b.base;
        m.SetMainTexture(b.texture ? b.texture : std::static_pointer_cast<Texture>(Graphic::WhiteTexture()));
        if (b.clipped) {
            m.EnableKeyword("UI_CLIP_RECT");
            m.SetVector("_ClipRect", Vector4(b.clip.XMin(), b.clip.YMin(), b.clip.XMax(), b.clip.YMax()));
        } else {
            m.DisableKeyword("UI_CLIP_RECT");
        }
        // The renderer sorts by queue inside a view: a new queue starts a new view to keep UI order.
        if (inView && m.RenderQueue() != viewQueue) {
            Renderer::EndView();
            inView = false;
        }
        if (!inView) {
            Renderer::BeginView(view);
            inView = true;
            viewQueue = m.RenderQueue();
        }
        Renderer::Draw(mesh, m, Matrix4x4::Identity());
        ++mDrawCalls;
    }
    if (inView) Renderer::EndView();
}

}  // namespace kubrin
