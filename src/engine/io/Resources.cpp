/*
 * Turns extensionless resource paths into bytes, text, sprites, textures and sounds. The loaders
 * go through ReadBytes, which checks the path, lets EntryFor pick the first extension the current
 * source has, and reads that entry; the bytes then go to a decoder. The source is one shared
 * pointer for the whole program, filled with a folder source on first use, replaced by SetSource
 * and emptied by Reset. Paths that are malformed, missing or unreadable end in ResourceNotFound.
 */
#include "engine/io/Resources.h"

#include "engine/audio/AudioClip.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/platform/Paths.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

// Returned by reference so that SetSource and Reset change the one stored pointer. Being a
// function-local static, it is built on the first call and does not depend on the start-up order
// of other files.
std::shared_ptr<ResourceSource>& CurrentSource() {
    static std::shared_ptr<ResourceSource> source;
    return source;
}

std::string LastSegment(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

[[noreturn]] void ThrowNotFound(std::string_view path, const std::string& detail) {
    throw ResourceNotFound(std::string(path), "Resource not found: \"" + std::string(path) + "\" (" + detail + ")");
}

// For a sprite "a/b" this gives "no a/b.png or a/b.jpg in" plus the source's description. Longer
// lists would use commas up to the last item.
std::string Tried(std::string_view path, ResourceKind kind) {
    std::string out = "no ";
    const auto& exts = ResourceExtensions(kind);
    for (size_t i = 0; i < exts.size(); ++i) {
        if (i) out += i + 1 == exts.size() ? " or " : ", ";
        out += std::string(path) + exts[i];
    }
    return out + " in " + Resources::Source().Describe();
}

}  // namespace

// The lists are static, so the returned reference stays valid after the call. Their order is a
// priority: with both x.png and x.jpg present, EntryFor returns x.png.
const std::vector<std::string>& ResourceExtensions(ResourceKind kind) {
    static const std::vector<std::string> templ{".prefab"}, scene{".scene"}, sprite{".png", ".jpg"},
        text{".json", ".txt"}, sound{".wav", ".ogg"};
    switch (kind) {
    case ResourceKind::Template: return templ;
    case ResourceKind::Scene: return scene;
    case ResourceKind::Sprite: return sprite;
    case ResourceKind::Text: return text;
    case ResourceKind::Sound: return sound;
    }
    return text;
}

// [SECTION] Folder source

bool FolderResourceSource::Has(const std::string& entry) const {
    // With an error_code the check returns false on a file system error instead of throwing, so a
    // missing folder simply means "not there".
    std::error_code ec;
    return std::filesystem::is_regular_file(mRoot / entry, ec);
}

std::optional<std::vector<uint8_t>> FolderResourceSource::Read(const std::string& entry) const {
    std::ifstream in(mRoot / entry, std::ios::binary);
    // nullopt means the file did not open; an empty file gives an empty vector instead, and
    // ReadBytes treats that as success.
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string FolderResourceSource::Describe() const { return mRoot.string(); }

// [SECTION] Lookup

bool Resources::IsSafePath(std::string_view path) {
    // A leading slash would make the path join in FolderResourceSource drop mRoot. A backslash is
    // a second separator on Windows, and a NUL would end the name early in C-string system calls.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" the second round starts at 2, equal to the
    // size, finds an empty segment and refuses the path. For "a/b" start ends at 4 and the loop
    // stops.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// After Reset the next call builds the folder source again. Don't keep the returned reference
// across SetSource or Reset, which may destroy the object behind it.
ResourceSource& Resources::Source() {
    auto& source = CurrentSource();
    if (!source) source = std::make_shared<FolderResourceSource>(Paths::ResourcePath());
    return *source;
}

void Resources::SetSource(std::shared_ptr<ResourceSource> source) { CurrentSource() = std::move(source); }
void Resources::Reset() { CurrentSource().reset(); }

std::optional<std::string> Resources::EntryFor(std::string_view path, ResourceKind kind) {
    if (!IsSafePath(path)) return std::nullopt;
    for (const std::string& ext : ResourceExtensions(kind)) {
        std::string entry = std::string(path) + ext;
        if (Source().Has(entry)) return entry;
    }
    return std::nullopt;
}

std::optional<ResourceKind> Resources::KindOf(std::string_view path) {
    for (ResourceKind kind : {ResourceKind::Template, ResourceKind::Scene, ResourceKind::Sprite, ResourceKind::Text,
                              ResourceKind::Sound})
        if (EntryFor(path, kind)) return kind;
    return std::nullopt;
}

bool Resources::Exists(std::string_view path) { return KindOf(path).has_value(); }
bool Resources::Exists(std::string_view path, ResourceKind kind) { return EntryFor(path, kind).has_value(); }

std::vector<uint8_t> Resources::ReadBytes(std::string_view path, ResourceKind kind) {
    // EntryFor refuses such a path too, but only with nullopt; checking first gives an error about
    // the path rather than a list of files tried.
    if (!IsSafePath(path)) ThrowNotFound(path, "not a valid resource path");
    const std::optional<std::string> entry = EntryFor(path, kind);
    if (!entry) ThrowNotFound(path, Tried(path, kind));
    std::optional<std::vector<uint8_t>> bytes = Source().Read(*entry);
    // Has and Read are separate calls, so a file can be found and still fail to open; that case
    // gets its own message.
    if (!bytes) ThrowNotFound(path, *entry + " could not be read from " + Source().Describe());
    return std::move(*bytes);
}

std::string Resources::LoadText(std::string_view path) {
    const std::vector<uint8_t> bytes = ReadBytes(path, ResourceKind::Text);
    return std::string(bytes.begin(), bytes.end());
}

// [SECTION] Sounds

std::shared_ptr<AudioClip> Resources::LoadAudioClip(std::string_view path) {
    const std::vector<uint8_t> bytes = ReadBytes(path, ResourceKind::Sound);
    std::string error;
    auto clip = AudioClip::Decode(bytes, std::string(path), &error);
    // Not a ResourceNotFound, unlike an image that fails to decode, so a caller catching only that
    // type lets this one through.
    if (!clip) throw std::runtime_error("sound \"" + std::string(path) + "\": " + error);
    return clip;
}

// [SECTION] Images

std::shared_ptr<Sprite> Resources::MakeSprite(std::string name, const std::vector<uint8_t>& image,
                                              std::string_view sidecar, std::string* error) {
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
    std::string decodeError;
    if (!texture->LoadImage(image, false, &decodeError)) {
        // The caller may pass a null error; the null sprite still reports the failure.
        if (error) *error = decodeError;
        return nullptr;
    }
    texture->SetName(name);
    texture->SetWrapMode(TextureWrapMode::Clamp);
    Vector2 pivot{0.5f, 0.5f};
    Vector4 border;
    float pixelsPerUnit = 100.0f;
    if (!sidecar.empty()) {
        // A broken sidecar costs the borders, not the picture.
        const nlohmann::json j = nlohmann::json::parse(sidecar, nullptr, false);
        // A wrong element counts as 0 instead of throwing: a border of [4, "x", 4, 4] becomes 4,
        // 0, 4, 4.
        auto number = [](const nlohmann::json& v) { return v.is_number() ? v.get<float>() : 0.0f; };
        // With exceptions switched off, a parse error yields a discarded value, which is not an
        // object and so ends in this warning too.
        if (!j.is_object()) {
            Log::Warning("Resources", "sprite settings of " + name + " are not a JSON object; ignored");
        } else {
            // Each key is optional and judged alone. A missing key or an array of the wrong length
            // leaves the default set above.
            if (auto b = j.find("border"); b != j.end() && b->is_array() && b->size() == 4)
                border = {number((*b)[0]), number((*b)[1]), number((*b)[2]), number((*b)[3])};
            if (auto p = j.find("pivot"); p != j.end() && p->is_array() && p->size() == 2)
                pivot = {number((*p)[0]), number((*p)[1])};
            if (auto u = j.find("pixelsPerUnit"); u != j.end() && u->is_number() && u->get<float>() > 0)
                pixelsPerUnit = u->get<float>();
        }
    }
    auto sprite = std::make_shared<Sprite>(texture, Rect{}, pivot, border, pixelsPerUnit);
    // Moved only now, because the texture's name and the warning above still needed it.
    sprite->SetName(std::move(name));
    return sprite;
}

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view path) {
    const std::vector<uint8_t> bytes = ReadBytes(path, ResourceKind::Sprite);
    std::string sidecar;
    const std::string sidecarEntry = std::string(path) + ".sprite.json";
    // Has does not check paths itself; ReadBytes above has already thrown for a malformed one.
    // Without a sidecar the string stays empty and MakeSprite keeps its defaults.
    if (Source().Has(sidecarEntry)) {
        if (auto text = Source().Read(sidecarEntry)) sidecar.assign(text->begin(), text->end());
    }
    std::string error;
    auto sprite = MakeSprite(LastSegment(path), bytes, sidecar, &error);
    if (!sprite) ThrowNotFound(path, "the image could not be decoded: " + error);
    return sprite;
}

// Uses the same files as LoadSprite, but reads no sidecar and leaves the wrap mode as the texture
// was created.
std::shared_ptr<Texture2D> Resources::LoadTexture(std::string_view path) {
    const std::vector<uint8_t> bytes = ReadBytes(path, ResourceKind::Sprite);
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, true);
    std::string error;
    if (!texture->LoadImage(bytes, false, &error)) ThrowNotFound(path, "the image could not be decoded: " + error);
    texture->SetName(LastSegment(path));
    return texture;
}

}  // namespace kubrin
