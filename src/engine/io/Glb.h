#pragma once
// Binary glTF 2.0 (.glb) for voxel meshes: one triangle primitive with
// POSITION, NORMAL, TEXCOORD_0 and 16- or 32-bit indices.
//
//   GlbMesh m; std::string error;
//   if (!Glb::Read(bytes, m, error)) ...        // untrusted input: errors, never a crash
//   auto mesh = Glb::ToMesh(m, "cat");          // a kubrin::Mesh
//   std::vector<uint8_t> file = Glb::Write(m, "cat", "palette.png");
//
// The file is valid glTF in glTF's own convention (right-handed, counter-
// clockwise fronts, UV origin at the top left), so other viewers show it
// unmirrored: Write negates z (positions and normals), reverses each
// triangle's winding and flips v; Read undoes all three, exactly for the
// values our packer writes.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kubrin {

class Mesh;

struct GlbMesh {
    std::vector<Vector3> positions;   // our left-handed mesh space
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;         // UV origin bottom left
    std::vector<uint32_t> indices;    // three per triangle, our winding
};

class Glb {
public:
    // Largest file Read accepts (a voxel model is far smaller).
    static constexpr size_t kMaxBytes = size_t(256) << 20;

    static bool Read(std::span<const uint8_t> bytes, GlbMesh& out, std::string& error);
    // `imageUri` (may be empty) names the palette texture beside the file for
    // other viewers; our reader does not need it.
    static std::vector<uint8_t> Write(const GlbMesh& mesh, std::string_view name, std::string_view imageUri) {
        return Write(mesh.positions, mesh.normals, mesh.uvs, mesh.indices, name, imageUri);
    }
    static std::vector<uint8_t> Write(std::span<const Vector3> positions, std::span<const Vector3> normals,
                                      std::span<const Vector2> uvs, std::span<const uint32_t> indices,
                                      std::string_view name, std::string_view imageUri);
    // 16-bit indices when every index fits, else 32-bit.
    static std::shared_ptr<Mesh> ToMesh(GlbMesh mesh, std::string name);
};

}  // namespace kubrin
