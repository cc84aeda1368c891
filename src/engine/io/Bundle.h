#pragma once
// Bundle: a content bundle (a zip archive) opened for reading assets.
//
//   std::string error;
//   auto b = Bundle::Open("data/models/1001.cat.bundle", &error);   // null + error when refused
//   b->EntryNames();                                  // every file entry, in archive order
//   b->Find("animation");                             // "animation.prefab": bare names find root entries
//   b->LoadMesh("Assets/Models/1001.cat/cat.glb", &error);
//   b->LoadTexture("thumb.png", &error);
//   b->Unload(false);                                 // close; loaded objects live on with their holders
//   b->Unload(true);                                  // close and empty every object loaded from it
//
// Assets are addressed by their full entry path; a name without "/" also
// finds an entry at the archive root by its file name, with or without its
// extension. Loading the same asset twice gives the same object. The object
// named "animation" is the root entry "animation.prefab".
//
// A bundle is untrusted input: Open refuses archives that do not read as zip,
// entry names that could leave the archive root (absolute, "..", "\\", drive
// letters, control characters), duplicate names and oversized entries; reads
// check that the bytes match the stated size and checksum; meshes and
// images that do not decode are refused. Each with an error that names the
// bundle and the entry, never a crash.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin {

class Mesh;
class NodeTemplate;
class Sprite;
class Texture2D;
class TemplateResources;

class Bundle : public std::enable_shared_from_this<Bundle> {
public:
    static constexpr size_t kMaxBundleBytes = size_t(512) << 20;
    static constexpr uint64_t kMaxEntryBytes = uint64_t(64) << 20;

    static std::shared_ptr<Bundle> Open(const std::filesystem::path& path, std::string* error = nullptr);
    // From bytes in memory (tests, fuzzing); `name` stands for the path in messages.
    static std::shared_ptr<Bundle> OpenBytes(std::vector<uint8_t> bytes, std::string name, std::string* error = nullptr);

    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::string& Name() const { return mName; }   // the path it was opened from
    bool IsOpen() const { return mZip != nullptr; }

    // [SECTION] Entries
    const std::vector<std::string>& EntryNames() const { return mEntries; }
    std::optional<std::string> Find(std::string_view name) const;   // the entry an asset name means
    bool Contains(std::string_view name) const { return Find(name).has_value(); }
    // The entry's bytes; nullopt (and an error) when missing or damaged.
    std::optional<std::vector<uint8_t>> ReadBytes(std::string_view name, std::string* error = nullptr);
    std::optional<std::string> ReadText(std::string_view name, std::string* error = nullptr);

    // [SECTION] Assets (cached per entry)
    std::shared_ptr<Mesh> LoadMesh(std::string_view name, std::string* error = nullptr);        // .glb
    std::shared_ptr<Texture2D> LoadTexture(std::string_view name, std::string* error = nullptr);  // PNG / JPEG
    std::shared_ptr<Sprite> LoadSprite(std::string_view name, std::string* error = nullptr);      // with "<entry>.sprite.json"
    // A node template (.prefab) through the UI toolkit's loader; the entry
    // paths inside it (meshes, textures, sprites, other templates) are read
    // from this bundle.
    std::shared_ptr<const NodeTemplate> LoadTemplate(std::string_view name, std::string* error = nullptr);
    // What templates of this bundle load their resources through.
    std::shared_ptr<TemplateResources> Resources();

    // [SECTION] Closing
    // Closes the archive. With unloadAllLoadedObjects every mesh and texture
    // loaded from it is emptied (meshes lose their geometry, textures shrink
    // to 1 x 1), as destroyed objects would be; without, they stay as they are.
    void Unload(bool unloadAllLoadedObjects);

    // True for an entry name that stays inside the archive root.
    static bool IsSafeEntryName(std::string_view name);

private:
    Bundle() = default;
    bool Init(std::vector<uint8_t> bytes, std::string name, std::string* error);
    bool Fail(std::string* error, const std::string& message) const;
    void Close();   // the archive only

    std::string mName;
    std::vector<uint8_t> mBytes;           // the archive, kept while open
    void* mSource = nullptr;               // zip_source_t
    void* mZip = nullptr;                  // zip_t
    std::vector<std::string> mEntries;
    std::map<std::string, uint64_t, std::less<>> mIndex;   // entry -> zip index
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> mMeshes;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> mTextures;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> mSprites;
    std::map<std::string, std::shared_ptr<const NodeTemplate>, std::less<>> mTemplates;
    std::shared_ptr<TemplateResources> mResources;
};

}  // namespace kubrin
