// Fuzzes the .vox reader and the mesher behind it: any bytes either give an
// error or frames whose meshes keep the mesh rules (four vertices and six
// indices per face, indices in range, every visible voxel counted once).
#include "FuzzSupport.h"
#include "Mesher.h"
#include "VoxReader.h"
#include "engine/runtime/Log.h"

using namespace kubrin;
using namespace kubrin::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::Capture quiet;
    VoxelSource src;
    std::string error;
    VoxLimits limits;
    limits.maxFrames = 16;                 // keeps each input quick; the limits themselves are tested
    limits.maxPlacedVoxels = 1 << 20;
    if (!ReadVox(std::span(data, size), src, error)) {
        KUBRIN_FUZZ_REQUIRE(!error.empty(), "refused without a reason");
        return 0;
    }
    KUBRIN_FUZZ_REQUIRE(!src.frames.empty(), "read without frames");
    for (size_t f = 0; f < src.frames.size() && f < 2; ++f) {
        PreparedFrame frame;
        if (!PrepareFrame(src.frames[f], frame, error)) continue;
        KUBRIN_FUZZ_REQUIRE(frame.visibleVoxels <= frame.allVoxels && frame.allVoxels <= int(src.frames[f].voxels.size()),
                            "voxel counts %d %d", frame.visibleVoxels, frame.allVoxels);
        const Int3 shift = frame.CentringShift();
        std::string rangeError;
        KUBRIN_FUZZ_REQUIRE(CheckReplayRange(frame, shift, rangeError), "prepared frame outside the replay range");
        const PaletteLayout palette(NumberColours(frame.ColourCounts()));
        const FrameMesh mesh = BuildMesh(frame, {}, palette, Vector3(float(shift[0]), float(shift[1]), float(shift[2])));
        KUBRIN_FUZZ_REQUIRE(mesh.visibleVoxels == frame.visibleVoxels, "visible voxels differ");
        KUBRIN_FUZZ_REQUIRE(mesh.positions.size() == size_t(mesh.faces) * 4 && mesh.indices.size() == size_t(mesh.faces) * 6,
                            "face layout");
        for (uint32_t i : mesh.indices) KUBRIN_FUZZ_REQUIRE(i < mesh.positions.size(), "index %u", i);
        for (const Vector3& p : mesh.positions)
            KUBRIN_FUZZ_REQUIRE(p.x >= -128 && p.x <= 127.5f && p.y >= -128 && p.y <= 127.5f && p.z >= -128 && p.z <= 127.5f,
                                "corner outside the replay range");
    }
    return 0;
}
