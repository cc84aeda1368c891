#pragma once
// From voxels to the game's model mesh.
//
//   PreparedFrame f; if (!PrepareFrame(src.frames[0], f, error)) ...   grid, outside air, colour counts
//   auto numbering = NumberColours(f.ColourCounts(mapping));            most frequent colour first
//   PaletteLayout palette(numbering);                                   2 x 2 texel blocks
//   FrameMesh mesh = BuildMesh(f, mapping, palette, f.CentringShift()); faces on outside air only
//
// Mesh space: the game's (y up, left-handed); a MagicaVoxel cell (x, y, z)
// becomes the mesh cell (-x-1, z, -y-1), so that after the game's turn of
// 180 degrees about y the model stands upright, shows its front (-y side) to
// the camera and is not mirrored. Every visible face is a unit square with
// four vertices of its own in the corner order and triangles of the game's
// 2x cube template; its UV is the centre of its colour's palette block.
// A face is visible when it touches air connected to the space around the
// model: faces that look into a sealed hollow can never be seen or tapped,
// so they are left out, and a voxel with none of its faces left is not part
// of the model (not meshed, not counted, its colour no palette).
// Faces go out colour by colour (most frequent first), voxel by voxel in
// (y, z, x) order and face by face in the order -x, +x, -y, +y, -z, +z, so a
// source always gives the same palette numbers and voxel indices.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VoxelSource.h"
#include "engine/math/Math.h"

namespace kubrin::pack {

using Int3 = std::array<int32_t, 3>;

// Cells in mesh space, on a dense grid over their bounding box.
struct PreparedFrame {
    // What fills a cell of the box grown by one cell on each side.
    enum Space : uint8_t { kSealed = 0, kOutside = 1, kSolid = 2 };

    Int3 min{0, 0, 0};               // mesh-space cell bounds, inclusive
    Int3 max{-1, -1, -1};
    Int3 size{0, 0, 0};              // cells per axis
    std::vector<uint16_t> cells;     // 0 empty, else 1 + index into `colours`
    std::vector<Rgb> colours;        // source colours met in the frame
    std::vector<uint8_t> space;      // per cell of the grown box (PaddedIndex): a Space
    std::vector<uint8_t> openFaces;  // per cell: bit k set when face k (-x, +x, -y, +y, -z, +z) is on outside air
    int visibleVoxels = 0;           // voxels with at least one open face: the model
    int allVoxels = 0;

    size_t Index(int x, int y, int z) const { return (size_t(z) * size_t(size[1]) + size_t(y)) * size_t(size[0]) + size_t(x); }
    // Grid-local coordinates from -1 to size, into `space`.
    size_t PaddedIndex(int x, int y, int z) const {
        return (size_t(z + 1) * size_t(size[1] + 2) + size_t(y + 1)) * size_t(size[0] + 2) + size_t(x + 1);
    }
    // Visible voxels per colour after `mapping` (source colour -> final colour).
    std::map<Rgb, int> ColourCounts(const std::function<Rgb(Rgb)>& mapping = {}) const;
    // Whole-unit move that centres the bounding box on the origin (an odd
    // extent sits half a unit towards the negative side).
    Int3 CentringShift() const;
};

// Largest extent per axis the replay can key: its doubled coordinates,
// corners included, lie within -256..255.
constexpr int kReplayCoordMin = -256;
constexpr int kReplayCoordMax = 255;
constexpr int kMaxVoxels = 65536;   // voxel indices are stored as 16-bit values
constexpr int kMaxColours = 30;
constexpr int kMaxGridAxis = 1024;  // what any frame may span before anything else is checked

// Fails (with the reason) for an empty frame or one wider than kMaxGridAxis.
bool PrepareFrame(const VoxelFrame& frame, PreparedFrame& out, std::string& error);

// Whether the frame, moved by `shift`, keeps the replay's doubled coordinates
// in range; otherwise the message names the extent and the limit.
bool CheckReplayRange(const PreparedFrame& frame, const Int3& shift, std::string& error);

// The palette order: by visible voxels, most first; ties by RGB value.
std::vector<Rgb> NumberColours(const std::map<Rgb, int>& counts);

// Perceptual reduction (CIELAB distances, merging the pair that changes the
// fewest voxels the least): a mapping to at most `maxColours` colours, each
// kept colour one of the inputs (the most used of the colours it absorbs).
std::map<Rgb, Rgb> ReduceColours(const std::map<Rgb, int>& counts, int maxColours);

// CIE76 colour difference: the distance in CIELAB (from sRGB, D65 white) of two colours.
double DeltaE76(Rgb a, Rgb b);
// Below this difference two colours read as one (a just-noticeable difference).
constexpr double kJustNoticeableDeltaE = 2.3;

// Merges colours that differ by less than `threshold` (CIE76): the most used
// colour stays, and each other colour goes to the first kept one, most used
// first, it is that close to. Only merged colours are in the mapping (to the
// colour they join), so its size is how many colours went.
std::map<Rgb, Rgb> MergeNearColours(const std::map<Rgb, int>& counts, double threshold = kJustNoticeableDeltaE);

// The palette texture: colour i (palette number i + 1) fills the 2 x 2 block
// at column i % 8, row i / 8 from the bottom. Its UV is the block's centre,
// a texel corner, so nint(u * width), nint(v * height) lands inside the block
// and bilinear sampling there reads only the block's colour.
class PaletteLayout {
public:
    static constexpr int kColumns = 8;
    explicit PaletteLayout(std::vector<Rgb> colours);
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    const std::vector<Rgb>& Colours() const { return mColours; }
    int IndexOf(Rgb colour) const;          // -1 when absent
    Vector2 UV(int index) const;
    std::vector<uint8_t> Pixels() const;    // RGBA, bottom row first
    std::vector<uint8_t> EncodePNG() const;

private:
    std::vector<Rgb> mColours;
    std::map<Rgb, int> mIndex;
    int mWidth = 2, mHeight = 2;
};

struct FrameMesh {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;   // six per face
    int visibleVoxels = 0;
    int faces = 0;
    Vector3 boundsMin, boundsMax;
    int TriangleCount() const { return int(indices.size() / 3); }
};

// `offset` is added to every position (a whole-unit shift for the model; any
// offset for animation frames).
FrameMesh BuildMesh(const PreparedFrame& frame, const std::function<Rgb(Rgb)>& mapping, const PaletteLayout& palette,
                    const Vector3& offset);

}  // namespace kubrin::pack
