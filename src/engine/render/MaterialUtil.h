#pragma once
// MaterialUtil: switching a standard material between rendering modes.
//
//   MaterialUtil::SetMaterialRenderingMode(material, MaterialUtil::Transparent);
//
// It needs only the renderer, so it lives with it: the app shell's bundle
// repair and the colouring core's model loading share it.
#include <initializer_list>
#include <string_view>

#include "engine/render/Material.h"

namespace kubrin {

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
};

}  // namespace kubrin
