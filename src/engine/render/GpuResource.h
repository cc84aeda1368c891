#pragma once
// Book-keeping shared by every GPU-backed resource (textures, meshes, shaders,
// render targets). No GL here: the names are plain integers, created lazily on
// first use by the renderer and handed back to GpuResource for deletion.
//
// A GL name belongs to one context. Each time a context is made (a window or
// a headless device), the generation goes up; a resource whose stored
// generation differs re-creates its GPU side from its CPU data. Names freed
// while no context is current (a resource dropped after the device went away)
// are simply forgotten with their context.
#include <cstdint>

namespace kubrin {

enum class GpuObjectKind { Texture, Buffer, VertexArray, Framebuffer, Renderbuffer, Program };

class GpuResource {
public:
    // The current context's generation; 0 while there is none.
    static uint64_t Generation();
    static bool HasContext() { return Generation() != 0; }

    // Called by the graphics device when it makes its context current / destroys it.
    static void BeginContext();
    static void EndContext();

    // Deletes now if `generation` is the current context, else forgets the name.
    static void Release(GpuObjectKind kind, uint32_t name, uint64_t generation);
};

// A GL name plus the context it belongs to.
struct GpuName {
    uint32_t name = 0;
    uint64_t generation = 0;
    static GpuName Create(GpuObjectKind kind);   // a new name in the current context
    bool Valid() const { return name != 0 && generation == GpuResource::Generation(); }
    void Release(GpuObjectKind kind) {
        if (name) GpuResource::Release(kind, name, generation);
        name = 0;
        generation = 0;
    }
};

}  // namespace kubrin
