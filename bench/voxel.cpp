// Colouring-core costs on a generated ball of about 60,000 visible voxels
// (217,000 triangles):
//   BM_Decompose    the mesh pass alone, over plain arrays
//   BM_ResetGame    VoxelGameBase::ResetGame on the model in a scene
//   BM_ResetGameGL  the same with a GL context (headless EGL), as the game runs
//                   it: the reset also sums up the normals and first UVs in codes,
//                   since the first draw gives those channels up
//   BM_FirstCast    the collider's BVH build, done by the first ray cast after a reset
//   BM_SwipeStep    one swipe event 20 px from the previous one, one voxel 30 px
//                   wide on a 1080 x 1920 screen, with its subdivisions and rings
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/core/CubeMesh.h"
#include "../tests/core/VoxelScene.h"
#include "../tests/engine/HeadlessWindow.h"
#include "core/VoxelBuilder.h"
#include "engine/physics/MeshCollider.h"
#include "engine/runtime/Log.h"

using namespace kubrin;

namespace {

const test::CubeMesh& Ball() {
    static const test::CubeMesh mesh = test::CubeMesh::Ball(76, 30);
    return mesh;
}

void Counters(benchmark::State& state) {
    state.counters["triangles"] = static_cast<double>(Ball().triangles.size() / 3);
}

void BM_Decompose(benchmark::State& state) {
    const test::CubeMesh& mesh = Ball();
    const PaletteImage palette = mesh.Palette();
    size_t voxels = 0;
    for (auto _ : state) {
        VoxelDecomposition out;
        VoxelBuilder::Decompose(mesh.Arrays(), palette, 4, 8, out);
        std::vector<std::vector<int32_t>> byPalette;
        std::vector<int32_t> rest;
        VoxelBuilder::ListByPalette(out.voxels, static_cast<int32_t>(out.paletteUVs.size()) + 1, byPalette, rest);
        voxels = out.voxels.size();
        benchmark::DoNotOptimize(out.voxels.data());
    }
    state.counters["voxels"] = static_cast<double>(voxels);
    Counters(state);
}
BENCHMARK(BM_Decompose)->Unit(benchmark::kMillisecond);

struct BallScene {
    Log::Capture quiet;
    test::VoxelScene<> scene;
    Node* model = nullptr;
    BallScene() {
        Screen::SetSize(1080, 1920);
        // Far enough back that the zoomed-in ball stays in front of the camera.
        scene.camera->GetNode().SetLocalPosition({0, 0, -100});
        scene.camera->SetFarClipPlane(1000);
        model = scene.AddModel(Ball());
        scene.game->ResetGame(model, scene.target);
    }
};

void BM_ResetGame(benchmark::State& state) {
    BallScene s;
    for (auto _ : state) s.scene.game->ResetGame(s.model, s.scene.target);
    state.counters["voxels"] = static_cast<double>(s.scene.game->mVoxels.size());
    Counters(state);
}
BENCHMARK(BM_ResetGame)->Unit(benchmark::kMillisecond);

void BM_ResetGameGL(benchmark::State& state) {
    std::string error;
    static Window* window = test::CreateHeadlessWindow(32, 32, error).release();
    if (window == nullptr) return state.SkipWithError(("no headless GL: " + error).c_str());
    BallScene s;
    for (auto _ : state) s.scene.game->ResetGame(s.model, s.scene.target);   // never drawn: every reset encodes
    state.counters["voxels"] = static_cast<double>(s.scene.game->mVoxels.size());
    Counters(state);
}
BENCHMARK(BM_ResetGameGL)->Unit(benchmark::kMillisecond);

void BM_FirstCast(benchmark::State& state) {
    BallScene s;
    MeshCollider* collider = s.model->GetComponent<MeshCollider>();
    const Ray ray = s.scene.camera->ScreenPointToRay({540, 960, 0});
    for (auto _ : state) {
        state.PauseTiming();
        collider->SetSharedMesh(nullptr);   // forget the BVH
        collider->SetSharedMesh(s.scene.mesh);
        state.ResumeTiming();
        RaycastHit hit;
        benchmark::DoNotOptimize(collider->Raycast(ray, hit));
    }
    Counters(state);
}
BENCHMARK(BM_FirstCast)->Unit(benchmark::kMillisecond);

void BM_SwipeStep(benchmark::State& state) {
    BallScene s;
    VoxelGameBase& game = *s.scene.game;
    Trackball& trackball = *s.scene.trackball;
    // One voxel 30 px wide: scale x base scale / (world units per pixel) = 30.
    const float scale = 30.0f * game.ScreenToWorld() / game.mVoxelBaseScale;
    trackball.SetMaxScale(100.0f);
    trackball.SetScale(scale);
    trackball.SaveTransformValues();
    RaycastHit warm;
    s.model->GetComponent<MeshCollider>()->Raycast(s.scene.camera->ScreenPointToRay({540, 960, 0}), warm);

    // Rows across the screen, 20 px a step, each row on fresh voxels; when
    // the screen is used up, start again on an unfilled model.
    float x = 40, y = 200;
    game.OnTrackballTouchStart();
    game.OnTrackballSwipe({x, y, 0});
    int64_t painted = 0;
    for (auto _ : state) {
        x += 20;
        if (x > 1040) {
            state.PauseTiming();
            x = 40;
            y += 45;
            if (y > 1720) {
                y = 200;
                painted += game.mVoxels.size() - game.mTotalRestCount;
                game.ResetGame(s.model, s.scene.target);
                trackball.SetMaxScale(100.0f);
                trackball.SetScale(scale);
                trackball.SaveTransformValues();
            }
            game.OnTrackballTouchStart();
            game.OnTrackballSwipe({x, y, 0});
            state.ResumeTiming();
        }
        game.OnTrackballSwipe({x, y, 0});
    }
    painted += game.mVoxels.size() - game.mTotalRestCount;
    state.counters["painted/step"] = static_cast<double>(painted) / static_cast<double>(state.iterations());
    Counters(state);
}
BENCHMARK(BM_SwipeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
