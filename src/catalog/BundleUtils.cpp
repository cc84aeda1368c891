/*
 * Maps a model id and a source type to one bundle file path, and uses that path as the key of a
 * shared table of bundles. Calls that take both an id and a source type build the path with
 * GetBundlePath first, so an id refused there reaches neither the disk nor the table. A download
 * saves to the same path, compares the file's MD5 with the item's and drops the table's entry, so
 * the next GetBundle opens the file anew.
 */
#include "catalog/BundleUtils.h"

#include <stdexcept>

#include "catalog/FileUtils.h"
#include "catalog/ResItem.h"
#include "engine/io/Bundle.h"
#include "engine/io/Md5.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/WebFetchTask.h"

namespace kubrin {

namespace fs = std::filesystem;

namespace {
constexpr const char* kLabel = "BundleUtils";

// Two dots anywhere refuse the id, not just a whole ".." part: "2001..fox" has no path either. The
// colon is refused too, since on Windows it can name a drive.
bool IsPlainFileName(std::string_view id) {
    if (id.empty() || id == "." || id == ".." || id.find("..") != std::string_view::npos) return false;
    // The cast matters where char is signed: bytes of a UTF-8 name from 0x80 up would be negative
    // there, compare below 0x20 and be refused as control characters.
    for (char c : id)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

std::string FileUtils::GetFileMD5(const std::string& path) { return Md5::OfFile(path); }

std::map<std::string, std::shared_ptr<Bundle>>& BundleUtils::bundleDic() {
    static std::map<std::string, std::shared_ptr<Bundle>> dic;
    // The reset action unloads each bundle before emptying the map, because holders elsewhere may
    // keep a bundle alive after its entry is gone.
    Singletons::Register(&dic, [] {
        for (auto& [path, bundle] : dic)
            if (bundle) bundle->Unload(false);
        dic.clear();
    });
    return dic;
}

// Any source type other than local falls to the persistent data directory, so an unknown value is
// handled as a downloaded bundle.
fs::path BundleUtils::GetDataRoot(int32_t sourceType) {
    return sourceType == ThumbBean::TYPE_SOURCE_LOCAL ? Paths::ResourcePath() : Paths::PersistentDataPath();
}

std::string BundleUtils::GetBundlePath(std::string_view id, int32_t sourceType) {
    if (!IsPlainFileName(id)) {
        Log::Warning(kLabel, "no bundle for the id \"" + std::string(id) + "\": not a plain file name");
        return {};
    }
    std::string name(id);
    // The suffix is added once: "2001.fox" becomes "2001.fox.bundle", and an id that already
    // contains ".bundle" stays as it is.
    if (name.find(BUNDLE_FILE_SUFFIX) == std::string::npos) name += BUNDLE_FILE_SUFFIX;
    return (GetDataRoot(sourceType) / "models" / name).string();
}

bool BundleUtils::isBundleDownloaded(std::string_view id, int32_t sourceType) {
    const std::string path = GetBundlePath(id, sourceType);
    // With the error_code overload a failed file query does not throw; it counts as not
    // downloaded.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool BundleUtils::IsOpen(std::string_view id, int32_t sourceType) {
    const std::string path = GetBundlePath(id, sourceType);
    if (path.empty()) return false;
    const auto& dic = bundleDic();
    const auto it = dic.find(path);
    return it != dic.end() && it->second && it->second->IsOpen();
}

std::shared_ptr<Bundle> BundleUtils::GetBundle(std::string_view id, int32_t sourceType, std::string* error) {
    const std::string path = GetBundlePath(id, sourceType);
    if (path.empty()) {
        if (error) *error = "no bundle for the id \"" + std::string(id) + "\"";
        return nullptr;
    }
    // A net bundle is checked on disk before the table is consulted, so one whose file has been
    // deleted is not returned even while its entry remains. A local one goes on to the table and
    // Bundle::Open without this check.
    if (sourceType == ThumbBean::TYPE_SOURCE_NET && !isBundleDownloaded(id, sourceType)) {
        if (error) *error = path + ": not downloaded";
        return nullptr;
    }
    auto& dic = bundleDic();
    if (auto it = dic.find(path); it != dic.end()) {
        // An entry can outlast its open bundle when a holder unloads the bundle directly. Such an
        // entry is dropped and the file opened again.
        if (it->second && it->second->IsOpen()) return it->second;
        dic.erase(it);
    }
    std::string why;
    auto bundle = Bundle::Open(path, &why);
    if (!bundle) {
        Log::Warning(kLabel, "bundle refused: " + why);
        if (error) *error = why;
        return nullptr;
    }
    dic[path] = bundle;
    return bundle;
}

std::string BundleUtils::ModelTemplatePath(std::string_view id) {
    // The folder takes the whole id and the file just the part between the first and second dot:
    // "2001.fox.b" gives "Assets/Models/2001.fox.b/fox.prefab". An id without a dot has an empty
    // name part.
    const size_t dot = id.find('.');
    std::string_view name = dot == std::string_view::npos ? std::string_view() : id.substr(dot + 1);
    name = name.substr(0, name.find('.'));
    return std::string(FIXED_MODEL_PARENT_PATH) + std::string(id) + "/" + std::string(name) + TEMPLATE_SUFFIX;
}

std::shared_ptr<const NodeTemplate> BundleUtils::LoadModelTemplate(const std::shared_ptr<Bundle>& bundle,
                                                                   std::string_view id, std::string* error) {
    // A null bundle leaves `error` untouched, so a reason that GetBundle wrote there survives when
    // its result is passed straight on.
    if (!bundle) return nullptr;
    return bundle->LoadTemplate(ModelTemplatePath(id), error);
}

std::shared_ptr<const NodeTemplate> BundleUtils::LoadNodeTemplate(const std::shared_ptr<Bundle>& bundle,
                                                                  std::string_view name, std::string* error) {
    if (!bundle) return nullptr;
    return bundle->LoadTemplate(name, error);
}

void BundleUtils::Unload(const std::string& path, bool unloadAll) {
    auto& dic = bundleDic();
    auto it = dic.find(path);
    if (it == dic.end()) return;
    // The pointer is moved out before the erase, which keeps the bundle alive for Unload and means
    // the table no longer lists it while it closes.
    std::shared_ptr<Bundle> bundle = std::move(it->second);
    dic.erase(it);
    if (bundle) bundle->Unload(unloadAll);
}

void BundleUtils::Unload(std::string_view id, int32_t sourceType, bool unloadAll) {
    const std::string path = GetBundlePath(id, sourceType);
    if (!path.empty()) Unload(path, unloadAll);
}

std::string BundleUtils::GetBundleMD5(std::string_view id, int32_t sourceType) {
    if (!isBundleDownloaded(id, sourceType)) return {};
    return FileUtils::GetFileMD5(GetBundlePath(id, sourceType));
}

void BundleUtils::DownloadModelBundle(const std::shared_ptr<ResItem>& item, ProgressAction progress,
                                      CompleteAction complete) {
    const std::string savePath = item ? GetBundlePath(item->id, item->mSourceType) : std::string();
    // An item that cannot be downloaded is answered at once, inside this call, so `complete` may
    // run before DownloadModelBundle returns.
    if (!item || savePath.empty() || item->downloadUrl.empty()) {
        Log::Warning(kLabel, "nothing to download for " + (item ? item->id : std::string("no item")));
        if (complete) complete(false);
        return;
    }
    // The callback captures copies of these strings, so it neither keeps the item alive nor sees
    // later changes to it.
    const std::string expected = item->md5Str;
    const std::string id = item->id;
    auto task = std::make_shared<FileDownloadTask>(
        item->downloadUrl, savePath, std::move(progress),
        [savePath, expected, id, complete](int32_t code, const std::string& error, bool) {
            bool ok = false;
            if (code == 200) {
                std::error_code ec;
                if (!fs::is_regular_file(savePath, ec)) {
                    Log::Warning(kLabel, id + ": the download left no file at " + savePath);
                } else {
                    const std::string md5 = FileUtils::GetFileMD5(savePath);
                    // The comparison is exact, letter case included, and GetFileMD5 gives
                    // lower-case hex. An unreadable file yields an empty MD5, which must not pass
                    // as equal to an empty expected one.
                    ok = !md5.empty() && md5 == expected;
                    if (!ok)
                        Log::Warning(kLabel, id + ": downloaded bundle MD5 " + md5 + " is not the catalog's \"" +
                                                 expected + "\"");
                }
                // The next open reads the new file, not a bundle opened before it came.
                Unload(savePath, false);
            } else {
                Log::Warning(kLabel, id + ": download failed, code " + std::to_string(code) + " " + error);
            }
            if (complete) complete(ok);
        });
    task->StartDownload(true);
}

}  // namespace kubrin
