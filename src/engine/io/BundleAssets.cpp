// The asset side of bundles: meshes and textures decoded from entries, and
// unloading with or without them (kept apart from the archive reading in
// Bundle.cpp, which the fuzzer builds alone).
#include "engine/io/Bundle.h"
#include "engine/io/Glb.h"
#include "engine/io/Resources.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/NodeTemplate.h"

namespace kubrin {

namespace {

// The folder is removed before the dot is looked for, so a dot in a folder name does not count:
// "Assets/Models/1001.cat/cat.glb" gives "cat".
std::string StemOf(const std::string& entry) {
    std::string name = entry;
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

// Resource paths of a bundle's templates are its entry paths. Held weakly,
// so templates cached in the bundle do not keep it alive.
class BundleTemplateResources final : public TemplateResources {
public:
    explicit BundleTemplateResources(std::weak_ptr<Bundle> bundle) : mBundle(std::move(bundle)) {}
    std::shared_ptr<Sprite> LoadSprite(std::string_view path) override {
        return Load(path, [&](Bundle& b, std::string* e) { return b.LoadSprite(path, e); });
    }
    std::shared_ptr<Texture2D> LoadTexture(std::string_view path) override {
        return Load(path, [&](Bundle& b, std::string* e) { return b.LoadTexture(path, e); });
    }
    // Always throws, so a template that asks for a font gets an exception with a clear message
    // instead of a null pointer.
    std::shared_ptr<Font> LoadFont(std::string_view path) override {
        throw ResourceNotFound(std::string(path), "fonts are not loaded from bundles: " + std::string(path));
    }
    std::shared_ptr<const NodeTemplate> LoadTemplate(std::string_view path) override {
        return Load(path, [&](Bundle& b, std::string* e) { return b.LoadTemplate(path, e); });
    }
    std::shared_ptr<Mesh> LoadMesh(std::string_view path) override {
        return Load(path, [&](Bundle& b, std::string* e) { return b.LoadMesh(path, e); });
    }

private:
    // Bridges two error styles: the bundle's loaders return null and fill a string, while this
    // interface throws ResourceNotFound. The return type follows the loader passed in, so one
    // helper serves sprites, textures, templates and meshes.
    template <class F>
    auto Load(std::string_view path, F&& load) -> decltype(load(std::declval<Bundle&>(), nullptr)) {
        // The locked pointer keeps the bundle alive until the load is finished.
        auto bundle = mBundle.lock();
        if (!bundle) throw ResourceNotFound(std::string(path), "the bundle of \"" + std::string(path) + "\" is gone");
        std::string error;
        auto result = load(*bundle, &error);
        if (!result) throw ResourceNotFound(std::string(path), error);
        return result;
    }
    std::weak_ptr<Bundle> mBundle;
};

}  // namespace

// The cache key is the resolved entry, not the name asked for, so "cat" and "cat.glb" at the root
// share one mesh. The other loaders here follow the same pattern.
std::shared_ptr<Mesh> Bundle::LoadMesh(std::string_view name, std::string* error) {
    const auto entry = Find(name);
    if (entry) {
        auto it = mMeshes.find(*entry);
        if (it != mMeshes.end()) return it->second;
    }
    // Also called when Find gave nothing, so that ReadBytes writes the error. It resolves the name
    // in the same way, so once it succeeds entry is known to hold a value.
    auto bytes = ReadBytes(name, error);
    if (!bytes) return nullptr;
    GlbMesh data;
    std::string why;
    if (!Glb::Read(*bytes, data, why)) {
        Fail(error, "mesh \"" + *entry + "\" does not decode: " + why);
        return nullptr;
    }
    auto mesh = Glb::ToMesh(std::move(data), StemOf(*entry));
    // Stored only after decoding, so a failed load leaves no cache entry and the next call tries
    // again.
    mMeshes[*entry] = mesh;
    return mesh;
}

std::shared_ptr<Texture2D> Bundle::LoadTexture(std::string_view name, std::string* error) {
    const auto entry = Find(name);
    if (entry) {
        auto it = mTextures.find(*entry);
        if (it != mTextures.end()) return it->second;
    }
    auto bytes = ReadBytes(name, error);
    if (!bytes) return nullptr;
    // Starts as a 1 x 1 texture for LoadImage to fill; if decoding fails it is dropped without
    // being cached.
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
    std::string why;
    if (!texture->LoadImage(*bytes, false, &why)) {
        Fail(error, "image \"" + *entry + "\" does not decode: " + why);
        return nullptr;
    }
    texture->SetName(StemOf(*entry));
    mTextures[*entry] = texture;
    return texture;
}

std::shared_ptr<Sprite> Bundle::LoadSprite(std::string_view name, std::string* error) {
    const auto entry = Find(name);
    if (entry) {
        auto it = mSprites.find(*entry);
        if (it != mSprites.end()) return it->second;
    }
    auto bytes = ReadBytes(name, error);
    if (!bytes) return nullptr;
    std::string sidecar;
    const std::string sidecarEntry = entry->substr(0, entry->rfind('.')) + ".sprite.json";
    // Find may fall back to a root entry with one more extension, for example
    // "thumb.sprite.json.bak" for "thumb.sprite.json". Comparing the result accepts the exact
    // entry only.
    if (Find(sidecarEntry) == sidecarEntry) {
        auto text = ReadText(sidecarEntry, error);
        // A sidecar that exists but cannot be read fails the whole sprite; a missing one just
        // leaves the text empty.
        if (!text) return nullptr;
        sidecar = std::move(*text);
    }
    std::string why;
    // Qualified because inside Bundle the plain name means the member function Resources().
    auto sprite = kubrin::Resources::MakeSprite(StemOf(*entry), *bytes, sidecar, &why);
    if (!sprite) {
        Fail(error, "image \"" + *entry + "\" does not decode: " + why);
        return nullptr;
    }
    mSprites[*entry] = sprite;
    return sprite;
}

std::shared_ptr<TemplateResources> Bundle::Resources() {
    // Made on first use rather than in the constructor, where weak_from_this would still be empty.
    // It needs the bundle to be owned by a shared_ptr, as OpenBytes arranges.
    if (!mResources) mResources = std::make_shared<BundleTemplateResources>(weak_from_this());
    return mResources;
}

std::shared_ptr<const NodeTemplate> Bundle::LoadTemplate(std::string_view name, std::string* error) {
    const auto entry = Find(name);
    if (entry) {
        auto it = mTemplates.find(*entry);
        if (it != mTemplates.end()) return it->second;
    }
    auto text = ReadText(name, error);
    if (!text) return nullptr;
    // Parsing may load further assets through Resources(), which reports failure by throwing. The
    // catch turns exceptions back into null plus an error, so callers of the bundle see one style.
    try {
        auto t = NodeTemplate::Parse(*entry, *text, Resources());
        mTemplates[*entry] = t;
        return t;
    } catch (const std::exception& e) {
        Fail(error, "template \"" + *entry + "\" does not load: " + e.what());
        return nullptr;
    }
}

void Bundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        // Emptying comes before the maps are cleared, since the maps are the way to reach these
        // objects. Holders elsewhere keep valid pointers, but to emptied objects.
        for (auto& [name, mesh] : mMeshes) mesh->Clear();
        for (auto& [name, texture] : mTextures) texture->Reinitialize(1, 1);
    }
    mMeshes.clear();
    mTextures.clear();
    mSprites.clear();
    mTemplates.clear();
    // mResources is kept: a template still holding it gets the "is unloaded" error while the
    // bundle object lives, and "is gone" afterwards.
    Close();
}

}  // namespace kubrin
