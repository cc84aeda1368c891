#pragma once
// MagicaVoxel .vox files -> VoxelSource.
//
//   VoxelSource src; std::string error;
//   if (!ReadVox(bytes, src, error)) ...   // error says what and where
//
// Both forms are read: the older one (SIZE/XYZI pairs, each model one
// animation frame) and the scene graph of current files (nTRN, nGRP, nSHP,
// LAYR): every visible shape is placed by its transforms, frame by frame,
// where shapes or transforms carry frame keys (_f). Chunks that carry nothing
// for us (MATL, MATT, rOBJ, rCAM, NOTE, IMAP, PACK, unknown ones) are skipped.
// Without an RGBA chunk the format's default palette applies.
//
// The input is untrusted: every size and count is checked against the bytes
// that are there, and scenes are bounded, so bad files give an error, never a
// crash or an unbounded allocation.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "VoxelSource.h"

namespace kubrin::pack {

// The format's default palette, 0xAABBGGRR per colour index (index 0 unused).
const std::array<uint32_t, 256>& VoxDefaultPalette();

struct VoxLimits {
    int maxFrames = 256;                    // animation frames of a scene graph
    int64_t maxPlacedVoxels = 1 << 25;      // voxels placed over all frames
    int maxDepth = 64;                      // scene-graph nesting
};

bool ReadVox(std::span<const uint8_t> bytes, VoxelSource& out, std::string& error, const VoxLimits& limits = {});

}  // namespace kubrin::pack
