#pragma once
// MyMatrix: a 4x4 matrix object for composing the hint camera flight step by
// step. Every operation returns a new matrix; the chain reads left to right
// in the order the transforms apply to a point from the right.
//
//   MyMatrix::GetTranslate(p).Rotate(q).Scale(s)     T(p) * R(q) * S(s)
//   m.TransformToWorld(node)                          L * m * L^-1 (L: node's local-to-world)
//   m.TransformToLocal(node)                          L^-1 * m * L
//   m.MultiplyPoint(p) / MultiplyVector(v) / GetTranslation()
#include "engine/math/Math.h"

namespace kubrin {

class Node;

class MyMatrix {
public:
    MyMatrix() = default;
    explicit MyMatrix(const Matrix4x4& m) : mMatrix(m) {}

    // [SECTION] New matrices
    static MyMatrix GetTranslate(const Vector3& p) { return MyMatrix(Matrix4x4::Translate(p)); }
    static MyMatrix GetRotate(const Quaternion& q) { return MyMatrix(Matrix4x4::Rotate(q)); }
    static MyMatrix GetRotate(const Quaternion& q1, const Quaternion& q2) { return GetRotate(q1 * q2); }
    static MyMatrix GetScale(float s) { return MyMatrix(Matrix4x4::Scale(Vector3(s, s, s))); }
    static MyMatrix GetScale(const Vector3& s) { return MyMatrix(Matrix4x4::Scale(s)); }

    // [SECTION] This * X
    MyMatrix Translate(const Vector3& p) const { return MultiplyMatrix(GetTranslate(p)); }
    MyMatrix Rotate(const Quaternion& q) const { return MultiplyMatrix(GetRotate(q)); }
    MyMatrix Scale(float s) const { return MultiplyMatrix(GetScale(s)); }
    MyMatrix Scale(const Vector3& s) const { return MultiplyMatrix(GetScale(s)); }
    MyMatrix MultiplyMatrix(const MyMatrix& other) const { return MyMatrix(mMatrix * other.mMatrix); }

    // [SECTION] Change of frame
    MyMatrix TransformToWorld(const Node& node) const;
    MyMatrix TransformToLocal(const Node& node) const;

    // [SECTION] Applying
    Vector3 MultiplyPoint(const Vector3& p) const { return mMatrix.MultiplyPoint3x4(p); }
    Vector3 MultiplyVector(const Vector3& v) const { return mMatrix.MultiplyVector(v); }
    Vector3 GetTranslation() const { return mMatrix.GetPosition(); }
    const Matrix4x4& Matrix() const { return mMatrix; }

private:
    Matrix4x4 mMatrix = Matrix4x4::Identity();
};

}  // namespace kubrin
