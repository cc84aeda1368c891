/*
 * Shares textures by key, with a retain count on each held item. GetTexture and RetainTexture
 * raise the count; ReleaseTexture lowers it and, at 0, queues the key and posts one Collect for
 * all keys queued until it runs. Collect checks the counts again, so a key retained in between
 * survives.
 */
#include "catalog/TextureManager.h"

#include "net/AsyncTaskScheduler.h"

namespace kubrin {

TextureManager::TextureManager(const std::string& name)
    : mName("TextureManager[" + name + "]"), mSelf(std::make_shared<TextureManager*>(this)) {}

TextureManager::~TextureManager() { *mSelf = nullptr; }

std::shared_ptr<TextureItem> TextureManager::GetTexture(const std::string& key, bool retain) {
    auto it = mTextures.find(key);
    if (it == mTextures.end()) return nullptr;
    if (retain) ++it->second->mRetainCount;
    return it->second;
}

void TextureManager::RetainTexture(const std::shared_ptr<TextureItem>& item) {
    if (!item) return;
    auto it = mTextures.find(item->mKey);
    // Another object already holds this key: the map keeps that one, and the caller's item is
    // pointed at its textures. Only an item without a count of its own is cleared first.
    if (it != mTextures.end() && it->second != item) {
        const std::shared_ptr<TextureItem>& held = it->second;
        if (item->mRetainCount <= 0) item->Clear();
        item->mMainTexture = held->mMainTexture;
        item->mSecondTexture = held->mSecondTexture;
        item->mKey = held->mKey;
        item->mShaderName = held->mShaderName;
        item->mCompressed = held->mCompressed;
        ++held->mRetainCount;
        return;
    }
    if (it == mTextures.end()) mTextures.emplace(item->mKey, item);
    ++item->mRetainCount;
}

void TextureManager::ReleaseTexture(const std::string& key) {
    if (key.empty()) return;
    auto it = mTextures.find(key);
    if (it == mTextures.end() || it->second->mRetainCount <= 0) return;
    if (--it->second->mRetainCount > 0) return;
    mTextureToRemove.push_back(key);
    if (mGcScheduled) return;
    mGcScheduled = true;
    AsyncTaskScheduler::PostDelayed([self = mSelf] {
        if (*self) (*self)->Collect();
    }, 0.0f);
}

void TextureManager::Collect() {
    // A key released, retained and released again is listed twice; the second pass finds it
    // already erased and skips it.
    for (auto key = mTextureToRemove.rbegin(); key != mTextureToRemove.rend(); ++key) {
        auto it = mTextures.find(*key);
        if (it == mTextures.end() || it->second->mRetainCount > 0) continue;
        it->second->Clear();
        mTextures.erase(it);
    }
    mTextureToRemove.clear();
    mGcScheduled = false;
}

}  // namespace kubrin
