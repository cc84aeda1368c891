/*
 * Exercises header parsing, property fallback and render-state resolution for shaders and
 * materials without drawing anything. A text source is parsed into a shader, a material is built
 * on it, and values read from the material come from its own settings first and from the shader's
 * defaults otherwise. Render state takes the same path: the shader resolves it against a material,
 * so changing a material float changes blending or depth writes without parsing again.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace kubrin {
namespace {

// The bracketed names make that state depend on a material float of the same name. `_ZWrite` has a
// default here while `_SrcBlend` and `_DstBlend` have none, and several tests below rely on these
// exact values.
constexpr const char* kFade = R"(// a comment line
@queue 3000
@cull Off
@zwrite [_ZWrite]
@blend [_SrcBlend] [_DstBlend]
@keywords FADE_ON GREY_ON
@default _Color 1 0.5 0.25 1
@default _ZWrite 1
@default _MainTex black
@vertex
void main() { gl_Position = vec4(in_Position, 1.0); }
@fragment
void main() { out_Color = vec4(1.0); }
)";

TEST(Shader, ParsesHeaderStateAndDefaults) {
    std::string error;
    auto s = Shader::Parse("Test/Fade", kFade, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->DefaultRenderQueue(), 3000);
    EXPECT_EQ(s->Cull(), CullMode::Off);
    EXPECT_EQ(s->ZWrite().property, "_ZWrite");
    EXPECT_TRUE(s->Blending());
    EXPECT_EQ(s->SrcBlend().property, "_SrcBlend");
    EXPECT_EQ(s->Keywords(), (std::vector<std::string>{"FADE_ON", "GREY_ON"}));
    ASSERT_TRUE(s->DefaultVector("_Color"));
    EXPECT_EQ(*s->DefaultVector("_Color"), Vector4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(s->DefaultTexture("_MainTex"), "black");
    // A texture property the header never mentions still gets a usable name, "white", instead of
    // an empty one.
    EXPECT_EQ(s->DefaultTexture("_Other"), "white");
}

TEST(Shader, ParseErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* fragment;
    } cases[] = {
        {"@queue soon\n@vertex\n@fragment\n", "line 1: @queue needs a number"},
        {"@cull Sideways\n@vertex\n@fragment\n", "line 1: @cull"},
        {"\n@blend SrcAlpha\n@vertex\n@fragment\n", "line 2: @blend"},
        {"@wobble 3\n@vertex\n@fragment\n", "unknown header line"},
        {"@default _X 1 y\n@vertex\n@fragment\n", "must be numbers"},
        {"@vertex\nvoid main() {}\n", "needs both"},
        {"@vertex\n@include ../../secret.glsl\n@fragment\n", "bad @include"},
        {"@vertex\n@include Common/Nothing.glsl\n@fragment\n", "no file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Shader::Parse("Bad", c.source, error)) << c.source;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(Shader, ShippedShadersAllParse) {
    for (const char* name : {"Custom/VoxelCompositing", "Custom/VoxelFilled", "UI/Default", "UI/GreyScale",
                             "Hidden/BlitCopy", "Skybox/Gradient"})
        EXPECT_TRUE(Shader::Find(name)) << name;
}

TEST(Material, PropertiesFallBackToShaderDefaults) {
    std::string error;
    auto s = Shader::Parse("Test/Fade", kFade, error);
    ASSERT_TRUE(s);
    Material m(s);
    EXPECT_EQ(m.RenderQueue(), 3000);
    m.SetRenderQueue(2450);
    EXPECT_EQ(m.RenderQueue(), 2450);
    // A negative queue drops the override, so the 3000 from the header shows through again.
    m.SetRenderQueue(-1);
    EXPECT_EQ(m.RenderQueue(), 3000);
    EXPECT_EQ(m.GetColor("_Color"), Color(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0);
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_Missing"));
    // A value can be set under a name the shader never declared, and it reads back unchanged.
    m.SetFloat("_ModelEnlarge", 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_ModelEnlarge"), 0.5f);
    m.SetTextureScale("_MainTex", Vector2(2, 3));
    m.SetTextureOffset("_MainTex", Vector2(0.5f, 0));
    // Scale and offset share one vector, scale in x and y, offset in z and w: (2, 3) and (0.5, 0)
    // give (2, 3, 0.5, 0).
    EXPECT_EQ(m.GetVector("_MainTex_ST"), Vector4(2, 3, 0.5f, 0));
}

TEST(Material, CopiesValuesAndSharesTextures) {
    Material a;
    auto tex = std::make_shared<Texture2D>(2, 2);
    a.SetTexture("_MainTex", tex);
    a.SetFloat("_F", 1);
    a.EnableKeyword("FADE_ON");
    // The copy has its own floats and keywords, so the edits to b must not show in a, but both
    // hold the same texture object.
    Material b(a);
    b.SetFloat("_F", 2);
    b.DisableKeyword("FADE_ON");
    EXPECT_FLOAT_EQ(a.GetFloat("_F"), 1);
    EXPECT_TRUE(a.IsKeywordEnabled("FADE_ON"));
    EXPECT_FALSE(b.IsKeywordEnabled("FADE_ON"));
    EXPECT_EQ(b.GetTexture("_MainTex"), tex);
    EXPECT_FALSE(b.SetShader("No/Such/Shader"));
}

// The rendering modes the texture helpers switch between, as material floats.
TEST(Material, RenderStateFollowsMaterialFloats) {
    std::string error;
    auto s = Shader::Parse("Test/Fade", kFade, error);
    ASSERT_TRUE(s);
    // One material serves all the cases, so each pass sets all three floats; a value left from the
    // previous case would otherwise leak into the next.
    Material m(s);
    struct Case {
        float src, dst, zwrite;
        bool blend;
        BlendMode wantSrc, wantDst;
        bool wantZ;
    } cases[] = {
        {1, 0, 1, false, BlendMode::One, BlendMode::Zero, true},                 // opaque
        {5, 10, 0, true, BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, false},  // fade
        {1, 10, 0, true, BlendMode::One, BlendMode::OneMinusSrcAlpha, false},    // premultiplied
    };
    for (const auto& c : cases) {
        m.SetFloat("_SrcBlend", c.src);
        m.SetFloat("_DstBlend", c.dst);
        m.SetFloat("_ZWrite", c.zwrite);
        const RenderState r = s->ResolveState(m);
        EXPECT_EQ(r.blend, c.blend);
        // The factors matter only when blending is on, so the opaque row, One and Zero, is checked
        // just for blending being off.
        if (c.blend) {
            EXPECT_EQ(r.src, c.wantSrc);
            EXPECT_EQ(r.dst, c.wantDst);
        }
        EXPECT_EQ(r.zWrite, c.wantZ);
        EXPECT_EQ(r.cull, CullMode::Off);
    }
    // Without the floats the shader's defaults hold (_ZWrite 1).
    Material plain(s);
    EXPECT_TRUE(s->ResolveState(plain).zWrite);
}

}  // namespace
}  // namespace kubrin
