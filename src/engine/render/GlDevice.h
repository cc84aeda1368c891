#pragma once
// GlDevice: the one layer that calls OpenGL ES. Meshes, textures, shaders,
// render targets, the renderer and the window's offscreen screen speak to the
// GPU through it in plain integer names and the small types below, so only
// GlDevice.cpp (and the window's context creation) includes GL headers.
//
// It is as stateful as GL underneath: a call that names a framebuffer,
// buffer or texture binds it, and what it leaves bound stays bound; the
// others work on what is bound. Every call needs a current context.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/GpuResource.h"

namespace kubrin {

enum class FilterMode;
enum class TextureFormat;
enum class TextureWrapMode;
struct RenderState;

namespace GlDevice {

// [SECTION] Objects and the context
uint32_t Create(GpuObjectKind kind);   // a new name (a program only comes from LinkProgram)
void Delete(GpuObjectKind kind, uint32_t name);
std::string Description();             // "renderer / version", for the log
int MaxSamples();                      // at least 1
uint32_t PopError();                   // the oldest pending GL error code; 0 when there is none
void ClearErrors();
void Flush();

// [SECTION] Framebuffers and renderbuffers
enum class FramebufferTarget { Both, Read, Draw };
enum class Attachment { Color0, Depth, DepthStencil };
enum class RenderbufferFormat { RGBA8, Depth16, Depth24Stencil8 };

void BindFramebuffer(FramebufferTarget target, uint32_t framebuffer);
uint32_t BoundFramebuffer(FramebufferTarget target);   // Both reads the draw binding
// Storage for `renderbuffer`, which stays bound.
void RenderbufferStorage(uint32_t renderbuffer, RenderbufferFormat format, int width, int height);
void RenderbufferStorageMultisample(uint32_t renderbuffer, int samples, RenderbufferFormat format, int width,
                                    int height);
// Attach to the bound framebuffer; its status after, with GL's code when incomplete.
void AttachRenderbuffer(Attachment attachment, uint32_t renderbuffer);
void AttachTexture(Attachment attachment, uint32_t texture);
bool FramebufferComplete(uint32_t* status = nullptr);
// Copies the colour of `read` into `draw` pixel for pixel; both stay bound.
void BlitColor(uint32_t read, uint32_t draw, int width, int height);
// RGBA bytes of a rectangle of `framebuffer` (left bound for reading), bottom row first.
void ReadPixelsRGBA(uint32_t framebuffer, int x, int y, int width, int height, uint8_t* out);

// [SECTION] Drawing state
void Viewport(int x, int y, int width, int height);
void EnableScissor(int x, int y, int width, int height);
void DisableScissor();
void EnableAllWrites();   // depth and every colour channel
void ClearColorDepthStencil(float r, float g, float b, float a);
void ClearDepthStencil();
// Culling, depth test and write, blending. `flipFront` turns which winding is
// the front (mirroring objects, reflections).
void ApplyRenderState(const RenderState& state, bool flipFront);
void DrawTriangles(int indexCount, bool index32);   // from the bound vertex array's index buffer

// [SECTION] Vertex data
enum class BufferTarget { Vertices, Indices };
// Float: 32-bit floats; NormalizedByte: bytes read as 0..1; HalfFloat: 16-bit
// floats; NormalizedInt10: signed normalized 10-bit x, y, z and 2-bit w in one
// 32-bit word (components must be 4).
enum class VertexType { Float, NormalizedByte, HalfFloat, NormalizedInt10 };

void BindVertexArray(uint32_t vertexArray);
void BindBuffer(BufferTarget target, uint32_t buffer);
void BufferData(BufferTarget target, const void* data, size_t bytes);   // refilled often
void BufferSubData(BufferTarget target, size_t offset, const void* data, size_t bytes);
// The bound vertex buffer feeds `attribute` from its start.
void EnableVertexAttribute(int attribute, int components, VertexType type, int stride);
void DisableVertexAttribute(int attribute);
void ConstantVertexAttribute(int attribute, float x, float y, float z, float w);

// [SECTION] Textures (2D, on the active unit)
void ActiveTextureUnit(int unit);
void BindTexture(uint32_t texture);
// Pixels of the bound texture, rows tightly packed (null: storage only),
// swizzled so sampling reads the format's channels as red, green, blue, alpha.
void TextureImage(TextureFormat format, int width, int height, const void* pixels);
void GenerateMipmaps();
void TextureSampler(FilterMode filter, TextureWrapMode wrap, bool mipmaps);

// [SECTION] Programs
enum class ShaderStage { Vertex, Fragment };
enum class UniformType { Float, Vec2, Vec3, Vec4, Int, Bool, Sampler2D, Other };
struct UniformInfo {
    std::string name;   // without an array suffix
    UniformType type = UniformType::Other;
    int size = 1;       // array length
    int location = -1;
};

uint32_t CompileShader(ShaderStage stage, const std::string& source, std::string& log);   // 0 and the log on failure
void DeleteShader(uint32_t shader);
// Links and deletes both stages; 0 and the log on failure.
uint32_t LinkProgram(uint32_t vertexShader, uint32_t fragmentShader, std::string& log);
std::vector<UniformInfo> ActiveUniforms(uint32_t program);
void UseProgram(uint32_t program);
void Uniform(int location, int value);
void Uniform(int location, float x);
void Uniform(int location, float x, float y);
void Uniform(int location, float x, float y, float z);
void Uniform(int location, float x, float y, float z, float w);
void UniformMatrix3(int location, const float* columnMajor);
void UniformMatrix4(int location, const float* columnMajor);

}  // namespace GlDevice

}  // namespace kubrin
