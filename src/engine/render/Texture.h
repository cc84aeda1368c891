#pragma once
// Texture: what materials, cameras and UI images hold (a Texture2D or a
// RenderTexture), through std::shared_ptr. Size, sampling state and a lazily
// created GPU texture.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/GpuResource.h"

namespace kubrin {

enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    TextureWrapMode WrapMode() const { return mWrapMode; }
    void SetWrapMode(TextureWrapMode mode) { mWrapMode = mode; mSamplerDirty = true; }
    FilterMode GetFilterMode() const { return mFilterMode; }
    void SetFilterMode(FilterMode mode) { mFilterMode = mode; mSamplerDirty = true; }

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    // Renderer side: the GL texture, created or refreshed from CPU data on
    // demand (needs a current context; 0 without one).
    virtual uint32_t NativeTexture() = 0;
    virtual bool HasMipmaps() const { return false; }

protected:
    Texture() = default;
    void ApplySampler();   // to the GL texture bound on TEXTURE_2D

    std::string mName;
    int mWidth = 0;
    int mHeight = 0;
    TextureWrapMode mWrapMode = TextureWrapMode::Repeat;
    FilterMode mFilterMode = FilterMode::Bilinear;
    bool mSamplerDirty = true;
    GpuName mGpu;
};

}  // namespace kubrin
