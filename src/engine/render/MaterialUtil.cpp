/*
 * Duplicates textures and frees their pixels. One copy path moves raw bytes on the CPU; the other
 * draws the source into a temporary target, reads it back, and falls back to CPU pixels. Both
 * finish with Apply, which also settles whether the copy stays readable.
 */
#include "engine/render/MaterialUtil.h"

#include "engine/render/GpuResource.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace kubrin {

const uint8_t MaterialUtil::sEmptyTextureDatas[1] = {0};

std::shared_ptr<Texture2D> MaterialUtil::CopyTexture(const std::shared_ptr<Texture2D>& texture, bool dstReadable) {
    if (!texture) return nullptr;
    auto copy = std::make_shared<Texture2D>(texture->Width(), texture->Height(), texture->Format(), false);
    copy->SetName(texture->Name());
    copy->SetWrapMode(texture->WrapMode());
    copy->SetFilterMode(texture->GetFilterMode());
    copy->LoadRawTextureData(texture->RawData());
    copy->Apply(true, !dstReadable);
    return copy;
}

std::shared_ptr<Texture2D> MaterialUtil::CopyNonReadableTexture(const std::shared_ptr<Texture2D>& texture,
                                                                bool hasAlpha, bool dstReadable) {
    if (!texture) return nullptr;
    const int w = texture->Width(), h = texture->Height();
    auto copy = std::make_shared<Texture2D>(w, h, hasAlpha ? TextureFormat::ARGB32 : TextureFormat::RGB24, false);
    copy->SetName(texture->Name());
    bool filled = false;
    if (GpuResource::HasContext()) {
        // ReadPixels reads the active target, so the temporary one is made active for it. The
        // previous target goes back before the release, so that a returned temporary is not left
        // active.
        std::shared_ptr<RenderTexture> previous = RenderTexture::Active();
        std::shared_ptr<RenderTexture> target = RenderTexture::GetTemporary(w, h, 0);
        Renderer::Blit(texture.get(), target.get());
        RenderTexture::SetActive(target);
        filled = copy->ReadPixels(Rect(0, 0, float(w), float(h)), 0, 0, false);
        RenderTexture::SetActive(previous);
        RenderTexture::ReleaseTemporary(target);
    }
    // Also reached when there is a context but the read back failed.
    if (!filled) {
        // No GPU to draw with: the pixels are still on the CPU when readable.
        if (!texture->IsReadable()) return nullptr;
        copy->SetPixels32(texture->GetPixels32());
    }
    copy->Apply(true, !dstReadable);
    return copy;
}

void MaterialUtil::DoReleaseTextureData(const std::shared_ptr<Texture2D>& texture, bool readable) {
    if (!texture || !readable || !texture->IsReadable()) return;
    // A texture already this small is left alone, still readable.
    if (texture->Width() <= 1 && texture->Height() <= 1) return;
    texture->Reinitialize(1, 1, TextureFormat::Alpha8, false);
    // One Alpha8 pixel is one byte, the exact length of the array.
    texture->LoadRawTextureData(sEmptyTextureDatas);
    texture->Apply(false, true);
}

void MaterialUtil::DestroyTexture(std::shared_ptr<Texture2D>& texture, bool readable) {
    if (!texture) return;
    if (readable) DoReleaseTextureData(texture, readable);
    // Clears the caller's pointer; other holders keep the texture alive.
    texture.reset();
}

}  // namespace kubrin
