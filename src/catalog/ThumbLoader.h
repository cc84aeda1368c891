#pragma once
// ThumbLoader: the thumbnails of catalog models and module banners. Preview
// pictures are downloaded into the cache (at most MAX_DOWNLOAD_THREAD at
// once) and loaded from there (at most MAX_LOAD_TEXTURE_THREAD at once); a
// model whose bundle is here shows the bundle's own "thumb.jpg" or
// "thumb.png". One texture per key, shared by count in the "Thumbs" manager.
//
//   ThumbLoader::Instance().LoadBunch(beans);               // queue the downloads
//   ThumbLoader::Instance().GetTexture(bean, [](std::shared_ptr<TextureItem> item) { ... });   // retained
//   ThumbLoader::Instance().ReleaseTexture(bean->id);
//   ThumbLoader::Instance().Register(observer);              // told (a ThumbBean) when a download lands
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/ResItem.h"
#include "catalog/TextureManager.h"
#include "ui/Observable.h"

namespace kubrin {

class ThumbLoader : public Observable {
public:
    static constexpr int MAX_DOWNLOAD_THREAD = 4;
    static constexpr int MAX_LOAD_TEXTURE_THREAD = 2;
    static constexpr bool COMPRESS_TEXTURE = true;
    static constexpr const char* TAG_DOWNLOADER = "ThumbDownloader";
    static constexpr const char* TAG_TEXTURE_LOADER = "ThumbTextureLoader";
    static constexpr const char* THUMB_NAME = "thumb.jpg";
    static constexpr const char* THUMB_NAME_ALT = "thumb.png";

    using TextureAction = std::function<void(std::shared_ptr<TextureItem> item)>;

    static ThumbLoader& Instance();
    ThumbLoader();

    void LoadBunch(const std::vector<std::shared_ptr<ThumbBean>>& beans);
    void DownloadThumb(const std::shared_ptr<ThumbBean>& bean);
    void GetTexture(const std::shared_ptr<ThumbBean>& bean, TextureAction action);
    void ReleaseTexture(const std::string& key);

    TextureManager& Textures() { return *mThumbTextureManager; }
    bool IsLoading(const std::string& key) const { return mThumbLoading.count(key) != 0; }

private:
    bool TextureFromBundle(const std::shared_ptr<ThumbBean>& bean, const TextureAction& action);

    std::unique_ptr<TextureManager> mThumbTextureManager;
    std::set<std::string> mThumbLoading;
    // The beans waiting for each preview address this loader downloads: the one that started it and any
    // other sharing the picture; all are told when the file lands.
    std::map<std::string, std::vector<std::shared_ptr<ThumbBean>>> mWaitingForUrl;
    std::shared_ptr<ThumbLoader*> mSelf;   // late answers reach a living loader only
};

}  // namespace kubrin
