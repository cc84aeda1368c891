#pragma once
// HouseVideoStage: the rewarded house video's live picture. A catalog
// model's bundle is loaded into a stage of its own, decomposed by the
// colouring core, and replayed as the developer scene replays a finished
// model: cube by cube, in colour, while it turns; a camera draws it into a
// texture the video card shows. Here the whole model is there from the start
// in its pale, still-to-paint look, and the replay colours it over it, so
// the model reads at once and fills as the count-down runs.
//
//   auto stage = HouseVideoStage::Make(scene, bundle, "2001.fox", 410, 410);   // null: a warning says why
//   HouseVideoStage::ForPreview(scene, ".../previews/2001.fox.png", {bundlesDir}, 410, 410);   // the same
//   stage->Step(done);    // each frame boundary, 0 .. 1 over the video
//   stage.reset();        // the stage's nodes go at the end of the frame, its texture and meshes with them
//
// The replay follows the video's own clock (the fraction it is given), not
// the frame's time, so a headless run comes out the same every time. The
// stage sits far from any other scene content, on a layer of its own that
// only its camera draws.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "host/HouseAdService.h"

namespace kubrin {

class Camera;
class Mesh;
class Node;
class RenderTexture;
class Scene;
class Trackball;
class VoxelPlayback;

class HouseVideoStage final : public HouseAdStage {
public:
    static constexpr int LAYER = 30;
    static constexpr float FILL_SHARE = 0.9f;     // of the video: the model is whole for its last tenth
    static constexpr float TURNS = 1.0f;          // over the video: it ends facing the player, whole
    // The fit in the square view: the model's turning circle across this share
    // of its width, and its height this share of its height (the game's: 0.75, 0.5).
    static constexpr float WIDTH_SHARE = 0.9f;
    static constexpr float HEIGHT_SHARE = 0.7f;
    static constexpr float PALE_SCALE = 0.996f;   // the still-to-paint model, just inside the coloured cubes

    // The model `id` of this bundle on a stage drawn at width x height pixels;
    // null, with a warning naming the bundle and the fault, when it cannot be shown.
    static std::unique_ptr<HouseVideoStage> Make(Scene& scene, const std::filesystem::path& bundle,
                                                 const std::string& id, int width, int height);
    // The model a catalog preview ("<id>.png") shows, from the first of these
    // folders that holds "<id>.bundle"; null, with a warning, when none does.
    static std::unique_ptr<HouseVideoStage> ForPreview(Scene& scene, const std::filesystem::path& preview,
                                                       const std::vector<std::filesystem::path>& bundleDirs,
                                                       int width, int height);
    ~HouseVideoStage() override;

    std::shared_ptr<Texture> Picture() const override;
    void Step(float done) override;

    // [SECTION] State, for tests
    Node* Root() const;
    VoxelPlayback* Playback() const;
    int32_t VoxelCount() const { return mVoxelCount; }   // entries of the replay, the model's every voxel
    float Yaw() const { return mYaw; }                   // degrees turned since the start

private:
    HouseVideoStage() = default;
    // False, with the reason, when the model cannot be shown.
    bool Build(Scene& scene, const std::filesystem::path& bundle, const std::string& id, int width, int height,
               std::string& error);

    Ref<Node> mRoot;
    Ref<VoxelPlayback> mPlayback;
    Ref<Trackball> mTrackball;
    Ref<Camera> mCamera;
    std::shared_ptr<RenderTexture> mTexture;
    int32_t mVoxelCount = 0;
    float mDone = 0.0f;
    float mYaw = 0.0f;
};

}  // namespace kubrin
