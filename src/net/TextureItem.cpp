#include "net/TextureItem.h"

#include <stdexcept>

#include "engine/render/Material.h"
#include "engine/render/MaterialUtil.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "net/ChromaPack.h"

namespace kubrin {

TextureItem::TextureItem(std::string key, std::shared_ptr<Texture2D> texture, bool compress)
    : mMainTexture(std::move(texture)), mKey(std::move(key)), mSelf(std::make_shared<TextureItem*>(this)) {
    if (mKey.empty()) throw std::invalid_argument("Invalid key.");
    if (!mMainTexture) throw std::invalid_argument("Invalid texture");
    mMainTexture->SetName(mKey);
    if (!compress) {
        mCompressed = true;
        return;
    }
    if (mMainTexture->Format() == TextureFormat::RGB24) {
        try {
            ChromaPack::Compress(mMainTexture, false, [self = mSelf](std::shared_ptr<Texture2D> packed) {
                TextureItem* item = *self;
                if (!item || item->mRetainCount < 0) return;
                packed->SetName(item->mKey);
                item->mMainTexture = std::move(packed);
                item->mCompressed = true;
            });
            mShaderName = SHADER_CHROMA_PACK24;
            return;
        } catch (const std::invalid_argument& e) {
            // Drawn as it is rather than never shown.
            Log::Warning("TextureItem", std::string(e.what()) + " (" + mKey + ")");
            mCompressed = true;
            return;
        }
    }
    if (mMainTexture->IsReadable()) mMainTexture = MaterialUtil::CopyTexture(mMainTexture, false);
    mCompressed = true;
}

TextureItem::~TextureItem() { *mSelf = nullptr; }

void TextureItem::UpdateMaterial(std::shared_ptr<Material>& material, bool greyscale) const {
    if (!mMainTexture) return;
    std::string shader = mShaderName;
    if (greyscale && shader == SHADER_DEFAULT) shader = SHADER_DEFAULT_GREYSCALE;
    auto fresh = std::make_shared<Material>();
    fresh->SetShader(shader);
    if (shader == SHADER_CHROMA_PACK24) {
        ChromaPack::SetGreyscale(*fresh, greyscale);
        ChromaPack::CorrectEdge(*fresh, mMainTexture->Width());
    }
    material = std::move(fresh);
}

void TextureItem::Clear() {
    mMainTexture.reset();
    mSecondTexture.reset();
    mRetainCount = -1;
}

}  // namespace kubrin
