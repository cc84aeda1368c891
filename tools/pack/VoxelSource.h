#pragma once
// VoxelSource: a voxel model as read from a source file, before meshing.
//
// Coordinates are MagicaVoxel's: x to the right, y away from the viewer (the
// model's front is its -y side), z up; voxel (x, y, z) fills the unit cell
// [x, x+1] x [y, y+1] x [z, z+1]. Colours are 0xRRGGBB.
//
//   VoxelSource src;                       src.frames[0] is the model to colour;
//   src.frames.push_back({...});           every frame makes the optional animation
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kubrin::pack {

using Rgb = uint32_t;   // 0xRRGGBB

inline Rgb MakeRgb(uint8_t r, uint8_t g, uint8_t b) { return (Rgb(r) << 16) | (Rgb(g) << 8) | Rgb(b); }
inline uint8_t RedOf(Rgb c) { return uint8_t(c >> 16); }
inline uint8_t GreenOf(Rgb c) { return uint8_t(c >> 8); }
inline uint8_t BlueOf(Rgb c) { return uint8_t(c); }
std::string RgbHex(Rgb c);   // "#RRGGBB"

struct SourceVoxel {
    int32_t x = 0, y = 0, z = 0;
    Rgb color = 0;
};

struct VoxelFrame {
    std::vector<SourceVoxel> voxels;   // one per cell; a later duplicate wins when meshing
};

// The authored pose and pre-filled voxels (the game's ModelInfo). Unset
// values take the game's defaults.
struct ModelInfoValues {
    float posX = 0.0f;
    float posY = 0.0f;
    float pitch = -15.0f;
    float yaw = -45.0f;
    float maxPitch = 85.0f;
    float minPitch = -85.0f;
    float scale = 1.0f;
    std::vector<int32_t> preFilled;
};

// Values a source (or a sidecar, or an option) may set; each overrides the
// one below it.
struct ModelInfoOverrides {
    std::optional<float> posX, posY, pitch, yaw, maxPitch, minPitch, scale;
    std::optional<std::vector<int32_t>> preFilled;
    void ApplyTo(ModelInfoValues& info) const;
    void Merge(const ModelInfoOverrides& over);   // `over` wins where it sets a value
};

struct VoxelSource {
    std::string title;                 // display name (may be empty)
    std::vector<VoxelFrame> frames;    // at least one once read
    ModelInfoOverrides info;
    std::optional<float> fps;          // animation frame rate
};

}  // namespace kubrin::pack
