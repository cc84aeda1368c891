#pragma once
// Builds voxel model meshes the way the packer writes them: every visible
// face a unit square of two triangles with four vertices of its own, the
// corner order and winding of the cube template, and each face's first UV at
// the centre of its colour's 2 x 2 texel block in a one-row palette texture.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Voxel.h"
#include "core/VoxelBuilder.h"
#include "engine/math/Math.h"

namespace kubrin::test {

struct CubeMesh {
    int colourCount = 1;   // palette texture is 2 * colourCount x 2 texels
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> triangles;

    explicit CubeMesh(int colours = 1) : colourCount(colours) {}

    Vector2 ColourUV(int colour) const {
        return Vector2((2.0f * static_cast<float>(colour) + 1.0f) / (2.0f * static_cast<float>(colourCount)), 0.5f);
    }

    // One face (0..5) of the cube centred at `centre` (a half-grid point).
    void AddFace(const Vector3& centre, int face, int colour) { AddFaceUV(centre, face, ColourUV(colour)); }
    void AddFaceUV(const Vector3& centre, int face, const Vector2& uv) {
        Voxel::CreateCube2x();
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (int corner = 0; corner < Voxel::VerticePerFace; ++corner) {
            vertices.push_back(centre + Voxel::sCube2xVertices[face][corner] * 0.5f);
            normals.push_back(Voxel::Normals[face]);
            uvs.push_back(uv);
        }
        for (int32_t index : Voxel::sCube2xTriangles[face]) triangles.push_back(base + static_cast<uint32_t>(index));
    }
    void AddCube(const Vector3& centre, int colour, int faceMask = 0x3F) {
        for (int face = 0; face < Voxel::Faces; ++face)
            if (faceMask & (1 << face)) AddFace(centre, face, colour);
    }

    // The outer surface of a solid: every cell (integer x, y, z within
    // -extent..extent, centred at (x + 0.5, y + 0.5, z + 0.5)) for which
    // `filled` holds, with the faces between two filled cells left out.
    void AddSolid(int extent, const std::function<bool(int, int, int)>& filled,
                  const std::function<int(int, int, int)>& colour) {
        static const int step[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        for (int x = -extent; x <= extent; ++x)
            for (int y = -extent; y <= extent; ++y)
                for (int z = -extent; z <= extent; ++z) {
                    if (!filled(x, y, z)) continue;
                    int mask = 0;
                    for (int k = 0; k < 6; ++k)
                        if (!filled(x + step[k][0], y + step[k][1], z + step[k][2])) mask |= 1 << k;
                    if (mask) AddCube({x + 0.5f, y + 0.5f, z + 0.5f}, colour(x, y, z), mask);
                }
    }

    // A ball of about 4 pi r^2 visible voxels in up to `colours` colours
    // (bands that change with height and longitude).
    static CubeMesh Ball(int radius, int colours) {
        CubeMesh mesh(colours);
        const int r2 = radius * radius;
        mesh.AddSolid(radius + 1, [r2](int x, int y, int z) { return x * x + y * y + z * z <= r2; },
                      [radius, colours](int x, int y, int z) {
                          return ((y + radius) / 5 + (x + radius) / 23 + (z > 0 ? 1 : 0)) % colours;
                      });
        return mesh;
    }

    VoxelMeshArrays Arrays() const { return {vertices, normals, uvs, triangles}; }

    // Colour j of the palette texture, distinct per colour and exact in 8 bits.
    static Color ColourOf(int colour) {
        return Color(static_cast<float>(colour + 1) / 255.0f, static_cast<float>(2 * colour) / 255.0f, 0.2f, 1.0f);
    }
    // Reads as the texture would: colour j fills texel columns 2j and 2j + 1;
    // anything else (a misplaced read) is magenta.
    PaletteImage Palette() const {
        PaletteImage image;
        image.width = 2 * colourCount;
        image.height = 2;
        image.getPixel = [w = image.width](int x, int y) {
            if (x < 0 || x >= w || y < 0 || y >= 2) return Color(1.0f, 0.0f, 1.0f, 1.0f);
            return ColourOf(x / 2);
        };
        return image;
    }
};

}  // namespace kubrin::test
