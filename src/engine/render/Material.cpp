/*
 * Resolves a material's values in a fixed order: what was set on the material, then the shader's
 * default, then zero. FindFloat and FindVector look at the material's own maps and nothing else,
 * while GetFloat and GetVector go on to the shader, and GetColor builds on GetVector. Defaults are
 * looked up on each call, so a new shader takes effect at once.
 */
#include "engine/render/Material.h"

namespace kubrin {

Material::Material(std::shared_ptr<Shader> shader) : mShader(std::move(shader)) {}

bool Material::SetShader(std::string_view name) {
    auto shader = Shader::Find(name);
    if (!shader) return false;
    mShader = std::move(shader);
    return true;
}

int Material::RenderQueue() const {
    // Queue 0 counts as set; a negative value hands the choice to the shader.
    if (mRenderQueue >= 0) return mRenderQueue;
    return mShader ? mShader->DefaultRenderQueue() : RenderQueue::Geometry;
}

bool Material::FindFloat(const std::string& name, float& out) const {
    auto it = mFloats.find(name);
    if (it == mFloats.end()) return false;
    out = it->second;
    return true;
}

bool Material::FindVector(const std::string& name, Vector4& out) const {
    auto it = mVectors.find(name);
    if (it == mVectors.end()) return false;
    out = it->second;
    return true;
}

float Material::GetFloat(const std::string& name) const {
    float f = 0;
    if (FindFloat(name, f)) return f;
    // Shader defaults are stored as vectors, so a float's default is the x component.
    if (mShader)
        if (auto d = mShader->DefaultVector(name)) return d->x;
    return 0.0f;
}

Vector4 Material::GetVector(const std::string& name) const {
    Vector4 v;
    if (FindVector(name, v)) return v;
    if (mShader)
        if (auto d = mShader->DefaultVector(name)) return *d;
    return Vector4(0, 0, 0, 0);
}

Color Material::GetColor(const std::string& name) const {
    const Vector4 v = GetVector(name);
    return Color(v.x, v.y, v.z, v.w);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = mTextures.find(name);
    return it == mTextures.end() ? nullptr : it->second;
}

void Material::SetTextureScale(const std::string& name, Vector2 scale) {
    // FindVector leaves st alone on a miss, so these defaults hold until _ST is set. With scale
    // (2, 2) stored, offset (0.5, 0) gives (2, 2, 0.5, 0).
    Vector4 st(1, 1, 0, 0);
    FindVector(name + "_ST", st);
    mVectors[name + "_ST"] = Vector4(scale.x, scale.y, st.z, st.w);
}

void Material::SetTextureOffset(const std::string& name, Vector2 offset) {
    Vector4 st(1, 1, 0, 0);
    FindVector(name + "_ST", st);
    mVectors[name + "_ST"] = Vector4(st.x, st.y, offset.x, offset.y);
}

bool Material::HasProperty(const std::string& name) const {
    return mFloats.count(name) || mVectors.count(name) || mTextures.count(name) ||
           (mShader && mShader->DefaultVector(name).has_value());
}

}  // namespace kubrin
