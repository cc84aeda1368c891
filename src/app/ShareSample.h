#pragma once
// The share panel on the developer colouring scene (the game screen opens the
// same panel itself): `kubrin --edit --share-sample` paints the first model at once,
// lets its replay run and opens the panel (data/VoxelGame/ShareSubLayer.prefab)
// over the finished model, the developer panels hidden. Its "Save video"
// records the replay: the game is rebuilt from the record, the animated
// replay runs, and the recording stops when it completes.
namespace kubrin {

class Engine;

namespace demo {

// After EditScene::Open; false (logged) when the scene has no game to finish.
bool AddShareSample(Engine& engine);

}  // namespace demo
}  // namespace kubrin
