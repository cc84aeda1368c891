#pragma once
// MaterialUtil: switching a standard material between rendering modes, and
// copying, releasing and destroying textures.
//
//   MaterialUtil::SetMaterialRenderingMode(material, MaterialUtil::Transparent);
//   auto copy = MaterialUtil::CopyNonReadableTexture(picture, false, true);   // readable RGB24
//   MaterialUtil::DestroyTexture(picture, true);                              // frees its pixels
//
// It needs only the renderer, so it lives with it: the app shell's bundle
// repair and the colouring core's model loading share it.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "engine/render/Material.h"

namespace kubrin {

class Texture2D;

class MaterialUtil {
public:
    static constexpr int Opaque = 0;
    static constexpr int Cutout = 1;
    static constexpr int Fade = 2;
    static constexpr int Transparent = 3;

    // Blend factors, render queue, depth writes and the alpha keywords of a
    // standard material for the mode; an unknown mode leaves it as it is.
    static void SetMaterialRenderingMode(Material* material, int renderingMode) {
        if (material == nullptr) return;
        struct Mode {
            int queue, src, dst, zwrite;
            const char* keyword;
        };
        static constexpr Mode kModes[] = {
            {-1, 1, 0, 1, nullptr},
            {2450, 1, 0, 1, "_ALPHATEST_ON"},
            {3000, 5, 10, 0, "_ALPHABLEND_ON"},
            {3000, 1, 10, 0, "_ALPHAPREMULTIPLY_ON"},
        };
        if (renderingMode < Opaque || renderingMode > Transparent) return;
        const Mode& m = kModes[renderingMode];
        material->SetRenderQueue(m.queue);
        material->SetInt("_SrcBlend", m.src);
        material->SetInt("_DstBlend", m.dst);
        material->SetInt("_ZWrite", m.zwrite);
        for (const char* k : {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"}) {
            if (m.keyword != nullptr && std::string_view(k) == m.keyword)
                material->EnableKeyword(k);
            else
                material->DisableKeyword(k);
        }
    }

    // [SECTION] Textures
    // Same size and format, no mipmaps, the source's raw bytes (the source
    // must be readable); unreadable once uploaded unless dstReadable. Null
    // for no texture.
    static std::shared_ptr<Texture2D> CopyTexture(const std::shared_ptr<Texture2D>& texture, bool dstReadable);
    // A copy in ARGB32 (hasAlpha) or RGB24 of any texture, readable or not:
    // drawn into a temporary render target and read back (the active target
    // is restored). Without a GL context a readable source is converted on
    // the CPU instead; an unreadable one then gives null.
    static std::shared_ptr<Texture2D> CopyNonReadableTexture(const std::shared_ptr<Texture2D>& texture, bool hasAlpha,
                                                             bool dstReadable);
    // Shrinks a readable texture larger than 1 x 1 to one Alpha8 pixel and
    // makes it unreadable: whoever still holds it keeps a valid, tiny texture.
    static void DoReleaseTextureData(const std::shared_ptr<Texture2D>& texture, bool readable);
    // Releases the data as above when readable, then lets go of the reference.
    static void DestroyTexture(std::shared_ptr<Texture2D>& texture, bool readable);

    static const uint8_t sEmptyTextureDatas[1];
};

}  // namespace kubrin
