/*
 * Groups a mesh's triangles into voxels by cube key, numbers the distinct colour UVs from 1, and
 * writes each vertex's UV into the numbers map. Decompose fills the voxel map and the palette
 * colours; ListByPalette then turns that map into a flat list and per-palette buckets, writing
 * each voxel's positions back into it. The palette limits are checked by CheckPaletteSize, which
 * neither of the other two calls. No state is kept between calls: results go to the output
 * arguments, and bad input is reported by throwing std::runtime_error.
 */
#include "core/VoxelBuilder.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kubrin {

void VoxelBuilder::Decompose(const VoxelMeshArrays& mesh, const PaletteImage& palette, int rows, int cols,
                             VoxelDecomposition& out) {
    const auto& vertices = mesh.vertices;
    const auto& normals = mesh.normals;
    const auto& uvs = mesh.uvs;
    const auto& triangles = mesh.triangles;
    // These first checks run before the output is touched; a throw from inside the loop leaves it
    // partly filled.
    if (triangles.empty()) throw std::runtime_error("model mesh has no triangles.");
    if (normals.size() != vertices.size() || uvs.size() != vertices.size())
        throw std::runtime_error("model mesh has no normals or UVs: vertices=" + std::to_string(vertices.size()) +
                                 " normals=" + std::to_string(normals.size()) + " uvs=" + std::to_string(uvs.size()));

    // Entry 0 is a black placeholder, so the 1-based palette numbers index this list directly.
    out.palettes.assign(1, Color(0.0f, 0.0f, 0.0f, 1.0f));
    out.voxelMap.Clear();
    // About two triangles per visible face and two faces per visible voxel.
    out.voxelMap.Reserve(triangles.size() / 4 + 1);
    out.uv2.assign(uvs.size(), Vector2::Zero());
    out.paletteUVs.clear();
    // The bounds start inverted at the float limits, so the first vertex replaces both.
    out.voxelMin = Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    out.voxelMax = -out.voxelMin;

    // Columns divide the width and rows the height: 4 rows by 8 columns give cells of 0.125 by
    // 0.25.
    const Vector2 cellSize(1.0f / static_cast<float>(cols), 1.0f / static_cast<float>(rows));
    const size_t vertexCount = vertices.size();
    std::array<Vector2, 3> cellUVs;
    Vector2 lastUV;
    int32_t lastPalette = 0;
    Voxel* lastVoxel = nullptr;
    int32_t lastKey = 0;
    // One or two leftover indices at the end are ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const uint32_t i0 = triangles[i], i1 = triangles[i + 1], i2 = triangles[i + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            throw std::runtime_error("model mesh has a triangle index out of range: triangle=" + std::to_string(i / 3));
        const Vector3& a = vertices[i0];
        const Vector3& b = vertices[i1];
        const Vector3& c = vertices[i2];
        const Vector3& normal = normals[i0];
        const int32_t key = Voxel::GetVoxelHash(a, b, c, normal);
        if (key == Voxel::OutOfRangeHash)
            throw std::runtime_error("voxel is outside the model size limit: triangle=" + std::to_string(i / 3));
        // The two triangles of a face carry the same colour UV: skip the
        // search when it repeats exactly (the list only grows at its end, so
        // the first match cannot change).
        const Vector2 m = Voxel::GetPaletteUV(uvs[i0], uvs[i1], uvs[i2]);
        // Palette 0 means no search has run yet, so the initial lastUV is never taken for a match.
        if (lastPalette == 0 || m.x != lastUV.x || m.y != lastUV.y) {
            lastPalette = Voxel::FindPaletteUV(m, out.paletteUVs);
            lastUV = m;
        }
        const int32_t p = lastPalette;

        // Triangles of one cube mostly come one after another.
        if (lastVoxel == nullptr || key != lastKey) {
            // The pointer is reused only until the next FindOrAdd, so it need not outlive a change
            // to the map. The null test is needed because 0 is itself a possible key.
            lastVoxel = &out.voxelMap.FindOrAdd(key);
            lastKey = key;
        }
        Voxel& voxel = *lastVoxel;
        // Palette 0 marks a voxel just added; after that, its triangles must all agree on one
        // colour.
        if (voxel.Palette != 0 && voxel.Palette != p)
            throw std::runtime_error("voxel palette is not matched: " + std::to_string(voxel.Palette) + " -> " +
                                     std::to_string(p));
        voxel.Palette = p;
        voxel.AddTriangleIndex3(static_cast<int32_t>(i), normal);

        out.voxelMin = Vector3::Min(Vector3::Min(Vector3::Min(out.voxelMin, a), b), c);
        out.voxelMax = Vector3::Max(Vector3::Max(Vector3::Max(out.voxelMax, a), b), c);

        Voxel::GetUV2(a, b, c, normal, cellUVs);
        const Vector2 cell = NumberCell(p, rows, cols);
        out.uv2[i0] = GetCellUV(cellUVs[0], cell, cellSize);
        out.uv2[i1] = GetCellUV(cellUVs[1], cell, cellSize);
        out.uv2[i2] = GetCellUV(cellUVs[2], cell, cellSize);

        // New palette numbers rise by one, so p equals the list size exactly when its colour is
        // missing. The first triangle of a palette supplies the colour, sampled at its UV
        // centroid: 0.25 across a width of 256 reads column 64.
        if (static_cast<size_t>(p) >= out.palettes.size()) {
            const Vector2 centroid = (uvs[i0] + uvs[i1] + uvs[i2]) / 3.0f;
            const int x = static_cast<int>(std::nearbyint(centroid.x * static_cast<float>(palette.width)));
            const int y = static_cast<int>(std::nearbyint(centroid.y * static_cast<float>(palette.height)));
            out.palettes.push_back(palette.getPixel ? palette.getPixel(x, y) : Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
}

void VoxelBuilder::CheckPaletteSize(int32_t paletteSize, int rows, int cols) {
    // The product is widened to 64 bits so large grids don't overflow. A 5 by 6 grid refuses a
    // size of 31; a 4 by 8 grid accepts 31, but 32 fails the next test.
    if (static_cast<int64_t>(rows) * cols < paletteSize)
        throw std::runtime_error("numbers map is too small: paletteSize=" + std::to_string(paletteSize));
    if (paletteSize >= 32)
        throw std::runtime_error("paletteSize=" + std::to_string(paletteSize) + " is not less than 32.");
}

void VoxelBuilder::ListByPalette(const VoxelMap& voxelMap, int32_t paletteSize, std::vector<VoxelRef>& voxels,
                                 std::vector<std::vector<VoxelRef>>& paletteVoxels, std::vector<int32_t>& restCounts) {
    // The size must exceed the largest palette number, since those numbers index both lists. After
    // Decompose, bucket 0 stays empty.
    paletteVoxels.assign(static_cast<size_t>(paletteSize), {});
    restCounts.assign(static_cast<size_t>(paletteSize), 0);
    voxels.clear();
    voxels.reserve(voxelMap.Count());
    for (const VoxelRef& voxel : voxelMap) {
        voxel->Index = static_cast<int32_t>(voxels.size());
        voxels.push_back(voxel);
        auto& list = paletteVoxels[static_cast<size_t>(voxel->Palette)];
        // Taken before the push, the size is the slot the voxel is about to occupy: the third
        // voxel of a palette gets slot 2.
        voxel->mPaletteSlot = static_cast<int32_t>(list.size());
        list.push_back(voxel);
        ++restCounts[static_cast<size_t>(voxel->Palette)];
    }
}

}  // namespace kubrin
