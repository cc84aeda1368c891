/*
 * Turns the engine's enums and plain integer names into OpenGL ES 3 calls. Helpers in the unnamed
 * namespace translate between those enums and GL constants. No state is kept here: bindings and
 * switches live in the current GL context, so callers work in sequence, such as bind a texture,
 * fill it, build its mipmaps, set its sampler. Shader stages go through CompileShader, then
 * LinkProgram, then ActiveUniforms for the uniform table. Compile and link failures come back as 0
 * with a log, while other GL errors wait until PopError or ClearErrors collects them.
 */
#include "engine/render/GlDevice.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/Texture2D.h"

namespace kubrin::GlDevice {

namespace {

GLenum Target(FramebufferTarget t) {
    switch (t) {
        case FramebufferTarget::Read: return GL_READ_FRAMEBUFFER;
        case FramebufferTarget::Draw: return GL_DRAW_FRAMEBUFFER;
        case FramebufferTarget::Both: break;
    }
    return GL_FRAMEBUFFER;
}

GLenum Target(BufferTarget t) { return t == BufferTarget::Indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER; }

GLenum Format(RenderbufferFormat f) {
    switch (f) {
        case RenderbufferFormat::Depth16: return GL_DEPTH_COMPONENT16;
        case RenderbufferFormat::Depth24Stencil8: return GL_DEPTH24_STENCIL8;
        case RenderbufferFormat::RGBA8: break;
    }
    return GL_RGBA8;
}

GLenum Point(Attachment a) {
    switch (a) {
        case Attachment::Depth: return GL_DEPTH_ATTACHMENT;
        case Attachment::DepthStencil: return GL_DEPTH_STENCIL_ATTACHMENT;
        case Attachment::Color0: break;
    }
    return GL_COLOR_ATTACHMENT0;
}

GLenum Blend(BlendMode m) {
    switch (m) {
        case BlendMode::Zero: return GL_ZERO;
        case BlendMode::One: return GL_ONE;
        case BlendMode::DstColor: return GL_DST_COLOR;
        case BlendMode::SrcColor: return GL_SRC_COLOR;
        case BlendMode::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendMode::SrcAlpha: return GL_SRC_ALPHA;
        case BlendMode::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendMode::DstAlpha: return GL_DST_ALPHA;
        case BlendMode::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendMode::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendMode::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

GLenum Compare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never: return GL_NEVER;
        case CompareFunction::Less: return GL_LESS;
        case CompareFunction::Equal: return GL_EQUAL;
        case CompareFunction::LEqual: return GL_LEQUAL;
        case CompareFunction::Greater: return GL_GREATER;
        case CompareFunction::NotEqual: return GL_NOTEQUAL;
        case CompareFunction::GEqual: return GL_GEQUAL;
        case CompareFunction::Always: return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

UniformType TypeOf(GLenum type) {
    switch (type) {
        case GL_FLOAT: return UniformType::Float;
        case GL_FLOAT_VEC2: return UniformType::Vec2;
        case GL_FLOAT_VEC3: return UniformType::Vec3;
        case GL_FLOAT_VEC4: return UniformType::Vec4;
        case GL_INT: return UniformType::Int;
        case GL_BOOL: return UniformType::Bool;
        case GL_SAMPLER_2D: return UniformType::Sampler2D;
        default: return UniformType::Other;
    }
}

// The info log of a shader (glGetShaderiv, glGetShaderInfoLog) or a program.
template <class GetParameter, class GetLog>
std::string InfoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    // The length counts the terminating null: a log of `abc` reports 4. An empty log may report 0,
    // so the buffer keeps at least one byte, and returning through c_str drops the terminator.
    GLint len = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &len);
    std::string info(size_t(std::max(len, 1)), '\0');
    getLog(object, len, nullptr, info.data());
    return info.c_str();
}

}  // namespace

// [SECTION] Objects and the context

uint32_t Create(GpuObjectKind kind) {
    // Stays 0 for Program, which GpuName::Valid takes as no object. For the other kinds GL only
    // reserves a name here; the object comes into being when it is first bound.
    GLuint n = 0;
    switch (kind) {
        case GpuObjectKind::Texture: glGenTextures(1, &n); break;
        case GpuObjectKind::Buffer: glGenBuffers(1, &n); break;
        case GpuObjectKind::VertexArray: glGenVertexArrays(1, &n); break;
        case GpuObjectKind::Framebuffer: glGenFramebuffers(1, &n); break;
        case GpuObjectKind::Renderbuffer: glGenRenderbuffers(1, &n); break;
        case GpuObjectKind::Program: break;
    }
    return n;
}

// GL resets a binding of the current context to 0 when its object is deleted, but a program in use
// lives on until another one replaces it.
void Delete(GpuObjectKind kind, uint32_t name) {
    GLuint n = name;
    switch (kind) {
        case GpuObjectKind::Texture: glDeleteTextures(1, &n); break;
        case GpuObjectKind::Buffer: glDeleteBuffers(1, &n); break;
        case GpuObjectKind::VertexArray: glDeleteVertexArrays(1, &n); break;
        case GpuObjectKind::Framebuffer: glDeleteFramebuffers(1, &n); break;
        case GpuObjectKind::Renderbuffer: glDeleteRenderbuffers(1, &n); break;
        case GpuObjectKind::Program: glDeleteProgram(n); break;
    }
}

std::string Description() {
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    return std::string(r ? reinterpret_cast<const char*>(r) : "?") + " / " +
           (v ? reinterpret_cast<const char*>(v) : "?");
}

int MaxSamples() {
    // Starts at 1 so a failed query, which writes nothing, still yields a usable count.
    GLint max = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &max);
    return std::max(1, int(max));
}

uint32_t PopError() { return glGetError(); }

void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

void Flush() { glFlush(); }

// [SECTION] Framebuffers and renderbuffers

void BindFramebuffer(FramebufferTarget target, uint32_t framebuffer) { glBindFramebuffer(Target(target), framebuffer); }

uint32_t BoundFramebuffer(FramebufferTarget target) {
    // Binding Both sets two bindings that can differ later, as after BlitColor, so restoring both
    // takes one query for Read and one for Draw.
    GLint name = 0;
    glGetIntegerv(target == FramebufferTarget::Read ? GL_READ_FRAMEBUFFER_BINDING : GL_DRAW_FRAMEBUFFER_BINDING, &name);
    return uint32_t(name);
}

void RenderbufferStorage(uint32_t renderbuffer, RenderbufferFormat format, int width, int height) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, Format(format), width, height);
}

// GL may refuse a count above MaxSamples. Renderbuffers attached to one framebuffer need equal
// sample counts, or FramebufferComplete returns false.
void RenderbufferStorageMultisample(uint32_t renderbuffer, int samples, RenderbufferFormat format, int width,
                                    int height) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, Format(format), width, height);
}

// GL_FRAMEBUFFER means the draw binding here, so the framebuffer must be bound as Draw or Both;
// one bound only for Read is not touched.
void AttachRenderbuffer(Attachment attachment, uint32_t renderbuffer) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, Point(attachment), GL_RENDERBUFFER, renderbuffer);
}

void AttachTexture(Attachment attachment, uint32_t texture) {
    // The last 0 is the mip level: rendering fills the base level only, and smaller levels stay
    // stale until GenerateMipmaps runs.
    glFramebufferTexture2D(GL_FRAMEBUFFER, Point(attachment), GL_TEXTURE_2D, texture, 0);
}

bool FramebufferComplete(uint32_t* status) {
    const GLenum s = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status) *status = s;
    return s == GL_FRAMEBUFFER_COMPLETE;
}

// When `read` is multisampled this resolves its samples, for which GL ES demands equal rectangles
// and matching colour formats. An enabled scissor also limits what is written to `draw`.
void BlitColor(uint32_t read, uint32_t draw, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// `out` must hold width * height * 4 bytes, so 24 for 2 by 3 pixels. GL can't read a multisampled
// framebuffer this way; resolve it with BlitColor first.
void ReadPixelsRGBA(uint32_t framebuffer, int x, int y, int width, int height, uint8_t* out) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

// [SECTION] Drawing state

void Viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

// The scissor also cuts clears, so a full clear needs DisableScissor first.
void EnableScissor(int x, int y, int width, int height) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
}

void DisableScissor() { glDisable(GL_SCISSOR_TEST); }

// Clears obey the write masks: after ApplyRenderState with zWrite off, a depth clear would change
// nothing until this runs.
void EnableAllWrites() {
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void ClearColorDepthStencil(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void ClearDepthStencil() { glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

// Sets or disables culling and blending and sets the depth state on every call, so a draw doesn't
// depend on the one before.
void ApplyRenderState(const RenderState& r, bool flipFront) {
    if (r.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(r.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // Our projections keep the left-handed frame's orientation on screen, so
    // a front face (clockwise seen from the front) is clockwise in window space.
    glFrontFace(flipFront ? GL_CCW : GL_CW);
    // Stays on even for CompareFunction::Always, because GL writes no depth while the depth test
    // is disabled, whatever the mask says.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(Compare(r.zTest));
    glDepthMask(r.zWrite ? GL_TRUE : GL_FALSE);
    if (r.blend) {
        glEnable(GL_BLEND);
        // The same factors serve colour and alpha. With SrcAlpha and OneMinusSrcAlpha, a source
        // alpha of 0.25 gives 0.25 * source + 0.75 * destination under GL's default add equation.
        glBlendFunc(Blend(r.src), Blend(r.dst));
    } else {
        glDisable(GL_BLEND);
    }
}

void DrawTriangles(int indexCount, bool index32) {
    // The null pointer is byte offset 0 in the index buffer. The count is of indices, so two
    // triangles take 6; 16-bit indices reach vertex 65535 at most.
    glDrawElements(GL_TRIANGLES, GLsizei(indexCount), index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
}

// [SECTION] Vertex data

void BindVertexArray(uint32_t vertexArray) { glBindVertexArray(vertexArray); }

// An Indices binding is stored in the bound vertex array, so bind that first; the Vertices binding
// belongs to the context.
void BindBuffer(BufferTarget target, uint32_t buffer) { glBindBuffer(Target(target), buffer); }

void BufferData(BufferTarget target, const void* data, size_t bytes) {
    glBufferData(Target(target), GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
}

void BufferSubData(BufferTarget target, size_t offset, const void* data, size_t bytes) {
    glBufferSubData(Target(target), GLintptr(offset), GLsizeiptr(bytes), data);
}

// The current vertex buffer is recorded in the bound vertex array here, so later BindBuffer calls
// don't change the source. A stride of 0 means tightly packed: 12 bytes for three floats.
void EnableVertexAttribute(int attribute, int components, VertexType type, int stride) {
    GLenum glType = GL_FLOAT;
    GLboolean normalized = GL_FALSE;
    switch (type) {
        case VertexType::Float: break;
        case VertexType::NormalizedByte: glType = GL_UNSIGNED_BYTE, normalized = GL_TRUE; break;
        case VertexType::HalfFloat: glType = GL_HALF_FLOAT; break;
        // x sits in the lowest 10 bits; 511 reads as 1, and both -511 and -512 as -1.
        case VertexType::NormalizedInt10: glType = GL_INT_2_10_10_10_REV, normalized = GL_TRUE; break;
    }
    glVertexAttribPointer(GLuint(attribute), components, glType, normalized, GLsizei(stride), nullptr);
    glEnableVertexAttribArray(GLuint(attribute));
}

void DisableVertexAttribute(int attribute) { glDisableVertexAttribArray(GLuint(attribute)); }

// Read by the shader only while the attribute's array is disabled; the value is context state, not
// part of the vertex array.
void ConstantVertexAttribute(int attribute, float x, float y, float z, float w) {
    glVertexAttrib4f(GLuint(attribute), x, y, z, w);
}

// [SECTION] Textures

void ActiveTextureUnit(int unit) { glActiveTexture(GLenum(GL_TEXTURE0 + unit)); }

void BindTexture(uint32_t texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void TextureImage(TextureFormat format, int width, int height, const void* pixels) {
    // Row 0 of our data is the bottom row, which is what GL's first row is.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint internal = GL_RGBA8;
    GLenum layout = GL_RGBA;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    switch (format) {
        case TextureFormat::Alpha8:
            // One byte per pixel: 51 samples as white with alpha 0.2.
            internal = GL_R8;
            layout = GL_RED;
            swizzle[0] = swizzle[1] = swizzle[2] = GL_ONE;
            swizzle[3] = GL_RED;
            break;
        case TextureFormat::RGB24:
            // Alignment 1 matters here: a row of 5 pixels is 15 bytes, where GL's default of 4
            // would expect 16.
            internal = GL_RGB8;
            layout = GL_RGB;
            break;
        case TextureFormat::RGBA32: break;
        case TextureFormat::ARGB32:
            // Bytes a,r,g,b land in r,g,b,a: read them back through a swizzle.
            swizzle[0] = GL_GREEN;
            swizzle[1] = GL_BLUE;
            swizzle[2] = GL_ALPHA;
            swizzle[3] = GL_RED;
            break;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, layout, GL_UNSIGNED_BYTE, pixels);
    // Set for every format, since a texture reused with another format would keep the old swizzle.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
}

void GenerateMipmaps() { glGenerateMipmap(GL_TEXTURE_2D); }

// With `mipmaps` set the levels must exist, or the texture is incomplete and samples black.
void TextureSampler(FilterMode filter, TextureWrapMode wrap, bool mipmaps) {
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    switch (filter) {
        case FilterMode::Point:
            minFilter = mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            magFilter = GL_NEAREST;
            break;
        case FilterMode::Bilinear: minFilter = mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
        case FilterMode::Trilinear: minFilter = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
    }
    const GLint wrapMode = wrap == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                           : wrap == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                             : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
}

// [SECTION] Programs

uint32_t CompileShader(ShaderStage stage, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // `log` is untouched on success, so judge by the returned name.
    if (ok) return s;
    log = InfoLog(s, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(s);
    return 0;
}

void DeleteShader(uint32_t shader) { glDeleteShader(shader); }

uint32_t LinkProgram(uint32_t vertexShader, uint32_t fragmentShader, std::string& log) {
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vertexShader);
    glAttachShader(prog, fragmentShader);
    glLinkProgram(prog);
    // Attached shaders are only flagged here and go away with the program. The caller's stage
    // names are spent even when linking fails.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok) return prog;
    log = InfoLog(prog, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(prog);
    return 0;
}

std::vector<UniformInfo> ActiveUniforms(uint32_t program) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::vector<UniformInfo> out;
    for (GLint i = 0; i < count; ++i) {
        char nameBuf[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof nameBuf, &len, &size, &type, nameBuf);
        UniformInfo u;
        u.name.assign(nameBuf, size_t(len));
        // GL lists an array of four as `weights[0]` with size 4; the bare `weights` still finds
        // the location of element 0.
        if (auto br = u.name.find('['); br != std::string::npos) u.name.resize(br);
        u.type = TypeOf(type);
        u.size = size;
        // Members of uniform blocks get -1, which the glUniform calls ignore.
        u.location = glGetUniformLocation(program, u.name.c_str());
        out.push_back(std::move(u));
    }
    return out;
}

void UseProgram(uint32_t program) { glUseProgram(program); }

// Acts on the program in use. A sampler takes a texture unit number, such as 2 for
// ActiveTextureUnit(2), not a texture name.
void Uniform(int location, int value) { glUniform1i(location, value); }
void Uniform(int location, float x) { glUniform1f(location, x); }
void Uniform(int location, float x, float y) { glUniform2f(location, x, y); }
void Uniform(int location, float x, float y, float z) { glUniform3f(location, x, y, z); }
void Uniform(int location, float x, float y, float z, float w) { glUniform4f(location, x, y, z, w); }
void UniformMatrix3(int location, const float* columnMajor) { glUniformMatrix3fv(location, 1, GL_FALSE, columnMajor); }
void UniformMatrix4(int location, const float* columnMajor) { glUniformMatrix4fv(location, 1, GL_FALSE, columnMajor); }

}  // namespace kubrin::GlDevice
