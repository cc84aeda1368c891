#pragma once
// VoxelBuilder: the decomposition of a model mesh into voxels and palettes,
// over plain arrays so it runs (and is tested) without a scene.
//
//   VoxelBuilder::Decompose(mesh, palette, rows, cols, out)   one pass over the triangles
//   VoxelBuilder::CheckPaletteSize(size, rows, cols)           atlas and mask limits
//   VoxelBuilder::ListByPalette(voxels, paletteSize, ...)     per-palette lists of voxel indices
//   VoxelBuilder::GetCellUV(uv, cellCR, cellSize)             into a numbers-atlas cell
//   VoxelBuilder::NumberCell(p, rows, cols)                   (column, row) of palette p's cell
//
// Besides the voxels, the pass leaves two tables for painting: triangle number
// to voxel index (a ray hit is one look-up), and per voxel the runs of
// vertices its triangles use (a fill writes only those).
//
// On request it sums up what it read from the normals and the first UV set in
// a byte per triangle (face and palette), so the same mesh decomposes again,
// alike, once those channels live on the GPU only (VoxelMeshCodes).
//
// Failures throw std::runtime_error with the game's fixed messages; what was
// built before the failure stays in `out`.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/Voxel.h"
#include "core/VoxelMap.h"
#include "engine/math/Math.h"

namespace kubrin {

class Mesh;

// What a decomposition read from a mesh's normals and first UV set: enough to
// decompose the mesh again without them. Kept per mesh, for meshes that gave
// those channels up to the GPU.
struct VoxelMeshCodes {
    static constexpr int kFaceBits = 3;
    // palette << kFaceBits | face. A type of its own, not a character type,
    // so the decomposition's stores of codes do not alias its other arrays.
    enum class Code : uint8_t {};
    static Code Make(int32_t palette, int32_t face) { return Code(palette << kFaceBits | (face & 7)); }
    static int32_t Palette(Code code) { return int32_t(uint8_t(code) >> kFaceBits); }
    static int32_t Face(Code code) { return int32_t(uint8_t(code) & 7u); }

    uint64_t geometryVersion = 0;       // of the mesh the codes were read from
    std::vector<Code> triangles;        // per triangle
    std::vector<Vector2> paletteUVs;    // per palette index - 1: its first-UV position
    std::vector<Vector2> colourUVs;     // per palette index - 1: where its colour was read

    // The codes kept for `mesh` while it lives, replacing earlier ones.
    static void Keep(const std::shared_ptr<Mesh>& mesh, std::shared_ptr<const VoxelMeshCodes> codes);
    // The codes of the mesh as it is now; null when none or its positions or indices changed since.
    static std::shared_ptr<const VoxelMeshCodes> Find(const Mesh& mesh);
};

struct VoxelMeshArrays {
    std::span<const Vector3> vertices;
    std::span<const Vector3> normals;
    std::span<const Vector2> uvs;          // first UV set: the palette texture
    std::span<const uint32_t> triangles;   // three vertex indices per triangle
    // Per palette index - 1, where its colour is read instead of at the
    // triangle's UV centroid: the arrays stand in for codes (Decode).
    std::span<const Vector2> colourUVs = {};
    // When set, the pass writes the codes of these normals and UVs here;
    // their triangles stay empty unless every triangle's first normal is
    // exactly one of the six face normals (and the palettes fit a code).
    VoxelMeshCodes* encode = nullptr;
};

// The palette texture as the decomposition reads it: one pixel per new colour.
struct PaletteImage {
    int width = 0;
    int height = 0;
    std::function<Color(int x, int y)> getPixel;
};

struct VoxelDecomposition {
    VoxelMap voxelMap;                     // key -> index in `voxels`
    std::vector<Voxel> voxels;             // in order of first appearance, which is Index order
    std::vector<int32_t> triangleVoxels;   // per triangle number, its voxel's index (-1: not reached)
    std::vector<Vector2> uv2;          // per vertex: the number UV, no highlight
    std::vector<Vector2> paletteUVs;   // per palette index - 1: its first-UV position
    std::vector<Color> palettes;       // per palette index; entry 0 is black
    std::vector<Vector2> colourUVs;    // per palette index - 1: where its colour was read
    Vector3 voxelMin{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 voxelMax{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
};

class VoxelBuilder {
public:
    static void Decompose(const VoxelMeshArrays& mesh, const PaletteImage& palette, int rows, int cols,
                          VoxelDecomposition& out);
    // Normals and first UVs that decompose as the arrays the codes were made
    // from: each triangle's first vertex gets its face normal, and its
    // vertices its palette's UV.
    static void Decode(const VoxelMeshCodes& codes, std::span<const uint32_t> triangles, size_t vertexCount,
                       std::vector<Vector3>& normals, std::vector<Vector2>& uvs);

    // The numbers atlas must have a cell per palette index (0 included), and
    // the per-palette change mask has one bit per index.
    static void CheckPaletteSize(int32_t paletteSize, int rows, int cols);

    // Groups the voxels by palette (indices into `voxels`); each palette
    // list starts in Index order, all unfilled.
    static void ListByPalette(std::vector<Voxel>& voxels, int32_t paletteSize,
                              std::vector<std::vector<int32_t>>& paletteVoxels, std::vector<int32_t>& restCounts);

    static Vector2 GetCellUV(const Vector2& uv, const Vector2& cellCR, const Vector2& cellSize) {
        return Vector2((uv.x + cellCR.x) * cellSize.x, (uv.y + cellCR.y) * cellSize.y);
    }
    // Cells run left to right, top row first, with UV origin bottom-left.
    static Vector2 NumberCell(int32_t palette, int rows, int cols) {
        return Vector2(static_cast<float>(palette % cols), static_cast<float>(rows - 1 - palette / cols));
    }
};

}  // namespace kubrin
