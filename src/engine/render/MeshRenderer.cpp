/*
 * Keeps a process-wide list of enabled mesh renderers, manages the materials each one draws with,
 * and computes its world-space box. OnEnable and OnDisable maintain the list that All() exposes.
 * The material methods switch slot 0 between a shared material and a private copy, and mOwnsFirst
 * records which it holds.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/render/MeshFilter.h"
#include "engine/scene/Node.h"

namespace kubrin {

namespace {
std::vector<MeshRenderer*>& Registry() {
    static std::vector<MeshRenderer*> all;
    return all;
}
}  // namespace

MeshRenderer::MeshRenderer() = default;
MeshRenderer::MeshRenderer(std::shared_ptr<Material> material) {
    if (material) mMaterials.push_back(std::move(material));
}
MeshRenderer::~MeshRenderer() { std::erase(Registry(), this); }

void MeshRenderer::OnEnable() {
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}
void MeshRenderer::OnDisable() { std::erase(Registry(), this); }

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Registry(); }

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (mMaterials.empty())
        mMaterials.push_back(std::move(material));
    else
        mMaterials[0] = std::move(material);
    mOwnsFirst = false;
}

// The first call swaps slot 0 for a copy, so later edits stay with this renderer; further calls
// return that same copy. The result is null when there is no first material.
std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    if (mMaterials.empty()) return nullptr;
    if (!mOwnsFirst && mMaterials[0]) {
        auto copy = std::make_shared<Material>(*mMaterials[0]);
        copy->SetName(mMaterials[0]->Name() + " (Instance)");
        mMaterials[0] = std::move(copy);
        mOwnsFirst = true;
    }
    return mMaterials[0];
}

Bounds MeshRenderer::GetBounds() const {
    const Node& node = GetNode();
    auto* filter = node.GetComponent<MeshFilter>();
    if (!filter || !filter->SharedMesh()) return Bounds(node.Position(), Vector3::Zero());
    const Bounds local = filter->SharedMesh()->GetBounds();
    const Matrix4x4& m = node.LocalToWorldMatrix();
    Bounds world(m.MultiplyPoint3x4(local.center), Vector3::Zero());
    // Bits 0, 1 and 2 of i pick the sign on x, y and z, so i = 5 gives (+x, -y, +z). Every corner
    // is transformed because after a rotation any of them can be the outermost.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(i & 1 ? local.extents.x : -local.extents.x, i & 2 ? local.extents.y : -local.extents.y,
                             i & 4 ? local.extents.z : -local.extents.z);
        world.Encapsulate(m.MultiplyPoint3x4(local.center + corner));
    }
    return world;
}

}  // namespace kubrin
