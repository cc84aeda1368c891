#pragma once
// BundleUtils: where model bundles live, opening them (one open bundle per
// file), and downloading a catalog model's bundle.
//
//   BundleUtils::GetBundlePath("2001.fox", ThumbBean::TYPE_SOURCE_NET)   <data dir>/models/2001.fox.bundle
//   auto bundle = BundleUtils::GetBundle(id, type);     // null: missing or refused (logged)
//   auto model = BundleUtils::LoadModelTemplate(bundle, id);   // Assets/Models/<id>/<name>.prefab
//   BundleUtils::Unload(id, type, true);
//   BundleUtils::DownloadModelBundle(item, onProgress, [](bool ok) { ... });
//
// Shipped bundles are under the game's data folder, downloaded ones under the
// data directory, both in "models/". An id is a file name: one that could
// name a place outside that folder ("/", "\\", "..", control characters)
// has no bundle path, so it is never opened, checked or downloaded.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kubrin {

class Bundle;
class NodeTemplate;
class ResItem;

class BundleUtils {
public:
    static constexpr const char* BUNDLE_FILE_SUFFIX = ".bundle";
    static constexpr const char* FIXED_MODEL_PARENT_PATH = "Assets/Models/";
    static constexpr const char* TEMPLATE_SUFFIX = ".prefab";

    static std::filesystem::path GetDataRoot(int32_t sourceType);
    // "" for an id that is not a plain file name.
    static std::string GetBundlePath(std::string_view id, int32_t sourceType);
    static bool isBundleDownloaded(std::string_view id, int32_t sourceType);
    // The open bundle of that file, else opened and recorded; null when the
    // file is missing or refused (`error` says why; it is also logged).
    static std::shared_ptr<Bundle> GetBundle(std::string_view id, int32_t sourceType, std::string* error = nullptr);
    static std::shared_ptr<const NodeTemplate> LoadModelTemplate(const std::shared_ptr<Bundle>& bundle,
                                                                 std::string_view id, std::string* error = nullptr);
    static std::shared_ptr<const NodeTemplate> LoadNodeTemplate(const std::shared_ptr<Bundle>& bundle,
                                                                std::string_view name, std::string* error = nullptr);
    static std::string ModelTemplatePath(std::string_view id);
    // Whether that file's bundle is open now (someone uses it: the game screen, a thumbnail load).
    static bool IsOpen(std::string_view id, int32_t sourceType);
    // Closes a recorded bundle and forgets it; other paths are ignored.
    static void Unload(const std::string& path, bool unloadAll);
    static void Unload(std::string_view id, int32_t sourceType, bool unloadAll);
    // "" when the file is missing.
    static std::string GetBundleMD5(std::string_view id, int32_t sourceType);

    using ProgressAction = std::function<void(float progress)>;
    using CompleteAction = std::function<void(bool ok)>;
    // Downloads the item's bundle over any file there. True only when the
    // answer was 200 and the saved file's MD5 equals the item's (an empty one
    // never does): a download that left no file is a failure.
    static void DownloadModelBundle(const std::shared_ptr<ResItem>& item, ProgressAction progress,
                                    CompleteAction complete);

    static std::map<std::string, std::shared_ptr<Bundle>>& bundleDic();
};

}  // namespace kubrin
