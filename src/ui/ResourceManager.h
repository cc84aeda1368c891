#pragma once
// ResourceManager: the app's loader of shipped resources by path, with a
// cache that lasts the whole run and the fallbacks screens rely on.
//
//   ResourceManager::LoadSprite("UIRes/Shop/coin", true)   missing -> "UIRes/default", with warnings
//   ResourceManager::LoadTemplate("Dialogs/Quit/QuitDialog", true)   throws ResourceNotFound
//   ResourceManager::LoadAnim("button_click")              "Animation/button_click", parsed, cached
//   ResourceManager::LoadSheet("models_config")            the rows under "excel" (not cached)
//
// Files come through Resources (engine/io/Resources.h), so a test or a
// content bundle can serve them by setting the resource source.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kubrin {

class Font;
class NodeTemplate;
class Sprite;

// An encoded sound file as shipped (WAV or Ogg Vorbis); the audio layer decodes it.
struct SoundResource {
    std::string entry;             // the file, with its extension
    std::vector<uint8_t> bytes;
};

// One loaded resource: exactly one of the members is set.
struct LoadedResource {
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<const NodeTemplate> nodeTemplate;
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const SoundResource> sound;
    // The text parsed once, for animation files read again and again.
    mutable std::shared_ptr<const nlohmann::json> json;
};

class ResourceManager {
public:
    static constexpr const char* RES_DIR = "Assets/Resources/";
    static constexpr const char* DEFAULT_SPRITE = "UIRes/default";
    static constexpr int TYPE_SPRITE = 1;
    static constexpr int TYPE_TEMPLATE = 2;
    static constexpr int TYPE_TEXT = 3;
    static constexpr int TYPE_AUDIOCLIP = 4;
    static constexpr int TYPE_ANY = 0;
    static const std::vector<std::string> FILE_EXT;   // ".png", ".jpg"

    // A cached entry when there is one; otherwise loads a sprite (TYPE_SPRITE),
    // a sound (TYPE_AUDIOCLIP) or whatever is at the path (any other kind).
    // Throws ResourceNotFound naming the path when nothing is there.
    static std::shared_ptr<const LoadedResource> LoadResource(std::string_view path, bool caching,
                                                              int kind = TYPE_ANY);
    // Null when the resource at the path is not a template; throws when there is none.
    static std::shared_ptr<const NodeTemplate> LoadTemplate(std::string_view path, bool caching);
    // Never null: a missing sprite is replaced by DEFAULT_SPRITE (cached), with warnings.
    static std::shared_ptr<Sprite> LoadSprite(std::string_view path, bool caching);
    // "Music/" + name; throws ResourceNotFound (after the warnings) when absent.
    static std::shared_ptr<const SoundResource> LoadAudioClip(std::string_view name, bool caching);
    // "Animation/" + name, cached. Throws ResourceNotFound, or std::runtime_error
    // naming the path when it is not a JSON text resource.
    static std::shared_ptr<const nlohmann::json> LoadAnim(std::string_view name);
    // The row array under "excel" of "Excel2Json/" + name, read afresh each time.
    // Throws ResourceNotFound, or std::runtime_error when it holds no such array.
    static nlohmann::json LoadSheet(std::string_view name);
    // Not cached; null (with a warning) when absent.
    static std::shared_ptr<Font> LoadFont(std::string_view path);

    // `path` names a file with its extension ("UIRes/default.png") or a
    // resource without one.
    static bool IsResourceExist(std::string_view path);
    static std::string RemoveFileExtension(std::string_view name);
    // The strings of the sheet named by the path with every "/" as "_".
    static std::vector<std::string> GetFiles(std::string_view path);

    static size_t CachedCount();
    static bool IsCached(std::string_view path);
    // Forgets the cache (tests that swap the resource source).
    static void ClearCache();

private:
    static std::map<std::string, std::shared_ptr<const LoadedResource>, std::less<>> sLoadedResources;
};

}  // namespace kubrin
