// The codes of meshes whose normals and first UVs live on the GPU only, kept
// as long as their mesh lives: a mesh shared by models (a bundle hands out
// one object per entry) or reset again (cleared, or opened again) decomposes
// from them.
#include <algorithm>

#include "core/VoxelBuilder.h"
#include "engine/render/Mesh.h"

namespace kubrin {

namespace {

struct Kept {
    const Mesh* key = nullptr;
    std::weak_ptr<Mesh> mesh;
    std::shared_ptr<const VoxelMeshCodes> codes;
};

std::vector<Kept>& Registry() {
    static std::vector<Kept> kept;
    return kept;
}

void Prune(std::vector<Kept>& kept) {
    std::erase_if(kept, [](const Kept& k) { return k.mesh.expired(); });
}

}  // namespace

void VoxelMeshCodes::Keep(const std::shared_ptr<Mesh>& mesh, std::shared_ptr<const VoxelMeshCodes> codes) {
    if (!mesh) return;
    std::vector<Kept>& kept = Registry();
    Prune(kept);
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.key == mesh.get(); });
    if (it != kept.end()) it->codes = std::move(codes);
    else kept.push_back({mesh.get(), mesh, std::move(codes)});
}

std::shared_ptr<const VoxelMeshCodes> VoxelMeshCodes::Find(const Mesh& mesh) {
    std::vector<Kept>& kept = Registry();
    Prune(kept);   // a dead mesh's address may be a new mesh's
    for (const Kept& k : kept)
        if (k.key == &mesh) return k.codes && k.codes->geometryVersion == mesh.GeometryVersion() ? k.codes : nullptr;
    return nullptr;
}

}  // namespace kubrin
