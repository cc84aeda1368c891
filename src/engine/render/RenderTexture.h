#pragma once
// RenderTexture: a texture cameras and blits draw into, with an optional
// depth buffer and multisampling (resolved when sampled or read).
//
//   auto rt = RenderTexture::GetTemporary(w, h, 24);    // pooled; hand back with
//   RenderTexture::ReleaseTemporary(rt);                 // ReleaseTemporary
//   RenderTexture::SetActive(rt); tex->ReadPixels(Rect(0, 0, w, h), 0, 0); RenderTexture::SetActive(prev);
//
// GPU storage is made on first use (Create() makes it at once); without a GL
// context a render texture is only its size.
#include <cstdint>
#include <memory>

#include "engine/render/Texture.h"

namespace kubrin {

enum class RenderTextureFormat { ARGB32 = 0, Default = 7 };

class RenderTexture : public Texture {
public:
    // depth: 0 (none), 16 or 24 bits (24 comes with 8 bits of stencil).
    RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                  int antiAliasing = 1);
    ~RenderTexture() override;

    int Depth() const { return mDepth; }
    int AntiAliasing() const { return mAntiAliasing; }
    RenderTextureFormat Format() const { return mFormat; }

    bool Create();   // makes the GPU storage now; false without a context
    void Release();  // frees the GPU storage (made again on next use)
    bool IsCreated() const;

    uint32_t NativeTexture() override;   // the (resolved) colour texture
    // Renderer side: the framebuffer to draw into (the multisampled one when
    // antiAliasing > 1). Marks the colour texture for a resolve.
    uint32_t DrawFramebuffer();
    // The single-sampled framebuffer holding the colour texture, resolved.
    uint32_t ReadFramebuffer();

    // [SECTION] Temporary pool
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::ARGB32,
                                                       int antiAliasing = 1);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Once per frame (the renderer calls it): frees pooled textures unused for a few frames.
    static void CollectTemporaries();
    static size_t PooledCount();     // released and waiting for reuse
    static void ClearPool();

    // [SECTION] The active target (read by Texture2D::ReadPixels; null = the screen)
    static const std::shared_ptr<RenderTexture>& Active();
    static void SetActive(std::shared_ptr<RenderTexture> texture);

private:
    void Resolve();

    RenderTextureFormat mFormat;
    int mDepth;
    int mAntiAliasing;
    GpuName mFramebuffer;     // colour texture (+ depth when single-sampled)
    GpuName mDepthBuffer;
    GpuName mMsFramebuffer;   // multisampled drawing
    GpuName mMsColor;
    GpuName mMsDepth;
    bool mNeedsResolve = false;
};

}  // namespace kubrin
