#pragma once
// What the game screen needs from the bundle places, behind one narrow door
// until the catalog's bundle utilities land: the bundle of a model id and
// source type (1 downloaded, 2 shipped) and its model template.
//
//   auto bundle = GameScreenServices::GetBundle("1001.cat", 2);      // null when absent
//   auto model = GameScreenServices::LoadModelTemplate(*bundle, "1001.cat");
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kubrin {

class Bundle;
class NodeTemplate;

class GameScreenServices {
public:
    static constexpr int32_t TYPE_SOURCE_NET = 1;     // downloaded into the data directory
    static constexpr int32_t TYPE_SOURCE_LOCAL = 2;   // shipped with the game

    // [SECTION] Bundles (one open bundle per file)
    static std::filesystem::path GetBundlePath(const std::string& id, int32_t type);
    static std::shared_ptr<Bundle> GetBundle(const std::string& id, int32_t type);
    static std::shared_ptr<const NodeTemplate> LoadModelTemplate(Bundle& bundle, const std::string& id);
    static void Unload(const std::string& id, int32_t type, bool unloadAllLoadedObjects);

};

}  // namespace kubrin
