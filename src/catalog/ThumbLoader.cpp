#include "catalog/ThumbLoader.h"

#include <algorithm>
#include <filesystem>

#include "catalog/BundleUtils.h"
#include "engine/io/Bundle.h"
#include "engine/render/MaterialUtil.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/AsyncTaskScheduler.h"
#include "net/WebFetchTask.h"

namespace kubrin {

namespace {
std::unique_ptr<ThumbLoader> sLoader;

Routine WhenPacked(std::shared_ptr<TextureItem> item, std::shared_ptr<Texture2D> picture,
                   ThumbLoader::TextureAction action) {
    co_await *item;
    MaterialUtil::DestroyTexture(picture, true);
    if (action) action(item);
}

Routine WhenReady(std::shared_ptr<TextureItem> item, ThumbLoader::TextureAction action) {
    co_await *item;
    if (action) action(item);
}
}  // namespace

ThumbLoader& ThumbLoader::Instance() { return Singletons::GetOrCreate(sLoader); }

ThumbLoader::ThumbLoader()
    : mThumbTextureManager(std::make_unique<TextureManager>("Thumbs")), mSelf(std::make_shared<ThumbLoader*>(this)) {}

void ThumbLoader::LoadBunch(const std::vector<std::shared_ptr<ThumbBean>>& beans) {
    for (const auto& bean : beans) DownloadThumb(bean);
}

void ThumbLoader::DownloadThumb(const std::shared_ptr<ThumbBean>& bean) {
    if (!bean || bean->previewUrl.empty()) return;
    const std::string& url = bean->previewUrl;
    const std::string cache = FileDownloadTask::GetCacheFilePath(url);
    std::error_code ec;
    if (std::filesystem::exists(cache, ec)) return;
    // A bean whose address this loader is downloading already (models sharing one picture) is told with the
    // running download: its display waits for a notice of its own id.
    if (auto waiting = mWaitingForUrl.find(url);
        waiting != mWaitingForUrl.end() && FileDownloadTask::IsUrlDowndloading(url)) {
        if (std::none_of(waiting->second.begin(), waiting->second.end(),
                         [&](const auto& other) { return other->id == bean->id; }))
            waiting->second.push_back(bean);
        return;
    }
    if (FileDownloadTask::IsUrlDowndloading(url)) return;
    mWaitingForUrl[url] = {bean};   // also replaces a list whose download ended without telling (none should)
    auto task = std::make_shared<FileDownloadTask>(
        url, cache, nullptr, [self = mSelf, url](int32_t code, const std::string&, bool isDuplicatedTask) {
            ThumbLoader* loader = *self;
            if (!loader || isDuplicatedTask) return;
            auto waiting = loader->mWaitingForUrl.extract(url);
            if (code != 200 || waiting.empty()) return;
            for (const auto& told : waiting.mapped()) loader->NotifyObservers(std::shared_ptr<ThumbBean>(told));
        });
    task->mTaskTag = TAG_DOWNLOADER;
    task->mTaskCountLimit = MAX_DOWNLOAD_THREAD;
    task->mTaskName = bean->id;
    task->StartDownload(false);
}

bool ThumbLoader::TextureFromBundle(const std::shared_ptr<ThumbBean>& bean, const TextureAction& action) {
    const bool shipped = bean->mSourceType == ThumbBean::TYPE_SOURCE_LOCAL;
    if (!shipped && !BundleUtils::isBundleDownloaded(bean->id, bean->mSourceType)) return false;
    // A bundle open before this load belongs to someone else (the game screen colouring that model): closing it
    // with its loaded objects would empty the model being coloured. It stays open, and the picture is copied
    // out for a shipped model too, since that holder's own unload empties what the bundle loaded.
    const bool held = BundleUtils::IsOpen(bean->id, bean->mSourceType);
    std::shared_ptr<Bundle> bundle = BundleUtils::GetBundle(bean->id, bean->mSourceType);
    if (!bundle) return false;
    auto close = [&] {
        if (!held) BundleUtils::Unload(bean->id, bean->mSourceType, true);
    };
    std::shared_ptr<Texture2D> picture;
    std::string error;
    for (const char* name : {THUMB_NAME, THUMB_NAME_ALT}) {
        if (!bundle->Contains(name)) continue;
        picture = bundle->LoadTexture(name, &error);
        if (picture) break;
        Log::Warning("ThumbLoader", error);
    }
    if (!picture) {
        close();
        return false;
    }
    // A downloaded model's picture is copied out (readable RGB) and the bundle's own let go.
    const bool copy = !shipped || held;
    std::shared_ptr<Texture2D> texture = copy ? MaterialUtil::CopyNonReadableTexture(picture, false, true) : picture;
    if (!texture) texture = picture;
    auto item = std::make_shared<TextureItem>(bean->id, texture, COMPRESS_TEXTURE);
    mThumbTextureManager->RetainTexture(item);
    const TextureFormat format = texture->Format();
    if (format == TextureFormat::ARGB32 || format == TextureFormat::RGB24)
        AsyncTaskScheduler::RunRoutine(WhenPacked(item, held ? nullptr : picture, action));   // the holder's to keep
    else if (action)
        action(item);
    if (shipped && !held) MaterialUtil::DoReleaseTextureData(picture, true);
    close();
    return true;
}

void ThumbLoader::GetTexture(const std::shared_ptr<ThumbBean>& bean, TextureAction action) {
    if (!bean || bean->id.empty()) return;
    const std::string key = bean->id;
    if (auto held = mThumbTextureManager->GetTexture(key, true)) {
        if (!held->compressing()) {
            if (action) action(held);
        } else {
            AsyncTaskScheduler::RunRoutine(WhenReady(held, std::move(action)));
        }
        return;
    }
    const bool loading = IsLoading(key);
    if (!loading && TextureFromBundle(bean, action)) return;
    const std::string cache = FileDownloadTask::GetCacheFilePath(bean->previewUrl);
    std::error_code ec;
    if (cache.empty() || !std::filesystem::is_regular_file(cache, ec)) return;   // the download notice follows
    // A second caller while the key loads joins the running load (the scheduler
    // merges tasks of one file) and gets its own delivery.
    mThumbLoading.insert(key);
    auto task = std::make_shared<TextureLoadTask>(
        key, cache, COMPRESS_TEXTURE, false,
        [self = mSelf, key, action](std::shared_ptr<TextureItem> item, bool isDuplicatedTask) {
            ThumbLoader* loader = *self;
            if (!loader) return;
            if (item && item->key() != key) {
                // The file was loaded under another model's key (models sharing one picture): this key gets
                // an item of its own on the same textures, counted under its own key.
                auto own = std::make_shared<TextureItem>(key, item->mMainTexture, false);
                own->mSecondTexture = item->mSecondTexture;
                own->mShaderName = item->mShaderName;
                own->mCompressed = item->mCompressed;
                item = std::move(own);
                isDuplicatedTask = false;   // nobody else unmarks this key
            }
            if (!isDuplicatedTask) loader->mThumbLoading.erase(key);
            loader->mThumbTextureManager->RetainTexture(item);
            if (action) action(item);
        });
    task->mTaskTag = TAG_TEXTURE_LOADER;
    task->mTaskCountLimit = MAX_LOAD_TEXTURE_THREAD;
    task->mTaskName = key;
    task->StartLoad();
}

void ThumbLoader::ReleaseTexture(const std::string& key) { mThumbTextureManager->ReleaseTexture(key); }

}  // namespace kubrin
