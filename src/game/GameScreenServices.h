#pragma once
// What the game screen needs from the bundle places and the advertisement
// service, behind one narrow door until those services land: the bundle of a
// model id and source type (1 downloaded, 2 shipped), its model template, and
// the adverts the screen asks for. Tests replace the advert hooks.
//
//   auto bundle = GameScreenServices::GetBundle("1001.cat", 2);      // null when absent
//   auto model = GameScreenServices::LoadModelTemplate(*bundle, "1001.cat");
//   GameScreenServices::Ads().showRewardedVideo(1, [] { ... });      // runs when the video finished
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kubrin {

class Bundle;
class NodeTemplate;

class GameScreenServices {
public:
    static constexpr int32_t TYPE_SOURCE_NET = 1;     // downloaded into the data directory
    static constexpr int32_t TYPE_SOURCE_LOCAL = 2;   // shipped with the game

    // Advert entrances the screen uses.
    static constexpr int32_t REWARD_GAME_HINT = 1;
    static constexpr int32_t FULLSCREEN_CHANGE_LAYER_FINISH_COLOR = 4;
    static constexpr int32_t FULLSCREEN_CHANGE_LAYER_PLAYBACK = 6;

    struct AdHooks {
        // Plays a rewarded video; onFinished runs once when it was watched to the end.
        std::function<void(int32_t entrance, std::function<void()> onFinished)> showRewardedVideo;
        std::function<void(int32_t entrance)> showFullScreen;
        std::function<void()> hideBanner;
    };

    // [SECTION] Bundles (one open bundle per file)
    static std::filesystem::path GetBundlePath(const std::string& id, int32_t type);
    static std::shared_ptr<Bundle> GetBundle(const std::string& id, int32_t type);
    static std::shared_ptr<const NodeTemplate> LoadModelTemplate(Bundle& bundle, const std::string& id);
    static void Unload(const std::string& id, int32_t type, bool unloadAllLoadedObjects);

    // [SECTION] Adverts. Without an advert service a rewarded video counts as
    // watched at once (the desktop has none to show) and the others do nothing.
    static AdHooks& Ads();
    // What entering the game screen from a tile does: counts the game ("voxel_game_count").
    static void OnEnterVoxelGame();
    static void ResetAds();
};

}  // namespace kubrin
