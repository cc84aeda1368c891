#pragma once
// Material: a shader plus the values it draws with. Held by std::shared_ptr;
// copying a material copies its values (textures stay shared).
//
//   auto m = std::make_shared<Material>(Shader::Find("Custom/VoxelCompositing"));
//   m->SetTexture("_MainTex", palette);  m->SetFloat("_ModelEnlarge", 0.5f);
//   m->SetColor("_Color", c);  m->EnableKeyword("GREYSCALE_ON");  m->SetRenderQueue(3000);
//
// Render state (blend factors, depth write) comes from the shader; shaders
// that name material floats for it ("[_SrcBlend]") take them from here.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace kubrin {

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader = nullptr);
    Material(const Material& other) = default;            // the values; textures shared
    Material& operator=(const Material& other) = default;

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    const std::shared_ptr<Shader>& GetShader() const { return mShader; }
    void SetShader(std::shared_ptr<Shader> shader) { mShader = std::move(shader); }
    bool SetShader(std::string_view name);   // Shader::Find; false (shader kept) when unknown

    // -1: the shader's default queue.
    int RenderQueue() const;
    int RawRenderQueue() const { return mRenderQueue; }
    void SetRenderQueue(int queue) { mRenderQueue = queue; }

    // [SECTION] Properties
    void SetFloat(const std::string& name, float value) { mFloats[name] = value; }
    void SetInt(const std::string& name, int value) { mFloats[name] = float(value); }
    float GetFloat(const std::string& name) const;   // 0 (or the shader default) if unset
    int GetInt(const std::string& name) const { return int(GetFloat(name)); }
    void SetVector(const std::string& name, Vector4 value) { mVectors[name] = value; }
    Vector4 GetVector(const std::string& name) const;
    void SetColor(const std::string& name, Color c) { mVectors[name] = Vector4(c.r, c.g, c.b, c.a); }
    Color GetColor(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture) { mTextures[name] = std::move(texture); }
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    // Scale and offset of a texture's UVs, kept as the vector "<name>_ST" (xy scale, zw offset).
    void SetTextureScale(const std::string& name, Vector2 scale);
    void SetTextureOffset(const std::string& name, Vector2 offset);
    bool HasProperty(const std::string& name) const;

    // The colour "_Color" and texture "_MainTex", as most shaders name them.
    Color GetMainColor() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // [SECTION] Keywords
    void EnableKeyword(const std::string& keyword) { mKeywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { mKeywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return mKeywords.count(keyword) != 0; }
    const std::set<std::string>& Keywords() const { return mKeywords; }

    // Raw access for the renderer.
    const std::map<std::string, float>& Floats() const { return mFloats; }
    const std::map<std::string, Vector4>& Vectors() const { return mVectors; }
    const std::map<std::string, std::shared_ptr<Texture>>& Textures() const { return mTextures; }
    bool FindFloat(const std::string& name, float& out) const;
    bool FindVector(const std::string& name, Vector4& out) const;

private:
    std::string mName;
    std::shared_ptr<Shader> mShader;
    int mRenderQueue = -1;
    std::map<std::string, float> mFloats;
    std::map<std::string, Vector4> mVectors;
    std::map<std::string, std::shared_ptr<Texture>> mTextures;
    std::set<std::string> mKeywords;
};

}  // namespace kubrin
