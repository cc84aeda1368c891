/*
 * Turns shader text into GL programs and feeds them from materials. Find loads a file once and
 * Register takes source directly; both go through Parse, which splits the text into header
 * settings and two GLSL stages and store the result in a registry by name. Nothing is compiled at
 * that point: Compile and Bind turn the material's enabled keywords into a bit mask, and Variant
 * builds and caches one program per mask. For a draw, ResolveState gives the fixed-function state
 * and Bind selects the program and uploads its uniforms.
 */
#include "engine/render/Shader.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/platform/Paths.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Shader";

// Declarations every shader gets in front of its own source.
constexpr const char* kCommonPrelude = R"(precision highp float;
precision highp int;
uniform mat4 kubrin_ObjectToWorld;
uniform mat3 kubrin_NormalMatrix;
uniform mat4 kubrin_MatrixV;
uniform mat4 kubrin_MatrixVP;
uniform mat4 kubrin_MatrixInvVP;
uniform vec3 kubrin_CameraPos;
uniform vec4 kubrin_LightDir;
uniform vec4 kubrin_LightColor;
uniform vec4 kubrin_AmbientSky;
uniform vec4 kubrin_AmbientEquator;
uniform vec4 kubrin_AmbientGround;
uniform vec4 kubrin_Time;
)";

// Fixed locations give each shader the same vertex layout, so a mesh's vertex array does not
// depend on the shader drawing it.
constexpr const char* kVertexPrelude = R"(layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 2) in vec4 in_Color;
layout(location = 3) in vec2 in_UV0;
layout(location = 4) in vec2 in_UV1;
)";

// Loaded and registered shaders by name. The map holds a share of each one until ClearRegistry or
// a replacement, and std::less<> allows lookup by string_view without building a string.
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> registry;
    return registry;
}
// Names that Find has failed on. They keep a shader requested every frame from reading the disk
// and logging each time; a file added later is seen only after Register or ClearRegistry removes
// the name.
std::set<std::string, std::less<>>& Missing() {
    static std::set<std::string, std::less<>> missing;
    return missing;
}

// Strips whitespace at both ends, including the '\r' of Windows line endings, so "@vertex\r" still
// matches its marker. The casts matter because isspace is undefined for negative char values.
std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Accepts names that can be joined to the shader folder, such as "Hidden/BlitCopy". Dots are
// refused, which rules out ".." steps, and so is a leading slash, which would make the joined path
// absolute.
bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' || c == ' ' || c == '-'))
            return false;
    return name.find("//") == std::string_view::npos;
}

// Reads a factor name or a property reference: "[_SrcBlend]" stores "_SrcBlend" and leaves the
// value as it was. An empty word, which a missing argument produces, matches nothing and returns
// false.
bool ParseBlendFactor(const std::string& word, StateValue& out) {
    if (word.size() > 2 && word.front() == '[' && word.back() == ']') {
        out.property = word.substr(1, word.size() - 2);
        return true;
    }
    static const std::pair<const char*, BlendMode> kFactors[] = {
        {"Zero", BlendMode::Zero},
        {"One", BlendMode::One},
        {"DstColor", BlendMode::DstColor},
        {"SrcColor", BlendMode::SrcColor},
        {"OneMinusDstColor", BlendMode::OneMinusDstColor},
        {"SrcAlpha", BlendMode::SrcAlpha},
        {"OneMinusSrcColor", BlendMode::OneMinusSrcColor},
        {"DstAlpha", BlendMode::DstAlpha},
        {"OneMinusDstAlpha", BlendMode::OneMinusDstAlpha},
        {"SrcAlphaSaturate", BlendMode::SrcAlphaSaturate},
        {"OneMinusSrcAlpha", BlendMode::OneMinusSrcAlpha},
    };
    for (auto& [n, f] : kFactors)
        if (word == n) {
            out.value = float(f);
            return true;
        }
    return false;
}

// Returns a shared 1x1 texture for an unset sampler, made on first request for each kind. An
// unrecognised kind comes out white. The "bump" colour is a flat normal: 128 decodes to 2 * 128 /
// 255 - 1, about 0, and 255 to 1, giving roughly (0, 0, 1).
std::shared_ptr<Texture2D> BuiltinTexture(const std::string& kind) {
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    auto& t = cache[kind];
    if (!t) {
        Color32 c(255, 255, 255, 255);
        if (kind == "black") c = Color32(0, 0, 0, 0);
        else if (kind == "grey" || kind == "gray") c = Color32(128, 128, 128, 128);
        else if (kind == "bump") c = Color32(128, 128, 255, 128);
        t = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
        t->SetName("default " + kind);
        t->SetPixel32(0, 0, c);
        t->Apply();
    }
    return t;
}

}  // namespace

// [SECTION] Program: one compiled keyword variant

struct Shader::Program {
    struct Uniform {
        std::string name;
        GlDevice::UniformType type = GlDevice::UniformType::Other;
        int location = -1;
        int count = 1;
        int unit = -1;   // texture unit for samplers
    };
    // Paired with the context generation when it is set. Once it is no longer valid, Variant
    // builds the program again.
    GpuName program;
    // A failed variant stays cached, so a broken shader is compiled and logged once instead of on
    // every draw.
    bool failed = false;
    std::string error;
    std::vector<Uniform> uniforms;
    // Locations of the engine's own uniforms. One the linked program does not use stays -1, and
    // Bind skips it.
    int objectToWorld = -1, normalMatrix = -1, matrixV = -1, matrixVP = -1, matrixInvVP = -1, cameraPos = -1, lightDir = -1,
          lightColor = -1, ambientSky = -1, ambientEquator = -1, ambientGround = -1, time = -1;

    ~Program() { program.Release(GpuObjectKind::Program); }
};

// [SECTION] Registry

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    // The registry is searched first, so source given to Register wins over a file of the same
    // name.
    auto& reg = Registry();
    if (auto it = reg.find(name); it != reg.end()) return it->second;
    if (Missing().count(name)) return nullptr;
    // Each failure is logged once and remembered; the next Find for the name returns null
    // silently.
    auto fail = [&](const std::string& why) -> std::shared_ptr<Shader> {
        Log::Warning(kLabel, "'" + std::string(name) + "': " + why);
        Missing().insert(std::string(name));
        return nullptr;
    };
    if (!ValidName(name)) return fail("not a valid shader name");
    const auto path = Paths::ResourcePath() / "Shaders" / (std::string(name) + ".shader");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("no file " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto shader = Parse(name, text.str(), error);
    if (!shader) return fail(error);
    reg[std::string(name)] = shader;
    return shader;
}

// Parses the source and puts it under the name, replacing an earlier shader; holders of the old
// pointer keep the old one. On failure the registry is unchanged and the reason goes to the
// optional error string, without a log entry.
std::shared_ptr<Shader> Shader::Register(std::string_view name, std::string_view source, std::string* error) {
    std::string err;
    auto shader = Parse(name, source, err);
    if (!shader) {
        if (error) *error = err;
        return nullptr;
    }
    Registry()[std::string(name)] = shader;
    // Lets Find succeed again for a name that failed before.
    Missing().erase(std::string(name));
    return shader;
}

// Forgets shaders and failures, so the next Find reads from disk. Shaders still held elsewhere
// live on.
void Shader::ClearRegistry() {
    Registry().clear();
    Missing().clear();
}

// [SECTION] Parsing

std::shared_ptr<Shader> Shader::Parse(std::string_view name, std::string_view source, std::string& error) {
    std::shared_ptr<Shader> s(new Shader());
    s->mName = std::string(name);
    // Lines belong to the header until the first stage marker. Nothing switches back, so an @queue
    // after @vertex is taken as GLSL text.
    enum { Header, Vertex, Fragment } part = Header;
    std::istringstream in{std::string(source)};
    int lineNo = 0;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    bool sawVertex = false, sawFragment = false;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        const std::string line = Trim(raw);
        if (line == "@vertex") {
            part = Vertex;
            sawVertex = true;
            s->mVertexSource += "#line " + std::to_string(lineNo + 1) + "\n";
            continue;
        }
        if (line == "@fragment") {
            part = Fragment;
            sawFragment = true;
            s->mFragmentSource += "#line " + std::to_string(lineNo + 1) + "\n";
            continue;
        }
        if (part != Header) {
            std::string& stage = part == Vertex ? s->mVertexSource : s->mFragmentSource;
            if (line.rfind("@include ", 0) == 0) {
                // Shared GLSL from data/Shaders/<path>, pasted in place.
                const std::string file = Trim(line.substr(9));
                // The extension is cut off because ValidName refuses dots: "Lib/Noise.glsl" is
                // checked as "Lib/Noise". The second test looks at the full path, extension
                // included.
                if (!ValidName(file.substr(0, file.rfind('.'))) || file.find("..") != std::string::npos)
                    return bad("bad @include path '" + file + "'");
                std::ifstream inc(Paths::ResourcePath() / "Shaders" / file, std::ios::binary);
                if (!inc) return bad("@include: no file " + file);
                std::stringstream text;
                text << inc.rdbuf();
                stage += text.str() + "\n#line " + std::to_string(lineNo + 1) + "\n";
            } else {
                // The untrimmed line is kept, so the source reaches the compiler with its
                // indentation.
                stage += raw + "\n";
            }
            continue;
        }
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        auto w = Words(line);
        const std::string& key = w[0];
        // A missing argument reads as an empty string, which then ends in the error branch of each
        // setting that uses it.
        auto arg = [&](size_t i) -> std::string { return i < w.size() ? w[i] : std::string(); };
        if (key == "@queue") {
            // stoi throws both for text without a leading number and for values outside int, and
            // either becomes a parse error.
            try {
                s->mQueue = std::stoi(arg(1));
            } catch (...) {
                return bad("@queue needs a number");
            }
        } else if (key == "@cull") {
            const std::string v = arg(1);
            if (v == "Back") s->mCull = CullMode::Back;
            else if (v == "Front") s->mCull = CullMode::Front;
            else if (v == "Off") s->mCull = CullMode::Off;
            else return bad("@cull takes Back, Front or Off");
        } else if (key == "@zwrite") {
            const std::string v = arg(1);
            if (v == "On") s->mZWrite = {1, {}};
            else if (v == "Off") s->mZWrite = {0, {}};
            else if (v.size() > 2 && v.front() == '[' && v.back() == ']') s->mZWrite = {1, v.substr(1, v.size() - 2)};
            else return bad("@zwrite takes On, Off or [_Property]");
        } else if (key == "@ztest") {
            static const std::pair<const char*, CompareFunction> kTests[] = {
                {"Never", CompareFunction::Never},     {"Less", CompareFunction::Less},
                {"Equal", CompareFunction::Equal},     {"LEqual", CompareFunction::LEqual},
                {"Greater", CompareFunction::Greater}, {"NotEqual", CompareFunction::NotEqual},
                {"GEqual", CompareFunction::GEqual},   {"Always", CompareFunction::Always}};
            bool found = false;
            for (auto& [n, f] : kTests)
                if (arg(1) == n) {
                    s->mZTest = f;
                    found = true;
                }
            if (!found) return bad("unknown @ztest " + arg(1));
        } else if (key == "@blend") {
            if (arg(1) == "Off") {
                s->mBlend = false;
            } else {
                s->mBlend = true;
                if (!ParseBlendFactor(arg(1), s->mSrcBlend) || !ParseBlendFactor(arg(2), s->mDstBlend))
                    return bad("@blend takes Off or two factors");
            }
        } else if (key == "@keywords") {
            // Several @keywords lines add up. A keyword's position in the list is its bit in the
            // variant mask.
            for (size_t i = 1; i < w.size(); ++i) s->mKeywords.push_back(w[i]);
            // The mask is a uint32_t, and shifting 1u by 32 or more would be undefined.
            if (s->mKeywords.size() > 32) return bad("at most 32 keywords");
        } else if (key == "@default") {
            if (w.size() < 3) return bad("@default needs a property and a value");
            // A single value that does not start like a number names a built-in texture: "@default
            // _BumpMap bump" is a texture, "@default _Cutoff 0.5" a vector.
            if (w.size() == 3 && !std::isdigit(static_cast<unsigned char>(w[2][0])) && w[2][0] != '-' &&
                w[2][0] != '.') {
                s->mDefaultTextures[w[1]] = w[2];
            } else {
                float v[4] = {0, 0, 0, 0};
                try {
                    // Takes up to four numbers and leaves the rest at 0: "1 0.5" becomes (1, 0.5,
                    // 0, 0). Values after the fourth are ignored.
                    for (size_t i = 2; i < w.size() && i < 6; ++i) v[i - 2] = std::stof(w[i]);
                } catch (...) {
                    return bad("@default " + w[1] + ": values must be numbers");
                }
                s->mDefaultVectors[w[1]] = Vector4(v[0], v[1], v[2], v[3]);
            }
        } else {
            return bad("unknown header line '" + line + "'");
        }
    }
    // Only the markers are required here. An empty section passes and shows up as a compile or
    // link error on first use.
    if (!sawVertex || !sawFragment) {
        error = "needs both an @vertex and an @fragment section";
        return nullptr;
    }
    return s;
}

std::optional<Vector4> Shader::DefaultVector(const std::string& property) const {
    auto it = mDefaultVectors.find(property);
    if (it == mDefaultVectors.end()) return std::nullopt;
    return it->second;
}

// White is the fallback because a sample of 1 leaves whatever it is multiplied with unchanged.
std::string Shader::DefaultTexture(const std::string& property) const {
    auto it = mDefaultTextures.find(property);
    return it == mDefaultTextures.end() ? "white" : it->second;
}

// Combines the header's settings with the material's values. A setting tied to a property takes
// the material's float first, then the x of the shader's @default, then the value from the header.
// It needs no GL context.
RenderState Shader::ResolveState(const Material& material) const {
    auto resolve = [&](const StateValue& v) {
        float f = v.value;
        if (!v.property.empty() && !material.FindFloat(v.property, f))
            if (auto d = DefaultVector(v.property)) f = d->x;
        return f;
    };
    RenderState r;
    r.cull = mCull;
    r.zWrite = resolve(mZWrite) != 0.0f;
    r.zTest = mZTest;
    r.blend = mBlend;
    const int src = int(resolve(mSrcBlend)), dst = int(resolve(mDstBlend));
    // The 11 blend factors are numbered 0 to 10. A number outside, such as 11, falls back to One
    // for the source and Zero for the destination, the pair that means no blending.
    r.src = src >= 0 && src <= 10 ? BlendMode(src) : BlendMode::One;
    r.dst = dst >= 0 && dst <= 10 ? BlendMode(dst) : BlendMode::Zero;
    // One/Zero is no blending at all; skip the blend stage for it.
    if (r.blend && r.src == BlendMode::One && r.dst == BlendMode::Zero) r.blend = false;
    return r;
}

// [SECTION] Compiling

Shader::~Shader() = default;

// Sets one bit per declared keyword the material enables: the first and third give 1 + 4 = 5.
// Keywords the shader does not declare are ignored, so they cause no extra variants.
uint32_t Shader::KeywordMask(const Material& material) const {
    uint32_t mask = 0;
    for (size_t i = 0; i < mKeywords.size(); ++i)
        if (material.IsKeywordEnabled(mKeywords[i])) mask |= 1u << i;
    return mask;
}

// Returns the program for a mask, compiling it on first use or when its GL name is no longer
// valid. The result is never null, but callers must check failed. It makes GL calls, so Compile
// and Bind test for a context first.
Shader::Program* Shader::Variant(uint32_t mask) {
    auto& slot = mVariants[mask];
    if (slot && (slot->failed || slot->program.Valid())) return slot.get();
    slot = std::make_unique<Program>();
    Program& p = *slot;
    std::string defines;
    for (size_t i = 0; i < mKeywords.size(); ++i)
        if (mask & (1u << i)) defines += "#define " + mKeywords[i] + " 1\n";
    // GLSL ES requires #version on the very first line, so keyword defines and shared declarations
    // follow it.
    const std::string head = std::string("#version 300 es\n") + defines + kCommonPrelude;
    std::string error;
    // A stage's failure names the stage: "vertex stage: <log>".
    std::string log;
    const uint32_t vs = GlDevice::CompileShader(GlDevice::ShaderStage::Vertex, head + kVertexPrelude + mVertexSource, log);
    if (!vs) error = "vertex stage: " + log;
    // The fragment stage is compiled only if the vertex stage succeeded, so the log belongs to the
    // first stage that failed.
    const uint32_t fs =
        vs ? GlDevice::CompileShader(GlDevice::ShaderStage::Fragment,
                                     head + "layout(location = 0) out vec4 out_Color;\n" + mFragmentSource, log)
           : 0;
    if (vs && !fs) error = "fragment stage: " + log;
    if (!vs || !fs) {
        // A vertex shader whose partner failed never reaches the linker and has to be deleted
        // here.
        if (vs) GlDevice::DeleteShader(vs);
        p.failed = true;
        p.error = error;
        Log::Error(kLabel, "'" + mName + "' does not compile: " + error);
        return &p;
    }
    const uint32_t prog = GlDevice::LinkProgram(vs, fs, log);
    if (!prog) {
        p.failed = true;
        p.error = "link: " + log;
        Log::Error(kLabel, "'" + mName + "' does not link: " + p.error);
        return &p;
    }
    p.program = {prog, GpuResource::Generation()};
    int unit = 0;
    // Uniform calls act on the program in use, so it must be current before the sampler units are
    // set below.
    GlDevice::UseProgram(prog);
    for (GlDevice::UniformInfo& info : GlDevice::ActiveUniforms(prog)) {
        const int loc = info.location;
        // Active uniforms without a location, such as members of uniform blocks, cannot be set one
        // by one.
        if (loc < 0) continue;
        const std::string& uname = info.name;
        // The prefix is reserved for the engine. A name not in the table is dropped here, so a
        // material cannot set it either.
        if (uname.rfind("kubrin_", 0) == 0) {
            static const std::pair<const char*, int Program::*> kBuiltins[] = {
                {"kubrin_ObjectToWorld", &Program::objectToWorld},
                {"kubrin_NormalMatrix", &Program::normalMatrix},
                {"kubrin_MatrixV", &Program::matrixV},
                {"kubrin_MatrixVP", &Program::matrixVP},
                {"kubrin_MatrixInvVP", &Program::matrixInvVP},
                {"kubrin_CameraPos", &Program::cameraPos},
                {"kubrin_LightDir", &Program::lightDir},
                {"kubrin_LightColor", &Program::lightColor},
                {"kubrin_AmbientSky", &Program::ambientSky},
                {"kubrin_AmbientEquator", &Program::ambientEquator},
                {"kubrin_AmbientGround", &Program::ambientGround},
                {"kubrin_Time", &Program::time}};
            for (auto& [n, member] : kBuiltins)
                if (uname == n) p.*member = loc;
            continue;
        }
        // This moves the string that uname refers to, so uname must not be used from here on.
        Program::Uniform u{std::move(info.name), info.type, loc, info.size, -1};
        if (u.type == GlDevice::UniformType::Sampler2D) {
            u.unit = unit++;
            // Units are numbered in the order samplers are listed: 0, 1, 2. A program keeps its
            // uniform values, so assigning them once after linking is enough.
            GlDevice::Uniform(loc, u.unit);
        }
        p.uniforms.push_back(std::move(u));
    }
    return &p;
}

// Builds the variant for the material's current keywords ahead of drawing and reports the error
// text. It shares Variant's cache, so a later Bind with the same keywords reuses the program.
bool Shader::Compile(const Material& material, std::string* error) {
    if (!GpuResource::HasContext()) {
        if (error) *error = "no GL context";
        return false;
    }
    Program* p = Variant(KeywordMask(material));
    if (p->failed && error) *error = p->error;
    return !p->failed;
}

// Makes the right variant current and uploads its uniforms. False means no context or a failed
// variant, and the caller must skip the draw, since the program in use may then be another
// shader's.
bool Shader::Bind(const Material& material, const ShaderGlobals& g) {
    if (!GpuResource::HasContext()) return false;
    Program* p = Variant(KeywordMask(material));
    if (p->failed) return false;
    GlDevice::UseProgram(p->program.name);
    auto mat4 = [](int loc, const Matrix4x4& m) {
        if (loc >= 0) GlDevice::UniformMatrix4(loc, m.m);
    };
    auto vec4 = [](int loc, float x, float y, float z, float w) {
        if (loc >= 0) GlDevice::Uniform(loc, x, y, z, w);
    };
    mat4(p->objectToWorld, g.objectToWorld);
    mat4(p->matrixV, g.view);
    mat4(p->matrixVP, g.viewProjection);
    mat4(p->matrixInvVP, g.inverseViewProjection);
    // The inverse is computed only for shaders that use the normal matrix.
    if (p->normalMatrix >= 0) {
        // Inverse transpose of the upper 3x3: normals stay perpendicular under non-uniform scale.
        const Matrix4x4 it = g.objectToWorld.Inverse().Transpose();
        // Takes the first three entries of the first three columns, leaving out index 3, 7 and 11.
        // A scale of (2, 1, 1) gives normals (0.5, 1, 1).
        const float n[9] = {it.m[0], it.m[1], it.m[2], it.m[4], it.m[5], it.m[6], it.m[8], it.m[9], it.m[10]};
        GlDevice::UniformMatrix3(p->normalMatrix, n);
    }
    if (p->cameraPos >= 0) GlDevice::Uniform(p->cameraPos, g.cameraPosition.x, g.cameraPosition.y, g.cameraPosition.z);
    vec4(p->lightDir, g.lightDirection.x, g.lightDirection.y, g.lightDirection.z, g.lightDirection.w);
    vec4(p->lightColor, g.lightColor.r, g.lightColor.g, g.lightColor.b, g.lightColor.a);
    vec4(p->ambientSky, g.ambientSky.r, g.ambientSky.g, g.ambientSky.b, g.ambientSky.a);
    vec4(p->ambientEquator, g.ambientEquator.r, g.ambientEquator.g, g.ambientEquator.b, g.ambientEquator.a);
    vec4(p->ambientGround, g.ambientGround.r, g.ambientGround.g, g.ambientGround.b, g.ambientGround.a);
    vec4(p->time, g.time.x, g.time.y, g.time.z, g.time.w);

    // Materials with the same variant share one program, which still holds the last material's
    // values. Each float, vector, int and bool uniform is therefore written every time, with zeros
    // if nothing supplies a value.
    for (const auto& u : p->uniforms) {
        if (u.type == GlDevice::UniformType::Sampler2D) {
            std::shared_ptr<Texture> tex = material.GetTexture(u.name);
            if (!tex) tex = BuiltinTexture(DefaultTexture(u.name));
            GlDevice::ActiveTextureUnit(u.unit);
            const uint32_t name = tex->NativeTexture();
            if (!name) GlDevice::BindTexture(BuiltinTexture("white")->NativeTexture());
            continue;
        }
        // A material float wins for float uniforms and fills vectors; then
        // a material vector, the shader default, and the usual _ST / _TexelSize values.
        Vector4 v(0, 0, 0, 0);
        float f = 0;
        if (material.FindFloat(u.name, f)) {
            // A single float spreads over all four components, so 0.5 fills a vec3 with (0.5, 0.5,
            // 0.5).
            v = Vector4(f, f, f, f);
        } else if (material.FindVector(u.name, v)) {
        } else if (auto d = DefaultVector(u.name)) {
            v = *d;
        } else if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "_ST") == 0) {
            // Scale 1 and offset 0 leave texture coordinates as they are.
            v = Vector4(1, 1, 0, 0);
        } else if (u.name.size() > 10 && u.name.compare(u.name.size() - 10, 10, "_TexelSize") == 0) {
            // Dropping the 10 characters of the suffix leaves the texture's property name:
            // "_MainTex_TexelSize" looks up "_MainTex". A 256 by 128 texture gives (1/256, 1/128,
            // 256, 128); an unset one counts as 1 by 1, the size of the built-in textures.
            auto tex = material.GetTexture(u.name.substr(0, u.name.size() - 10));
            const float w = tex ? float(tex->Width()) : 1.0f, h = tex ? float(tex->Height()) : 1.0f;
            v = Vector4(1.0f / w, 1.0f / h, w, h);
        }
        using GlDevice::UniformType;
        switch (u.type) {
            case UniformType::Float: GlDevice::Uniform(u.location, v.x); break;
            case UniformType::Vec2: GlDevice::Uniform(u.location, v.x, v.y); break;
            case UniformType::Vec3: GlDevice::Uniform(u.location, v.x, v.y, v.z); break;
            case UniformType::Vec4: GlDevice::Uniform(u.location, v.x, v.y, v.z, v.w); break;
            case UniformType::Int:
            // The conversion truncates, so a material value of 0.5 arrives as 0, or false.
            case UniformType::Bool: GlDevice::Uniform(u.location, int(v.x)); break;
            case UniformType::Sampler2D:
            case UniformType::Other: break;
        }
    }
    // Leaves unit 0 active for later texture code that does not choose a unit itself.
    GlDevice::ActiveTextureUnit(0);
    return true;
}

}  // namespace kubrin

