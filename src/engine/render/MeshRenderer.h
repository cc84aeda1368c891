#pragma once
// MeshRenderer: draws the node's MeshFilter mesh with its materials, for
// every camera whose culling mask holds the node's layer.
//
//   auto* r = node->AddComponent<MeshRenderer>(material);
//   r->SharedMaterial()              the first material, shared with whoever else holds it
//   r->GetMaterial()                 this renderer's own copy (made on first call), as
//                                    the engines' `material` property does
//   r->OnWillRenderObject().Add(...) called with the camera just before it draws this renderer
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/runtime/Multicast.h"
#include "engine/scene/Component.h"

namespace kubrin {

class Camera;
template <class T>
class ComponentType;

class MeshRenderer : public Behaviour {
public:
    MeshRenderer();
    explicit MeshRenderer(std::shared_ptr<Material> material);
    static void Describe(ComponentType<MeshRenderer>& type);   // "materials", "material" (SceneComponents.cpp)
    ~MeshRenderer() override;

    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return mMaterials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { mMaterials = std::move(materials); }
    std::shared_ptr<Material> SharedMaterial() const { return mMaterials.empty() ? nullptr : mMaterials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own instance of the first material (copied once).
    std::shared_ptr<Material> GetMaterial();

    // World-space box around the mesh; empty at the node's position without a mesh.
    Bounds GetBounds() const;

    Multicast<Camera&>& OnWillRenderObject() { return mOnWillRender; }

    // Every live renderer (the renderer walks them per camera).
    static const std::vector<MeshRenderer*>& All();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::shared_ptr<Material>> mMaterials;
    bool mOwnsFirst = false;   // mMaterials[0] is this renderer's instance
    Multicast<Camera&> mOnWillRender;
};

}  // namespace kubrin
