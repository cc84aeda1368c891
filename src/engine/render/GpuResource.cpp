#include "engine/render/GpuResource.h"

#include <GLES3/gl3.h>

namespace kubrin {

namespace {
uint64_t sGeneration = 0;
uint64_t sLastGeneration = 0;
}  // namespace

uint64_t GpuResource::Generation() { return sGeneration; }

void GpuResource::BeginContext() { sGeneration = ++sLastGeneration; }

void GpuResource::EndContext() { sGeneration = 0; }

void GpuResource::Release(GpuObjectKind kind, uint32_t name, uint64_t generation) {
    if (name == 0 || generation == 0 || generation != sGeneration) return;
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

}  // namespace kubrin
