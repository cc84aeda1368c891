#pragma once
// TextureManager: textures shared under keys by reference count; a key whose
// count falls to 0 is freed in one batch a frame later, unless it is retained
// again before then.
//
//   TextureManager manager("Thumbs");
//   manager.RetainTexture(item);                  // enters it, or counts the held one of its key
//   manager.GetTexture(key, true);                // the held item, retained
//   manager.ReleaseTexture(key);                  // at 0: collected next frame
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/TextureItem.h"

namespace kubrin {

class TextureManager {
public:
    explicit TextureManager(const std::string& name);
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    std::shared_ptr<TextureItem> GetTexture(const std::string& key, bool retain);
    // An item of a key already held by another object takes that one's
    // textures, key and shader (its own are dropped) and the held one counts.
    void RetainTexture(const std::shared_ptr<TextureItem>& item);
    void ReleaseTexture(const std::string& key);
    // The scheduled collection: every key on the removal list still at 0 or
    // below is cleared and dropped.
    void Collect();

    const std::string& Name() const { return mName; }
    size_t Count() const { return mTextures.size(); }

    std::map<std::string, std::shared_ptr<TextureItem>> mTextures;
    std::vector<std::string> mTextureToRemove;
    std::string mName;
    bool mGcScheduled = false;

private:
    std::shared_ptr<TextureManager*> mSelf;   // the scheduled collection reaches a living manager only
};

}  // namespace kubrin
