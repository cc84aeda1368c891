#pragma once
// Voxel: one cube of a model, found by grouping the mesh's triangles by the
// cube they belong to.
//
//   Voxel v(key);                          key = OriginHash, Origin decoded from it
//   Voxel::GetVoxelHash(a, b, c, normal)   the key of a triangle (-1: no face diagonal)
//   Voxel::GetPalette(t0, t1, t2, uvs)     1-based palette index of a triangle's colour UV
//   Voxel::GetUV2(a, b, c, normal, out)    cell-local number UVs, turned per face
//   Voxel::CreateCube2x()                  the side-2 cube template the replay builds with
//
// Face directions, everywhere in the colouring core: 0 -x, 1 +x, 2 -y, 3 +y,
// 4 -z, 5 +z; the opposite of face k is k ^ 1.
//
// Key layout: bits 20-29, 10-19 and 0-9 hold the doubled cube centre's x, y
// and z, each rounded (ties to even) and offset by 512, so centres must lie
// within -256..255.5 mesh units.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MathUtil.h"
#include "core/TriangleIndexList.h"
#include "engine/math/Math.h"

namespace kubrin {

class Voxel {
public:
    static constexpr int Faces = 6;
    static constexpr int HashShift = 10;
    static constexpr int HashOffset = 512;
    static constexpr int VerticePerFace = 4;
    static constexpr int IndexPerFace = 6;
    // Returned by VoxelHash for a point outside the key's range: no voxel
    // ever has this key, so such triangles can be refused instead of
    // silently sharing a key with another cube.
    static constexpr int32_t OutOfRangeHash = INT32_MIN;

    static constexpr std::array<Vector3, Faces> Normals = {{
        {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
        {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f},
    }};

    explicit Voxel(int32_t originHash);

    // [SECTION] State (Filled last: it sits in the vertex runs' padding)
    int32_t Palette = 0;      // 1-based; 0 until the first triangle is assigned
    int32_t Index = 0;        // position in the game's voxel list
    int32_t OriginHash = 0;
    Vector3 Origin;           // cube centre in mesh space
    int32_t FaceFlags = 0;    // bit k: a triangle facing direction k belongs here
    // Where this voxel sits in its palette's voxel list, so filling swaps it
    // without searching the list.
    int32_t mPaletteSlot = -1;
    // Position of each triangle's first index in the mesh's index array, in mesh order.
    TriangleIndexList mTriangleIndex3s;
    // The vertices of those triangles, as runs of consecutive vertex numbers:
    // what a fill or a highlight writes in the second UV set.
    // A potentially-overlapping member, so the flag below takes its tail
    // padding: a voxel is 64 bytes, not 72 (models have tens of thousands).
    [[no_unique_address]] VertexRangeList mVertexRanges;
    bool Filled = false;    // the voxel has been painted

    // [SECTION] Triangles
    void AddTriangleIndex3(int32_t index3, const Vector3& normal);
    const TriangleIndexList& GetTriangleIndex3s() const { return mTriangleIndex3s; }

    std::string ToString() const;   // "Voxel:(x, y, z)"

    // [SECTION] Faces and keys
    static int32_t GetNormalIndex(const Vector3& normal) {   // -1 when no axis dominates
        if (normal.x < -0.5f) return 0;
        if (normal.x > 0.5f) return 1;
        if (normal.y < -0.5f) return 2;
        if (normal.y > 0.5f) return 3;
        if (normal.z < -0.5f) return 4;
        if (normal.z > 0.5f) return 5;
        return -1;
    }
    static int32_t GetNegNormalIndex(int32_t index) { return index ^ 1; }
    static bool IsFaceDiagonal(const Vector3& a, const Vector3& b) {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) > 1.5f;
    }
    static bool IsUVDiagonal(const Vector2& a, const Vector2& b) {
        return MathUtil::IsZero(a.x - b.x) && MathUtil::IsZero(a.y - b.y);
    }
    static int32_t VoxelHash(const Vector3& a, const Vector3& b, const Vector3& normal) {
        // a + b is twice the face centre; stepping back by the normal reaches
        // twice the cube centre.
        const Vector3 doubled = a + b - normal;
        int32_t x, y, z;
        if (!KeyField(doubled.x, x) || !KeyField(doubled.y, y) || !KeyField(doubled.z, z)) return OutOfRangeHash;
        return (x << (2 * HashShift)) | (y << HashShift) | z;
    }
    static int32_t GetVoxelHash(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal);
    static Vector3 DecodeOrigin(int32_t originHash);

    // [SECTION] Palettes and number UVs
    // Index (1-based) of the triangle's colour UV in `paletteUVs`, appending it when new.
    static int32_t GetPalette(const Vector2& t0, const Vector2& t1, const Vector2& t2,
                              std::vector<Vector2>& paletteUVs);
    // Index (1-based) of `uv` in `paletteUVs` (first entry within tolerance), appending it when new.
    static int32_t FindPaletteUV(const Vector2& uv, std::vector<Vector2>& paletteUVs);
    // The colour UV a triangle stands for: the UV two of its corners share, else the centroid.
    static Vector2 GetPaletteUV(const Vector2& t0, const Vector2& t1, const Vector2& t2) {
        if (IsUVDiagonal(t0, t1)) return (t0 + t1) / 2.0f;
        if (IsUVDiagonal(t0, t2)) return (t0 + t2) / 2.0f;
        if (IsUVDiagonal(t1, t2)) return (t1 + t2) / 2.0f;
        return (t0 + t1 + t2) / 3.0f;
    }
    // Cell-local UVs (corners of the unit square) of a triangle's three
    // vertices, turned so the number reads upright on its face.
    static void GetUV2(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal,
                       std::array<Vector2, 3>& out);
    // The same with the face (GetNormalIndex of the normal) and the face
    // centre already known, as the decomposition has them from the key.
    static void GetUV2(const Vector3& a, const Vector3& b, const Vector3& c, int32_t face, const Vector3& centre,
                       std::array<Vector2, 3>& out) {
        // The axis whose normal component rounds to a non-zero integer is the
        // one GetNormalIndex finds (|n| > 0.5); a normal with no such axis has
        // no face to turn the number for, and its vertices keep the cell's corner.
        if (face < 0) {
            out = {Vector2::Zero(), Vector2::Zero(), Vector2::Zero()};
            return;
        }
        // Cell-local UV per vertex: 0 or 1 by the side of the face centre its
        // offset lies on along the two in-plane axes (axis + 1 and axis + 2,
        // mod 3), looked up as u + 2v.
        const auto& turned = sTurnedCorners[static_cast<size_t>(face)];
        const Vector3 da = a - centre, db = b - centre, dc = c - centre;
        auto corner = [](float ds, float dt) { return (ds < 0.0f ? 0 : 1) + (dt < 0.0f ? 0 : 2); };
        int ca, cb, cc;
        switch (face >> 1) {
            case 0: ca = corner(da.y, da.z), cb = corner(db.y, db.z), cc = corner(dc.y, dc.z); break;
            case 1: ca = corner(da.z, da.x), cb = corner(db.z, db.x), cc = corner(dc.z, dc.x); break;
            default: ca = corner(da.x, da.y), cb = corner(db.x, db.y), cc = corner(dc.x, dc.y); break;
        }
        out[0] = turned[static_cast<size_t>(ca)];
        out[1] = turned[static_cast<size_t>(cb)];
        out[2] = turned[static_cast<size_t>(cc)];
    }
    static const std::array<Matrix4x4, Faces>& UVMatrices();   // sUVMatrix

    // [SECTION] Cube template (side 2 around the origin)
    static void CreateCube2x();
    // Per face: the two triangles as corner numbers 0-3 of that face.
    static std::array<std::array<int32_t, IndexPerFace>, Faces> sCube2xTriangles;
    static std::array<std::array<Vector3, VerticePerFace>, Faces> sCube2xVertices;
    static std::array<std::array<Vector3, VerticePerFace>, Faces> sCube2xNormals;

private:
    // The cell corners (u, v) of each face, turned by its sUVMatrix: [face][u + 2v].
    using CornerTable = std::array<std::array<Vector2, 4>, Faces>;
    static const CornerTable sTurnedCorners;
    // Rounds to nearest, ties to even, and offsets into the unsigned key
    // field; false when the value does not fit. Adding and taking away
    // 1.5 * 2^23 rounds as nearbyint does in the default rounding mode,
    // without a library call: a reset does this three times per triangle.
    static bool KeyField(float doubled, int32_t& field) {
        if (!(std::fabs(doubled) < 4194304.0f)) return false;
        const float rounded = (doubled + 12582912.0f) - 12582912.0f;
        if (!(rounded >= -HashOffset && rounded < HashOffset)) return false;
        field = static_cast<int32_t>(rounded) + HashOffset;
        return true;
    }
    static bool sCube2xCreated;
};

}  // namespace kubrin
