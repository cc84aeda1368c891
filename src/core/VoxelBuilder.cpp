#include "core/VoxelBuilder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "core/Check.h"

namespace kubrin {

void VoxelBuilder::Decompose(const VoxelMeshArrays& mesh, const PaletteImage& palette, int rows, int cols,
                             VoxelDecomposition& out) {
    const auto& vertices = mesh.vertices;
    const auto& normals = mesh.normals;
    const auto& uvs = mesh.uvs;
    const auto& triangles = mesh.triangles;
    // Emptied first, so a refused mesh leaves nothing of an earlier one; the
    // containers keep their storage, so decomposing a model again (or the
    // next one) touches no fresh memory.
    const size_t triangleCount = triangles.size() / 3;
    out.palettes.assign(1, Color(0.0f, 0.0f, 0.0f, 1.0f));
    out.voxelMap.Clear();
    out.voxels.clear();
    out.triangleVoxels.clear();
    out.uv2.clear();
    out.paletteUVs.clear();
    out.colourUVs.clear();
    out.voxelMin = Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    out.voxelMax = -out.voxelMin;
    Check(!triangles.empty(), "model mesh has no triangles.");
    Check(normals.size() == vertices.size() && uvs.size() == vertices.size(), "model mesh has no normals or UVs: vertices=",
          vertices.size(), " normals=", normals.size(), " uvs=", uvs.size());
    // Codes of this pass, for a later one without the normals and first UVs.
    VoxelMeshCodes* const encoded = mesh.encode;
    VoxelMeshCodes::Code* codesOut = nullptr;
    if (encoded) {
        encoded->triangles.resize(triangleCount);
        codesOut = encoded->triangles.data();
    }
    bool exact = true;

    // Packed models have three to eight triangles per voxel (one to four
    // faces of two each); the map stays at most half full at four. Storage
    // kept from an earlier model is used as it is.
    out.voxelMap.Reserve(triangleCount / 4 + 1);
    if (out.voxels.capacity() == 0) out.voxels.reserve(triangleCount / 3 + 1);
    out.triangleVoxels.assign(triangleCount, -1);
    out.uv2.assign(uvs.size(), Vector2::Zero());

    const Vector2 cellSize(1.0f / static_cast<float>(cols), 1.0f / static_cast<float>(rows));
    const size_t vertexCount = vertices.size();
    std::array<Vector2, 3> cellUVs;
    Vector2 lastUV, lastCell;
    int32_t lastPalette = 0;
    struct PaletteGuess {
        uint64_t bits = 0;
        int32_t palette = 0;   // 0: empty
    };
    std::array<PaletteGuess, 64> guesses{};
    int32_t lastVoxel = -1;
    int32_t lastKey = 0;
    // Voxels whose vertices are not one run; their runs are built at the end.
    std::vector<int32_t> scattered;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const uint32_t i0 = triangles[i], i1 = triangles[i + 1], i2 = triangles[i + 2];
        Check(i0 < vertexCount && i1 < vertexCount && i2 < vertexCount,
              "model mesh has a triangle index out of range: triangle=", i / 3);
        const Vector3& a = vertices[i0];
        const Vector3& b = vertices[i1];
        const Vector3& c = vertices[i2];
        const Vector3& normal = normals[i0];
        // The face diagonal gives both the key and the face centre.
        const Vector3* p0 = nullptr;
        const Vector3* p1 = nullptr;
        if (Voxel::IsFaceDiagonal(a, b)) p0 = &a, p1 = &b;
        else if (Voxel::IsFaceDiagonal(b, c)) p0 = &b, p1 = &c;
        else if (Voxel::IsFaceDiagonal(a, c)) p0 = &a, p1 = &c;
        const int32_t key = p0 ? Voxel::VoxelHash(*p0, *p1, normal) : -1;
        Check(key != Voxel::OutOfRangeHash, "voxel is outside the model size limit: triangle=", i / 3);
        // The two triangles of a face carry the same colour UV: skip the
        // search when it repeats exactly (the list only grows at its end, so
        // the first match cannot change).
        const Vector2 m = Voxel::GetPaletteUV(uvs[i0], uvs[i1], uvs[i2]);
        if (lastPalette == 0 || m.x != lastUV.x || m.y != lastUV.y) {
            // The same colour UV always finds the same entry, so the last
            // few are remembered by their bits.
            const uint64_t bits = uint64_t{std::bit_cast<uint32_t>(m.x)} << 32 | std::bit_cast<uint32_t>(m.y);
            PaletteGuess& guess = guesses[(bits * 0x9E3779B97F4A7C15ull) >> 58];
            if (guess.palette == 0 || guess.bits != bits) guess = {bits, Voxel::FindPaletteUV(m, out.paletteUVs)};
            lastPalette = guess.palette;
            lastUV = m;
            lastCell = NumberCell(lastPalette, rows, cols);
        }
        const int32_t p = lastPalette;

        // Triangles of one cube mostly come one after another.
        if (lastVoxel < 0 || key != lastKey) {
            const auto [index, added] = out.voxelMap.FindOrAdd(key, static_cast<int32_t>(out.voxels.size()));
            if (added) {
                out.voxels.emplace_back(key);
                out.voxels.back().Index = index;
            }
            lastVoxel = index;
            lastKey = key;
        }
        Voxel& voxel = out.voxels[static_cast<size_t>(lastVoxel)];
        Check(voxel.Palette == 0 || voxel.Palette == p, "voxel palette is not matched: ", voxel.Palette, " -> ", p);
        voxel.Palette = p;
        // As AddTriangleIndex3, with the face direction kept for the number UVs.
        const int32_t face = Voxel::GetNormalIndex(normal);
        voxel.mTriangleIndex3s.push_back(static_cast<int32_t>(i));
        if (face >= 0) voxel.FaceFlags |= 1 << face;
        out.triangleVoxels[i / 3] = lastVoxel;
        if (codesOut) {
            // Bit-exact face normals only, so the codes give back the same
            // keys: one component non-zero and +-1. Branch-free, as faces change
            // from one triangle pair to the next.
            exact &= (face >= 0) & (std::fabs(normal.x) + std::fabs(normal.y) + std::fabs(normal.z) == 1.0f);
            codesOut[i / 3] = VoxelMeshCodes::Make(p, face);
        }
        // In ascending order, so a face that follows the voxel's last one
        // (whatever corner its triangle starts at) extends the run.
        VertexRangeList& ranges = voxel.mVertexRanges;
        const uint32_t lo = std::min({i0, i1, i2}), hi = std::max({i0, i1, i2});
        const uint32_t mid = i0 ^ i1 ^ i2 ^ lo ^ hi;
        if (ranges.Ranges().size() <= 1 && !(ranges.Extend(lo) && ranges.Extend(mid) && ranges.Extend(hi))) {
            scattered.push_back(lastVoxel);
            static constexpr VertexRange kUnbuilt[2] = {};
            ranges.Assign(kUnbuilt);   // more than one run: built at the end
        }

        out.voxelMin = Vector3::Min(Vector3::Min(Vector3::Min(out.voxelMin, a), b), c);
        out.voxelMax = Vector3::Max(Vector3::Max(Vector3::Max(out.voxelMax, a), b), c);

        Voxel::GetUV2(a, b, c, face, p0 ? (*p0 + *p1) / 2.0f : Vector3::Zero(), cellUVs);
        out.uv2[i0] = GetCellUV(cellUVs[0], lastCell, cellSize);
        out.uv2[i1] = GetCellUV(cellUVs[1], lastCell, cellSize);
        out.uv2[i2] = GetCellUV(cellUVs[2], lastCell, cellSize);

        if (static_cast<size_t>(p) >= out.palettes.size()) {
            // Read where the first pass read it, when these UVs stand in for codes.
            const Vector2 centroid = mesh.colourUVs.size() >= static_cast<size_t>(p)
                                         ? mesh.colourUVs[static_cast<size_t>(p - 1)]
                                         : (uvs[i0] + uvs[i1] + uvs[i2]) / 3.0f;
            out.colourUVs.push_back(centroid);
            const int x = static_cast<int>(std::nearbyint(centroid.x * static_cast<float>(palette.width)));
            const int y = static_cast<int>(std::nearbyint(centroid.y * static_cast<float>(palette.height)));
            out.palettes.push_back(palette.getPixel ? palette.getPixel(x, y) : Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }

    if (encoded) {
        encoded->paletteUVs = out.paletteUVs;
        encoded->colourUVs = out.colourUVs;
        if (!exact || out.paletteUVs.size() >= 32) encoded->triangles.clear();
    }

    // What the guess, or a bigger model before, left over goes back.
    auto fit = [](auto& list) {
        if (list.capacity() - list.size() > list.size() / 4) list.shrink_to_fit();
    };
    fit(out.voxels);
    fit(out.triangleVoxels);
    fit(out.uv2);
    out.voxelMap.ShrinkToFit();

    // Meshes that share vertices between faces, or order them otherwise:
    // the runs of each such voxel from its whole vertex set.
    std::vector<uint32_t> used;
    std::vector<VertexRange> runs;
    for (int32_t index : scattered) {
        Voxel& voxel = out.voxels[static_cast<size_t>(index)];
        used.clear();
        for (int32_t i : voxel.mTriangleIndex3s)
            for (int k = 0; k < 3; ++k) used.push_back(triangles[static_cast<size_t>(i + k)]);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        runs.clear();
        for (uint32_t v : used) {
            if (!runs.empty() && runs.back().first + runs.back().count == v) ++runs.back().count;
            else runs.push_back({v, 1});
        }
        voxel.mVertexRanges.Assign(runs);
    }
}

void VoxelBuilder::Decode(const VoxelMeshCodes& codes, std::span<const uint32_t> triangles, size_t vertexCount,
                          std::vector<Vector3>& normals, std::vector<Vector2>& uvs) {
    normals.assign(vertexCount, Vector3::Zero());
    uvs.assign(vertexCount, Vector2::Zero());
    const size_t count = std::min(codes.triangles.size(), triangles.size() / 3);
    for (size_t t = 0; t < count; ++t) {
        const VoxelMeshCodes::Code code = codes.triangles[t];
        const size_t p = static_cast<size_t>(VoxelMeshCodes::Palette(code));
        const Vector2 uv = p >= 1 && p <= codes.paletteUVs.size() ? codes.paletteUVs[p - 1] : Vector2::Zero();
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t v = triangles[3 * t + k];
            if (v >= vertexCount) continue;
            uvs[v] = uv;
            // The first vertex's normal is the one read; the others only light.
            if (k == 0) normals[v] = Voxel::Normals[static_cast<size_t>(VoxelMeshCodes::Face(code) % Voxel::Faces)];
        }
    }
}

void VoxelBuilder::CheckPaletteSize(int32_t paletteSize, int rows, int cols) {
    Check(static_cast<int64_t>(rows) * cols >= paletteSize, "numbers map is too small: paletteSize=", paletteSize);
    Check(paletteSize < 32, "paletteSize=", paletteSize, " is not less than 32.");
}

void VoxelBuilder::ListByPalette(std::vector<Voxel>& voxels, int32_t paletteSize,
                                 std::vector<std::vector<int32_t>>& paletteVoxels, std::vector<int32_t>& restCounts) {
    // The lists keep their storage from the last model.
    paletteVoxels.resize(static_cast<size_t>(paletteSize));
    for (auto& list : paletteVoxels) list.clear();
    restCounts.assign(static_cast<size_t>(paletteSize), 0);
    for (const Voxel& voxel : voxels) ++restCounts[static_cast<size_t>(voxel.Palette)];
    for (size_t p = 0; p < paletteVoxels.size(); ++p) paletteVoxels[p].reserve(static_cast<size_t>(restCounts[p]));
    for (size_t i = 0; i < voxels.size(); ++i) {
        Voxel& voxel = voxels[i];
        voxel.Index = static_cast<int32_t>(i);
        auto& list = paletteVoxels[static_cast<size_t>(voxel.Palette)];
        voxel.mPaletteSlot = static_cast<int32_t>(list.size());
        list.push_back(static_cast<int32_t>(i));
    }
}

}  // namespace kubrin
