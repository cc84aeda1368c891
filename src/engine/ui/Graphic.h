#pragma once
// Graphic: the base of everything the UI draws (Image, RawImage, Text).
//
//   graphic->SetColor(c)          vertex colour (multiplied with the texture)
//   graphic->SetMaterial(m)       default: the shader "UI/Default"
//   graphic->raycastTarget        whether touches stop here
//   graphic->SetCanvasAlpha(a)    extra alpha of its own (toggle checkmarks, fades)
//   graphic->SetTint(c)           state tint (buttons); multiplies the colour
//
// Meshes are built in the node's local frame (canvas units) by PopulateMesh;
// the UI renderer transforms them into screen pixels and batches them.
// RectMask2D clips the graphics below it to its rectangle.
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace kubrin {

class Canvas;
class Material;
class Texture;
class Texture2D;

struct UiVertex {
    Vector3 position;   // node-local, canvas units
    Color color;
    Vector2 uv;
};

// A graphic's mesh: runs of quads, each run with its own texture.
class UiMeshBuilder {
public:
    struct Part {
        std::shared_ptr<Texture> texture;
        std::vector<UiVertex> vertices;
        std::vector<uint32_t> indices;
    };
    // An Alpha8 texture samples as white x coverage, so glyph pages need nothing of their own.
    void SetTexture(std::shared_ptr<Texture> texture);
    // Corners counter-clockwise from the bottom-left.
    void AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br);
    void AddQuad(const Rect& rect, const Rect& uv, const Color& color);
    void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
    const std::vector<Part>& Parts() const { return mParts; }
    std::vector<Part>& Parts() { return mParts; }
    void Clear() { mParts.clear(); }
    size_t VertexCount() const;

private:
    Part& Current();
    std::vector<Part> mParts;
    std::shared_ptr<Texture> mTexture;
};

class Graphic : public Behaviour, public ILayoutElement {
public:
    bool raycastTarget = true;

    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }
    const std::shared_ptr<Material>& GetMaterial() const { return mMaterial; }   // null: "UI/Default"
    void SetMaterial(std::shared_ptr<Material> material) { mMaterial = std::move(material); }
    float CanvasAlpha() const { return mCanvasAlpha; }
    void SetCanvasAlpha(float alpha) { mCanvasAlpha = alpha; }
    const Color& Tint() const { return mTint; }
    void SetTint(const Color& tint) { mTint = tint; }

    RectTransform& GetRectTransform() { return RectTransform::Add(GetNode()); }
    const RectTransform* GetRectTransformIfAny() const { return RectTransform::Of(GetNode()); }
    Canvas* GetCanvas() const;   // the nearest canvas above (or on) the node

    // The mesh, in the node's local frame; colours already include GetColor().
    virtual void PopulateMesh(UiMeshBuilder& mesh);
    // True when the mesh never leaves the node's rectangle, so the renderer may
    // skip building it while the rectangle is off screen or clipped away.
    virtual bool MeshInsideRect() const { return false; }
    // Whether a touch at this screen point lands on the graphic (rectangle test).
    virtual bool Raycast(Vector2 screenPoint) const;
    void SetLayoutDirty();

    static const std::shared_ptr<Texture2D>& WhiteTexture();

protected:
    void OnEnable() override { SetLayoutDirty(); }
    void OnDisable() override { SetLayoutDirty(); }
    Color mColor = Color::White();
    std::shared_ptr<Material> mMaterial;
    float mCanvasAlpha = 1.0f;
    Color mTint = Color::White();
};

// Clips the graphics below it to its rectangle.
class RectMask2D : public Behaviour {
public:
    static void Describe(ComponentType<RectMask2D>& type);
};

// A mask with a graphic: clips like RectMask2D (masks are rectangular) and
// shows its own graphic unless showMaskGraphic is off.
class Mask : public Behaviour {
public:
    bool showMaskGraphic = true;
    static void Describe(ComponentType<Mask>& type);
};

}  // namespace kubrin
