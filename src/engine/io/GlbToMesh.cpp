// Glb::ToMesh, apart from the file format code so the format builds (and is
// fuzzed) without the GPU side of meshes.
#include <algorithm>

#include "engine/io/Glb.h"
#include "engine/render/Mesh.h"

namespace kubrin {

std::shared_ptr<Mesh> Glb::ToMesh(GlbMesh m, std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(std::move(name));
    uint32_t maxIndex = 0;
    for (uint32_t i : m.indices) maxIndex = std::max(maxIndex, i);
    const size_t n = m.positions.size();
    mesh->SetVertices(std::move(m.positions));
    if (m.normals.size() == n) mesh->SetNormals(std::move(m.normals));
    if (m.uvs.size() == n) mesh->SetUVs(0, std::move(m.uvs));
    mesh->SetTriangles(std::move(m.indices), maxIndex > 65535 ? IndexFormat::UInt32 : IndexFormat::UInt16);
    return mesh;
}

}  // namespace kubrin
