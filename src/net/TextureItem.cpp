#include "net/TextureItem.h"

#include "engine/render/Texture2D.h"

namespace kubrin {

TextureItem::TextureItem(std::string key, std::shared_ptr<Texture2D> texture, bool /*compress: not in this form*/)
    : mMainTexture(std::move(texture)), mKey(std::move(key)) {}

void TextureItem::Clear() {
    mMainTexture.reset();
    mSecondTexture.reset();
    mRetainCount = -1;
}

}  // namespace kubrin
