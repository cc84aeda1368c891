#include "Verify.h"

#include <nlohmann/json.hpp>

#include "Packer.h"
#include "core/VoxelBuilder.h"
#include "engine/Bundle.h"
#include "engine/Mesh.h"
#include "engine/Texture2D.h"

namespace kubrin::pack {

std::string VerifySummary::Line() const {
    if (!ok) return bundle + " failed: " + error;
    return bundle + " voxels=" + std::to_string(voxels) + " palettes=" + std::to_string(palettes);
}

VerifySummary VerifyBundle(const std::filesystem::path& path) {
    VerifySummary s;
    s.bundle = path.string();
    auto fail = [&](std::string why) {
        s.ok = false;
        s.error = std::move(why);
        return s;
    };
    std::string error;
    auto bundle = Bundle::Open(path, &error);
    if (!bundle) return fail(error);
    auto text = bundle->ReadText("manifest.json", &error);
    if (!text) return fail(error);
    const auto manifest = nlohmann::json::parse(*text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("id") || !manifest["id"].is_string())
        return fail("manifest.json has no model id");
    s.id = manifest["id"].get<std::string>();
    if (!IsValidModelId(s.id)) return fail("manifest names the model id \"" + s.id + "\", not <number>.<name>");
    auto mesh = bundle->LoadMesh(ModelMeshEntry(s.id), &error);
    if (!mesh) return fail(error);
    auto palette = bundle->LoadTexture(ModelPaletteEntry(s.id), &error);
    if (!palette) return fail(error);

    VoxelMeshArrays arrays{mesh->Vertices(), mesh->Normals(), mesh->UV(0), mesh->Triangles()};
    PaletteImage image{palette->Width(), palette->Height(), [&](int x, int y) { return palette->GetPixel(x, y); }};
    VoxelDecomposition d;
    try {
        VoxelBuilder::Decompose(arrays, image, 4, 8, d);
        VoxelBuilder::CheckPaletteSize(int32_t(d.paletteUVs.size() + 1), 4, 8);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    s.voxels = int(d.voxelMap.Count());
    s.palettes = int(d.paletteUVs.size() + 1);
    if (bundle->Contains("thumb.png") || bundle->Contains("thumb.jpg")) {
        auto thumb = bundle->LoadTexture(bundle->Contains("thumb.jpg") ? "thumb.jpg" : "thumb.png", &error);
        if (!thumb) return fail(error);
        s.thumbnail = true;
    }
    bundle->Unload(true);
    s.ok = true;
    return s;
}

}  // namespace kubrin::pack
