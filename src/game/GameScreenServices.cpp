/*
 * Finds, opens and unloads the bundle files that hold the models, keeping one shared open bundle
 * per path. GetBundle fills that table, LoadModelTemplate reads a model from an open bundle, and
 * Unload drops the entry, so a later GetBundle opens the file again.
 */
#include "game/GameScreenServices.h"

#include <map>
#include <system_error>

#include "Packer.h"
#include "engine/io/Bundle.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace fs = std::filesystem;

namespace {

std::map<fs::path, std::shared_ptr<Bundle>>& OpenBundles() {
    static std::map<fs::path, std::shared_ptr<Bundle>> bundles;
    return bundles;
}

}  // namespace

fs::path GameScreenServices::GetBundlePath(const std::string& id, int32_t type) {
    // Any type other than TYPE_SOURCE_LOCAL resolves to the data directory. The id "1001.cat"
    // becomes models/1001.cat.bundle; one already containing ".bundle" is used unchanged.
    const fs::path root = type == TYPE_SOURCE_LOCAL ? Paths::ResourcePath() : Paths::PersistentDataPath();
    const std::string file = id.find(".bundle") != std::string::npos ? id : id + ".bundle";
    return root / "models" / file;
}

std::shared_ptr<Bundle> GameScreenServices::GetBundle(const std::string& id, int32_t type) {
    const fs::path path = GetBundlePath(id, type);
    auto& open = OpenBundles();
    if (auto it = open.find(path); it != open.end() && it->second && it->second->IsOpen()) return it->second;
    std::error_code ec;
    // An absent file gives null without a warning; one that cannot be opened is logged.
    if (!fs::exists(path, ec)) return nullptr;
    std::string error;
    std::shared_ptr<Bundle> bundle = Bundle::Open(path, &error);
    if (!bundle) {
        Log::Warning("GameScreen", error);
        return nullptr;
    }
    open[path] = bundle;
    return bundle;
}

std::shared_ptr<const NodeTemplate> GameScreenServices::LoadModelTemplate(Bundle& bundle, const std::string& id) {
    std::string error;
    auto model = bundle.LoadTemplate(pack::ModelTemplateEntry(id), &error);
    if (!model) Log::Warning("GameScreen", error);
    return model;
}

void GameScreenServices::Unload(const std::string& id, int32_t type, bool unloadAllLoadedObjects) {
    auto& open = OpenBundles();
    auto it = open.find(GetBundlePath(id, type));
    if (it == open.end()) return;
    // Others still holding the shared pointer have the same bundle unloaded under them.
    if (it->second) it->second->Unload(unloadAllLoadedObjects);
    open.erase(it);
}

}  // namespace kubrin
