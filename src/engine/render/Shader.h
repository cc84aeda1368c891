#pragma once
// Shader: a named GLSL ES 3.00 program with its render state, looked up by
// name ("Custom/VoxelCompositing") from data/Shaders/<name>.shader.
//
// File format: header lines, then the two stages.
//
//   @queue 2000                         render queue (Background 1000, Geometry 2000,
//                                       AlphaTest 2450, Transparent 3000, Overlay 4000)
//   @cull Back | Front | Off
//   @zwrite On | Off | [_ZWrite]        [_Name]: read from a material float
//   @ztest LEqual | Less | Always | ...
//   @blend Off | <src> <dst>            factors by name (SrcAlpha, OneMinusSrcAlpha, One,
//                                       ...) or [_SrcBlend] [_DstBlend] (material floats,
//                                       values as BlendMode)
//   @keywords A_ON B_ON                 variant keywords: #define'd when enabled
//   @default _Color 1 1 1 1             property defaults (float, vector or colour)
//   @default _MainTex white             texture defaults: white, black, grey, bump
//   @vertex
//   ...GLSL...
//   @fragment
//   ...GLSL...                          "@include Common/Lighting.glsl" pastes a shared file
//
// The engine prepends "#version 300 es", precision, the #defines and its
// shared declarations (see ShaderPrelude in Shader.cpp): vertex inputs
// in_Position, in_Normal, in_Color, in_UV0, in_UV1 and the uniforms
// kubrin_ObjectToWorld, kubrin_NormalMatrix, kubrin_MatrixV, kubrin_MatrixVP, kubrin_MatrixInvVP,
// kubrin_CameraPos, kubrin_LightDir, kubrin_LightColor, kubrin_AmbientSky,
// kubrin_AmbientEquator, kubrin_AmbientGround, kubrin_Time.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/GpuResource.h"

namespace kubrin {

class Material;

enum class BlendMode {
    Zero = 0, One = 1, DstColor = 2, SrcColor = 3, OneMinusDstColor = 4, SrcAlpha = 5,
    OneMinusSrcColor = 6, DstAlpha = 7, OneMinusDstAlpha = 8, SrcAlphaSaturate = 9, OneMinusSrcAlpha = 10,
};
enum class CullMode { Off = 0, Front = 1, Back = 2 };
enum class CompareFunction { Never, Less, Equal, LEqual, Greater, NotEqual, GEqual, Always };

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

// A render-state value fixed in the shader or read from a material float.
struct StateValue {
    float value = 0;
    std::string property;   // non-empty: the material's float of that name wins
};

// The fixed-function state a draw uses, resolved from shader and material.
struct RenderState {
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    CompareFunction zTest = CompareFunction::LEqual;
    bool blend = false;
    BlendMode src = BlendMode::One;
    BlendMode dst = BlendMode::Zero;
};

// Per-draw values the engine gives every shader (the kubrin_ uniforms).
struct ShaderGlobals {
    Matrix4x4 objectToWorld = Matrix4x4::Identity();
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 viewProjection = Matrix4x4::Identity();
    Matrix4x4 inverseViewProjection = Matrix4x4::Identity();
    Vector3 cameraPosition;
    Vector4 lightDirection{0, 0, -1, 0};   // world direction towards the light
    Color lightColor{1, 1, 1, 1};
    Color ambientSky{0.5f, 0.5f, 0.5f, 1};
    Color ambientEquator{0.5f, 0.5f, 0.5f, 1};
    Color ambientGround{0.5f, 0.5f, 0.5f, 1};
    Vector4 time;                          // (t / 20, t, 2t, 3t) seconds
};

class Shader {
public:
    // Registry. Find loads on first use and caches; nullptr (with a warning)
    // for an unknown name or a file that does not parse.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Adds (or replaces) a shader from source text; nullptr and `error` on a parse error.
    static std::shared_ptr<Shader> Register(std::string_view name, std::string_view source,
                                            std::string* error = nullptr);
    static void ClearRegistry();   // tests

    static std::shared_ptr<Shader> Parse(std::string_view name, std::string_view source, std::string& error);

    const std::string& Name() const { return mName; }
    int DefaultRenderQueue() const { return mQueue; }
    CullMode Cull() const { return mCull; }
    const StateValue& ZWrite() const { return mZWrite; }
    CompareFunction ZTest() const { return mZTest; }
    bool Blending() const { return mBlend; }
    const StateValue& SrcBlend() const { return mSrcBlend; }
    const StateValue& DstBlend() const { return mDstBlend; }
    const std::vector<std::string>& Keywords() const { return mKeywords; }
    std::optional<Vector4> DefaultVector(const std::string& property) const;
    std::string DefaultTexture(const std::string& property) const;   // "white" unless declared

    RenderState ResolveState(const Material& material) const;

    // Renderer side: makes the program for the material's keywords current and
    // sets every uniform from the material (or the shader's defaults) and the
    // globals. False if it does not compile (the error is logged once).
    bool Bind(const Material& material, const ShaderGlobals& globals);
    // Compiles the variant for these keywords now; the compiler's message if it fails.
    bool Compile(const Material& material, std::string* error = nullptr);

    struct Program;

    ~Shader();

private:
    Shader() = default;
    Program* Variant(uint32_t keywordMask);
    uint32_t KeywordMask(const Material& material) const;

    std::string mName;
    int mQueue = RenderQueue::Geometry;
    CullMode mCull = CullMode::Back;
    StateValue mZWrite{1, {}};
    CompareFunction mZTest = CompareFunction::LEqual;
    bool mBlend = false;
    StateValue mSrcBlend{float(BlendMode::One), {}};
    StateValue mDstBlend{float(BlendMode::Zero), {}};
    std::vector<std::string> mKeywords;
    std::map<std::string, Vector4> mDefaultVectors;
    std::map<std::string, std::string> mDefaultTextures;
    std::string mVertexSource;
    std::string mFragmentSource;
    std::map<uint32_t, std::unique_ptr<Program>> mVariants;
};

}  // namespace kubrin
