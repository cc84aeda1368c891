// Fuzzes the bundle reader: any bytes either fail to open with a reason or
// list only entry names inside the archive root, each of which reads back
// (or is refused) without a crash; meshes, pictures and JSON inside decode
// or are refused the same way. Decoded meshes keep their indices in range.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/io/Bundle.h"
#include "engine/io/Glb.h"
#include "engine/io/ImageCodec.h"
#include "engine/runtime/Log.h"

using namespace kubrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::Capture quiet;
    std::string error;
    auto bundle = Bundle::OpenBytes(std::vector<uint8_t>(data, data + size), "fuzz.bundle", &error);
    if (!bundle) {
        KUBRIN_FUZZ_REQUIRE(!error.empty(), "refused without a reason");
        return 0;
    }
    for (const std::string& name : bundle->EntryNames()) {
        KUBRIN_FUZZ_REQUIRE(Bundle::IsSafeEntryName(name), "unsafe entry \"%s\" listed", name.c_str());
        KUBRIN_FUZZ_REQUIRE(bundle->Find(name) == name, "entry \"%s\" not found by its name", name.c_str());
        auto bytes = bundle->ReadBytes(name, &error);
        if (!bytes) continue;
        if (name.ends_with(".glb")) {
            GlbMesh mesh;
            if (Glb::Read(*bytes, mesh, error)) {
                for (uint32_t i : mesh.indices) KUBRIN_FUZZ_REQUIRE(i < mesh.positions.size(), "index %u", i);
                KUBRIN_FUZZ_REQUIRE(mesh.indices.size() % 3 == 0, "partial triangle");
            }
        } else if (name.ends_with(".png") || name.ends_with(".jpg")) {
            DecodedImage image;
            if (ImageCodec::Decode(*bytes, image, error))
                KUBRIN_FUZZ_REQUIRE(image.pixels.size() == size_t(image.width) * size_t(image.height) * size_t(image.channels),
                                    "pixel count");
        } else if (name.ends_with(".json") || name.ends_with(".prefab")) {
            (void)nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
        }
    }
    return 0;
}
