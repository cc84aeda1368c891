/*
 * Loads resources by path and shares them through one static map. LoadResource is the centre: the
 * loaders for sprites, templates, sounds, animations and sheets call it and take the member they
 * need from the result, while LoadFont goes straight to Font. The map is keyed by path alone, not
 * by kind, so a loader can be handed an entry of another kind and has to check its member. The map
 * has no lock, so calls must not overlap across threads.
 */
#include "ui/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/io/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/text/Font.h"
#include "ui/ResourceDef.h"

namespace kubrin {

namespace {

constexpr const char* kTag = "ResourceManager";

// Fills the one member that matches the kind and leaves the others null. LoadResource checks that
// the path exists in that kind before coming here.
std::shared_ptr<LoadedResource> LoadOfKind(std::string_view path, ResourceKind kind) {
    auto res = std::make_shared<LoadedResource>();
    switch (kind) {
    case ResourceKind::Sprite: res->sprite = Resources::LoadSprite(path); break;
    case ResourceKind::Template: res->nodeTemplate = NodeTemplate::Load(path); break;
    case ResourceKind::Text: res->text = std::make_shared<const std::string>(Resources::LoadText(path)); break;
    case ResourceKind::Sound: {
        auto sound = std::make_shared<SoundResource>();
        // Without a known entry the path itself is kept, so the field is filled but may lack an
        // extension.
        sound->entry = Resources::EntryFor(path, ResourceKind::Sound).value_or(std::string(path));
        sound->bytes = Resources::ReadBytes(path, ResourceKind::Sound);
        res->sound = std::move(sound);
        break;
    }
    case ResourceKind::Scene:
        // Scenes are opened through the scene loader, never held as a resource.
        throw ResourceNotFound(std::string(path), "Resource not found: \"" + std::string(path) + "\" (a scene)");
    }
    return res;
}

// Being [[noreturn]], it can end a branch with no return after it. Thrown inside a try block of
// LoadSprite or LoadAudioClip, it lands in that method's own catch.
[[noreturn]] void ThrowMissing(std::string_view path, std::string_view what) {
    throw ResourceNotFound(std::string(path),
                           "Resource not found: \"" + std::string(path) + "\" (no " + std::string(what) + ")");
}

}  // namespace

// Entries must be lower case, since RemoveFileExtension compares them with a lowered copy of the
// name.
const std::vector<std::string> ResourceManager::FILE_EXT{".png", ".jpg"};
// std::less<> lets find take a string_view without building a std::string for each lookup.
std::map<std::string, std::shared_ptr<const LoadedResource>, std::less<>> ResourceManager::sLoadedResources;

// A cache hit returns before the kind is looked at: a path first cached as text comes back as text
// even when a sprite is asked for. TYPE_TEMPLATE and TYPE_TEXT take the same any-kind branch as
// TYPE_ANY, so they don't guarantee which member is set.
std::shared_ptr<const LoadedResource> ResourceManager::LoadResource(std::string_view path, bool caching, int kind) {
    if (auto it = sLoadedResources.find(path); it != sLoadedResources.end()) return it->second;
    std::shared_ptr<LoadedResource> res;
    if (kind == TYPE_SPRITE) {
        if (!Resources::Exists(path, ResourceKind::Sprite)) ThrowMissing(path, "sprite");
        res = LoadOfKind(path, ResourceKind::Sprite);
    } else if (kind == TYPE_AUDIOCLIP) {
        if (!Resources::Exists(path, ResourceKind::Sound)) ThrowMissing(path, "sound");
        res = LoadOfKind(path, ResourceKind::Sound);
    } else {
        // Any kind, in a fixed order, so one path always gives the same resource.
        bool found = false;
        // The first kind that exists wins: a path with both a sprite and a text gives the sprite.
        // Reordering this list changes what such paths return.
        for (ResourceKind k : {ResourceKind::Template, ResourceKind::Sprite, ResourceKind::Text, ResourceKind::Sound}) {
            if (!Resources::Exists(path, k)) continue;
            res = LoadOfKind(path, k);
            found = true;
            break;
        }
        if (!found) ThrowMissing(path, "resource of any kind");
    }
    // Failed loads have thrown before this point, so a miss is not remembered and the next call
    // looks again.
    if (caching) sLoadedResources.emplace(std::string(path), res);
    return res;
}

std::shared_ptr<const NodeTemplate> ResourceManager::LoadTemplate(std::string_view path, bool caching) {
    return LoadResource(path, caching, TYPE_TEMPLATE)->nodeTemplate;
}

// Nothing at the path and a cached entry of another kind both end in the one catch below.
// Exceptions of other types pass through to the caller.
std::shared_ptr<Sprite> ResourceManager::LoadSprite(std::string_view path, bool caching) {
    try {
        auto res = LoadResource(path, caching, TYPE_SPRITE);
        if (res->sprite) return res->sprite;
        // A cached resource of another kind under this path.
        ThrowMissing(path, "sprite");
    } catch (const ResourceNotFound& e) {
        Log::Warning(kTag, e.what());
        // Tells a resource of the wrong kind from an absent one: this second warning appears only
        // when something does exist at the path.
        if (Resources::Exists(path)) Log::Warning(kTag, "Not a sprite: " + std::string(path));
    }
    // The default itself missing is a packaging fault: let it throw rather than recurse.
    auto fallback = LoadResource(DEFAULT_SPRITE, true, TYPE_SPRITE);
    if (!fallback->sprite) ThrowMissing(DEFAULT_SPRITE, "sprite");
    return fallback->sprite;
}

std::shared_ptr<const SoundResource> ResourceManager::LoadAudioClip(std::string_view name, bool caching) {
    const std::string path = "Music/" + std::string(name);
    try {
        auto res = LoadResource(path, caching, TYPE_AUDIOCLIP);
        if (res->sound) return res->sound;
        ThrowMissing(path, "sound");
    } catch (const ResourceNotFound& e) {
        Log::Warning(kTag, e.what());
        if (Resources::Exists(path)) Log::Warning(kTag, "Not a AudioClip: " + path);
    }
    // No default stands in for a sound. The same path is asked for again outside the try, so this
    // time the exception reaches the caller.
    auto res = LoadResource(path, true, TYPE_AUDIOCLIP);
    if (!res->sound) ThrowMissing(path, "sound");   // another kind cached under the path
    return res->sound;
}

std::shared_ptr<const nlohmann::json> ResourceManager::LoadAnim(std::string_view name) {
    const std::string path = ResourceDef::ANIM_DIR + std::string(name);
    auto res = LoadResource(path, true, TYPE_TEXT);
    if (!res->text) throw std::runtime_error("Not a text resource: " + path);
    // The parsed tree is stored on the shared cache entry, so later calls for the same path skip
    // the parsing. The member is mutable because entries are handed out as const.
    if (!res->json) {
        // The last argument turns parse exceptions off; bad text gives a discarded value, which is
        // tested next.
        nlohmann::json parsed = nlohmann::json::parse(*res->text, nullptr, false);
        if (parsed.is_discarded()) throw std::runtime_error("Not valid JSON: " + path);
        res->json = std::make_shared<const nlohmann::json>(std::move(parsed));
    }
    return res->json;
}

nlohmann::json ResourceManager::LoadSheet(std::string_view name) {
    const std::string path = ResourceDef::SHEET_DIR + std::string(name);
    // Passing false only keeps this call from storing the text; an entry already cached under the
    // path would still be used.
    auto res = LoadResource(path, false, TYPE_TEXT);
    if (!res->text) throw std::runtime_error("Not a text resource: " + path);
    nlohmann::json parsed = nlohmann::json::parse(*res->text, nullptr, false);
    // A discarded value is not an object either, so this one test covers both malformed JSON and a
    // wrong top-level type.
    if (!parsed.is_object()) throw std::runtime_error("Not a JSON object: " + path);
    auto rows = parsed.find(ResourceDef::EXCEL_KEY);
    if (rows == parsed.end() || !rows->is_array())
        throw std::runtime_error("No \"" + std::string(ResourceDef::EXCEL_KEY) + "\" array in " + path);
    // The tree is local to this call, so its rows can be moved out instead of copied.
    return std::move(*rows);
}

std::shared_ptr<Font> ResourceManager::LoadFont(std::string_view path) { return Font::TryLoad(path); }

bool ResourceManager::IsResourceExist(std::string_view path) {
    // The shipped resources live in the resource source, not under the working directory.
    if (!Resources::IsSafePath(path)) return false;
    return Resources::Source().Has(std::string(path)) || Resources::Exists(path);
}

// Strips at most one known image extension, in any letter case: "coin.PNG" gives "coin",
// "a.png.jpg" gives "a.png", and "data.json" stays as it is.
std::string ResourceManager::RemoveFileExtension(std::string_view name) {
    std::string out(name);
    if (out.find('.') == std::string::npos) return out;
    std::string lower = out;
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& ext : FILE_EXT) {
        if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) {
            out.resize(out.size() - ext.size());
            break;
        }
    }
    return out;
}

std::vector<std::string> ResourceManager::GetFiles(std::string_view path) {
    std::string sheet(path);
    std::replace(sheet.begin(), sheet.end(), '/', '_');
    std::vector<std::string> out;
    // Rows that are not strings are skipped. A missing or malformed sheet throws out of LoadSheet
    // rather than giving an empty list.
    for (const nlohmann::json& row : LoadSheet(sheet))
        if (row.is_string()) out.push_back(row.get<std::string>());
    return out;
}

size_t ResourceManager::CachedCount() { return sLoadedResources.size(); }
bool ResourceManager::IsCached(std::string_view path) { return sLoadedResources.find(path) != sLoadedResources.end(); }
// Drops only the map's references; a resource that a caller still holds lives on through its
// shared_ptr.
void ResourceManager::ClearCache() { sLoadedResources.clear(); }

}  // namespace kubrin
