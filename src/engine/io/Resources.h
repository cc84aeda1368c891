#pragma once
// Resources: shipped files addressed by path without extension
// ("Dialogs/Quit/QuitDialog", "UIRes/Common/ic_back").
//
//   Resources::Exists(path [, kind])        is there such a resource?
//   Resources::KindOf(path)                 the first kind found there, if any
//   Resources::EntryFor(path, kind)         "UIRes/Common/ic_back.png" or nullopt
//   Resources::ReadBytes(path, kind)        the file's bytes         (throws ResourceNotFound)
//   Resources::LoadText(path)               a .json / .txt resource   (throws ResourceNotFound)
//   Resources::LoadSprite(path)             PNG / JPEG + sidecar      (throws ResourceNotFound)
//   Resources::LoadTexture(path)            PNG / JPEG as a texture   (throws ResourceNotFound)
//   Resources::LoadAudioClip(path)          WAV / Ogg Vorbis ("Music/fill") (throws ResourceNotFound)
//   Resources::SetSource(source) / Reset()  where files come from (tests; bundles later)
//   NodeTemplate::Load(path)                templates and scenes (engine/scene/NodeTemplate.h)
//
// Files come from a ResourceSource: by default the data/ folder
// (Paths::ResourcePath()). A content bundle can serve the same paths by
// implementing ResourceSource. Paths are checked: absolute paths and ".."
// segments are refused, so a path read from a file can never leave the source.
#include <cstdint>
#include <memory>
#include <optional>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin {

class AudioClip;
class Sprite;
class Texture2D;

enum class ResourceKind { Template, Scene, Sprite, Text, Sound };

// File endings of each kind, in the order they are tried.
const std::vector<std::string>& ResourceExtensions(ResourceKind kind);

class ResourceNotFound : public std::runtime_error {
public:
    ResourceNotFound(std::string path, const std::string& message)
        : std::runtime_error(message), mPath(std::move(path)) {}
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// Where resource files live: entries are paths with their extension
// ("Dialogs/Quit/QuitDialog.prefab").
class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    virtual bool Has(const std::string& entry) const = 0;
    virtual std::optional<std::vector<uint8_t>> Read(const std::string& entry) const = 0;
    virtual std::string Describe() const = 0;   // for error messages
};

class FolderResourceSource final : public ResourceSource {
public:
    explicit FolderResourceSource(std::filesystem::path root) : mRoot(std::move(root)) {}
    bool Has(const std::string& entry) const override;
    std::optional<std::vector<uint8_t>> Read(const std::string& entry) const override;
    std::string Describe() const override;
    const std::filesystem::path& Root() const { return mRoot; }

private:
    std::filesystem::path mRoot;
};

class Resources {
public:
    static bool Exists(std::string_view path);
    static bool Exists(std::string_view path, ResourceKind kind);
    static std::optional<ResourceKind> KindOf(std::string_view path);
    static std::optional<std::string> EntryFor(std::string_view path, ResourceKind kind);

    static std::vector<uint8_t> ReadBytes(std::string_view path, ResourceKind kind);
    static std::string LoadText(std::string_view path);
    static std::shared_ptr<Sprite> LoadSprite(std::string_view path);
    static std::shared_ptr<Texture2D> LoadTexture(std::string_view path);
    // A path with no sound file (or one holding only another kind) is not
    // found; a sound file that does not decode throws std::runtime_error.
    static std::shared_ptr<AudioClip> LoadAudioClip(std::string_view path);

    // A sprite from image bytes plus optional sidecar text (used by bundles too).
    static std::shared_ptr<Sprite> MakeSprite(std::string name, const std::vector<uint8_t>& image,
                                              std::string_view sidecar, std::string* error);

    static ResourceSource& Source();                          // data/ unless set
    static void SetSource(std::shared_ptr<ResourceSource> source);
    static void Reset();                                      // back to data/

    // True for a relative path without "..", "." or empty segments or backslashes.
    static bool IsSafePath(std::string_view path);
};

}  // namespace kubrin
