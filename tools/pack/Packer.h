#pragma once
// Packer: voxel sources -> content bundles.
//
//   PackOptions o; o.outDir = "data/models";
//   Packer packer(o, &thumbnails);                 // thumbnails: null for none
//   PackSummary s = packer.PackFile("content/models/1001.cat.kvox");
//   std::cout << s.Line();                         // "1001.cat voxels=.. colours=.. triangles=.. bytes=.."
//
// A bundle holds (entry paths; <id> is "<number>.<name>"):
//   manifest.json                          format, id, name, counts, animation flag, packer version
//   Assets/Models/<id>/<name>.prefab        the model template (ModelInfo, mesh, palette material, collider)
//   Assets/Models/<id>/<name>.glb           the voxel mesh
//   Assets/Models/<id>/palette.png          one 2 x 2 block per colour
//   animation.prefab + Assets/Models/<id>/animation/...   when the source has several frames
//   thumb.png                              when a thumbnail renderer is given
//
// Refusals (a model beyond a limit, a bad id, an unreadable source) come back
// as a summary with ok false and an error naming the limit and the model's value.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Mesher.h"
#include "VoxelSource.h"

namespace kubrin::pack {

constexpr int kBundleFormat = 1;
const char* PackerVersion();

struct PackOptions {
    std::filesystem::path outDir = ".";
    std::string id;                      // empty: the source's file name without its extension
    ModelInfoOverrides info;             // wins over the source and its sidecar
    bool reduceColours = false;          // perceptual reduction instead of refusing too many colours
    bool mergeNearColours = false;       // first merge colours closer than a just-noticeable difference
    int maxColours = kMaxColours;
    bool animation = true;               // several frames make the "animation" object
    std::optional<float> fps;            // frame rate of the animation (default 8)
    int thumbSize = 256;
    bool compress = true;
};

struct PackSummary {
    bool ok = false;
    std::string id;
    std::string error;
    int voxels = 0;                      // visible voxels of frame 0
    int colours = 0;
    int triangles = 0;
    int frames = 0;                      // animation frames (0: no animation)
    int mergedColours = 0;               // colours merged into a near one (mergeNearColours)
    uint64_t bytes = 0;
    std::filesystem::path bundle;
    std::vector<uint8_t> thumbnail;      // the bundle's thumb.png (empty without a renderer)
    std::string Line() const;
};

// Renders a model's thumbnail: a PNG of size x size pixels.
class ThumbnailRenderer {
public:
    virtual ~ThumbnailRenderer() = default;
    virtual bool Render(const FrameMesh& mesh, const PaletteLayout& palette, int size, std::vector<uint8_t>& png,
                        std::string& error) = 0;
};

// Reads a .vox or .kvox file and its optional sidecar "<file>.json" (keys
// "title", "fps" and the ModelInfo fields "m_PosX" ... "m_PreFilledVoxelIndexes").
bool LoadSource(const std::filesystem::path& path, VoxelSource& out, std::string& error);

// "<number>.<name>": a positive number, then letters, digits, "_" or "-".
bool IsValidModelId(const std::string& id);
std::string ModelNameOf(const std::string& id);   // "cat" for "1001.cat"

// The entry paths of a model's bundle.
std::string ModelFolder(const std::string& id);           // "Assets/Models/1001.cat"
std::string ModelTemplateEntry(const std::string& id);    // ".../cat.prefab"
std::string ModelMeshEntry(const std::string& id);        // ".../cat.glb"
std::string ModelPaletteEntry(const std::string& id);     // ".../palette.png"

class Packer {
public:
    explicit Packer(PackOptions options, ThumbnailRenderer* thumbnails = nullptr)
        : mOptions(std::move(options)), mThumbnails(thumbnails) {}

    PackSummary PackFile(const std::filesystem::path& source);
    PackSummary Pack(const VoxelSource& source, const std::string& id);

private:
    PackOptions mOptions;
    ThumbnailRenderer* mThumbnails;
};

}  // namespace kubrin::pack
