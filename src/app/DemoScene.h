#pragma once
// The renderer's showcase until the colouring scene exists: a small generated
// voxel island in the colouring shader (some cubes filled, one palette
// highlighted), slowly turning; drag to turn it, wheel or pinch to zoom
// (numbers fade in as it comes closer).
#include <memory>

namespace kubrin {

class Engine;
class Mesh;
class Texture2D;

namespace demo {

struct VoxelModel {
    std::shared_ptr<Mesh> mesh;          // outer faces only; UV0 palette, UV1 numbers
    std::shared_ptr<Texture2D> palette;  // one texel per colour
    int colours = 0;
};

// Numbers atlas of cols x rows cells (palette p in column p % cols, row rows - 1 - p / cols).
VoxelModel BuildIsland(int cols, int rows);

// Camera, background, model and its controller in the engine's scene.
void CreateDemoScene(Engine& engine);

}  // namespace demo
}  // namespace kubrin
