/*
 * Turns mesh triangles into voxel identities and supplies the per-face tables used around them. A
 * triangle's face diagonal and normal give a packed key, and that key alone is enough to construct
 * a Voxel with its centre; triangles are then added to it one at a time. UV lookups go through a
 * corner table filled once from the face matrices during static initialisation. The cube template,
 * by contrast, stays unfilled until CreateCube2x is called, so that call must come before any read
 * of it.
 */
#include "core/Voxel.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/MathUtil.h"

namespace kubrin {

std::array<std::array<int32_t, Voxel::IndexPerFace>, Voxel::Faces> Voxel::sCube2xTriangles{};
std::array<std::array<Vector3, Voxel::VerticePerFace>, Voxel::Faces> Voxel::sCube2xVertices{};
std::array<std::array<Vector3, Voxel::VerticePerFace>, Voxel::Faces> Voxel::sCube2xNormals{};
bool Voxel::sCube2xCreated = false;

namespace {

constexpr int kFieldMask = (1 << Voxel::HashShift) - 1;   // 0x3FF


// T(+0.5, +0.5, 0) * X * T(-0.5, -0.5, 0): X turns or mirrors the unit
// square about its centre. The quarter turn takes (1, 0) to (0, 1) and is
// written with exact entries so the cell corners come out exact.
Matrix4x4 CellMatrix(const Matrix4x4& x) {
    return Matrix4x4::Translate({0.5f, 0.5f, 0.0f}) * x * Matrix4x4::Translate({-0.5f, -0.5f, 0.0f});
}

// The right-hand factor acts first, so the mixed entries turn and then mirror. For +x, corner (1,
// 0) turns to (1, 1) and mirrors to (0, 1), which is (v, u).
std::array<Matrix4x4, Voxel::Faces> BuildUVMatrices() {
    Matrix4x4 quarterTurn = Matrix4x4::Identity();
    quarterTurn(0, 0) = 0.0f;
    quarterTurn(0, 1) = -1.0f;
    quarterTurn(1, 0) = 1.0f;
    quarterTurn(1, 1) = 0.0f;
    const Matrix4x4 mirrorX = Matrix4x4::Scale({-1.0f, 1.0f, 1.0f});
    const Matrix4x4 mirrorY = Matrix4x4::Scale({1.0f, -1.0f, 1.0f});
    return {
        CellMatrix(quarterTurn),             // -x: (1 - v, u)
        CellMatrix(mirrorX * quarterTurn),   // +x: (v, u)
        CellMatrix(quarterTurn),             // -y: (1 - v, u)
        CellMatrix(mirrorY * quarterTurn),   // +y: (1 - v, 1 - u)
        CellMatrix(Matrix4x4::Identity()),   // -z: (u, v)
        CellMatrix(mirrorX),                 // +z: (1 - u, v)
    };
}

}  // namespace

static_assert(sizeof(Voxel) <= 64, "a voxel fits a cache line");

Voxel::Voxel(int32_t originHash) : OriginHash(originHash), Origin(DecodeOrigin(originHash)) {}

// Undoes the packing of VoxelHash: a field of 515 gives 515 - 512 = 3, halved to 1.5. Failure keys
// decode to ordinary-looking points (-1 to 255.5 on each axis), so they must be filtered out
// beforehand.
Vector3 Voxel::DecodeOrigin(int32_t key) {
    return Vector3(static_cast<float>(((key >> (2 * HashShift)) & kFieldMask) - HashOffset),
                   static_cast<float>(((key >> HashShift) & kFieldMask) - HashOffset),
                   static_cast<float>((key & kFieldMask) - HashOffset)) *
           0.5f;
}

void Voxel::AddTriangleIndex3(int32_t index3, const Vector3& normal) {
    mTriangleIndex3s.push_back(index3);
    // A normal without a dominant axis yields -1: the triangle is still listed, but no face bit is
    // set, since shifting by -1 would be undefined.
    const int32_t face = GetNormalIndex(normal);
    if (face >= 0) FaceFlags |= 1 << face;
}

std::string Voxel::ToString() const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Voxel:(%.1f, %.1f, %.1f)", Origin.x, Origin.y, Origin.z);
    return buffer;
}





// On a unit face an edge measures 1 and the diagonal 2 in summed distance, so the 1.5 threshold
// picks out the diagonal. Corners (0, 0, 1) and (1, 1, 1) with normal +z give (1, 1, 1), the
// doubled centre, and fields of 513. Valid keys use 30 bits, so both failure values are
// recognisable by being negative.
int32_t Voxel::GetVoxelHash(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal) {
    if (IsFaceDiagonal(a, b)) return VoxelHash(a, b, normal);
    if (IsFaceDiagonal(b, c)) return VoxelHash(b, c, normal);
    if (IsFaceDiagonal(a, c)) return VoxelHash(a, c, normal);
    return -1;
}

int32_t Voxel::GetPalette(const Vector2& t0, const Vector2& t1, const Vector2& t2, std::vector<Vector2>& paletteUVs) {
    return FindPaletteUV(GetPaletteUV(t0, t1, t2), paletteUVs);
}

// Entries are only appended, so indices already handed out stay valid; an empty list returns 1.
int32_t Voxel::FindPaletteUV(const Vector2& m, std::vector<Vector2>& paletteUVs) {
    for (size_t i = 0; i < paletteUVs.size(); ++i) {
        const Vector2& e = paletteUVs[i];
        if (MathUtil::IsZero(std::fabs(m.x - e.x) + std::fabs(m.y - e.y))) return static_cast<int32_t>(i + 1);
    }
    paletteUVs.push_back(m);
    return static_cast<int32_t>(paletteUVs.size());
}

const std::array<Matrix4x4, Voxel::Faces>& Voxel::UVMatrices() {
    // Built on first use, so the sTurnedCorners initialiser can call it safely during static
    // initialisation.
    static const std::array<Matrix4x4, Faces> sUVMatrix = BuildUVMatrices();
    return sUVMatrix;
}

// Cell-local UVs are always corners of the unit cell, so each face's matrix
// is applied once per corner here and looked up per vertex: [face][u + 2v].
const Voxel::CornerTable Voxel::sTurnedCorners = [] {
    CornerTable t{};
    for (int face = 0; face < Faces; ++face)
        for (int corner = 0; corner < 4; ++corner) {
            const Vector3 p = UVMatrices()[face].MultiplyPoint(
                Vector3(static_cast<float>(corner & 1), static_cast<float>(corner >> 1), 0.0f));
            t[face][corner] = Vector2(p.x, p.y);
        }
    return t;
}();

void Voxel::GetUV2(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal,
                   std::array<Vector2, 3>& out) {
    Vector3 centre = Vector3::Zero();
    if (IsFaceDiagonal(a, b)) centre = (a + b) / 2.0f;
    else if (IsFaceDiagonal(b, c)) centre = (b + c) / 2.0f;
    else if (IsFaceDiagonal(a, c)) centre = (a + c) / 2.0f;
    // With centre (0.5, 0.5, 1) on +z, vertex (1, 0, 1) is corner 1, turned to (0, 0).
    GetUV2(a, b, c, GetNormalIndex(normal), centre, out);
}


void Voxel::CreateCube2x() {
    if (sCube2xCreated) return;
    for (int k = 0; k < Faces; ++k) {
        const Vector3 n = Normals[k];
        const int axis = k / 2;
        const bool positive = (k & 1) != 0;
        Vector3 u = Vector3::Zero(), v = Vector3::Zero();
        u[(axis + 1) % 3] = 1.0f;
        v[(axis + 2) % 3] = 1.0f;
        // Keeps u cross v equal to the outward normal, so one index pattern winds both triangles
        // alike on all six faces.
        if (!positive) std::swap(u, v);
        sCube2xVertices[k] = {n - u - v, n + u - v, n - u + v, n + u + v};
        sCube2xNormals[k] = {n, n, n, n};
        sCube2xTriangles[k] = {1, 2, 0, 2, 1, 3};
    }
    sCube2xCreated = true;
}

}  // namespace kubrin
