// Hint search (VoxelGame::GetVoxelHint, without the flight or the marker) on
// chosen voxels of two models:
//   the teapot fixture (skipped when ../shared is absent), packed as the
//   shipped models are (for Nowhere meshed from its voxels with the faces
//   into its sealed hollows too, which the packer leaves out), and a
//   generated ball of about 60,000 visible voxels with a closed cavity at
//   its centre and a slanting tunnel in its side.
// Per model three voxels, each found by its own test:
//   Preset   seen from one of the six preset views
//   Narrow   missed by every preset view, found by the search (a slanting view)
//   Nowhere  every face looks into a closed cavity: the whole search, then a miss
// Targets on one core: under 5 ms with a preset view, under 10 ms worst case
// (bench/models.cpp gives the worst voxel of each shared model).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <tuple>

#include "../tests/core/CubeMesh.h"
#include "../tests/core/VoxelScene.h"
#include "Packer.h"
#include "core/VoxelGame.h"
#include "engine/io/Bundle.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"

using namespace kubrin;

namespace {

using Cell = std::tuple<int, int, int>;

Cell CellOf(const Voxel& v) {
    return {static_cast<int>(std::floor(v.Origin.x)), static_cast<int>(std::floor(v.Origin.y)),
            static_cast<int>(std::floor(v.Origin.z))};
}

struct HintScene {
    Log::Capture quiet;
    std::filesystem::path dir;
    std::optional<test::VoxelScene<VoxelGame>> scene;
    Node* model = nullptr;
    std::shared_ptr<Bundle> bundle;
    Voxel* preset = nullptr;
    Voxel* narrow = nullptr;
    Voxel* nowhere = nullptr;
    std::string error;

    HintScene() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kubrin-bench-hint-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
        Paths::Set(dir, dir / "cache");
        scene.emplace();
        Screen::SetSize(1080, 1920);
        // Far enough back that the zoomed-in model stays in front of the camera.
        scene->camera->GetNode().SetLocalPosition({0, 0, -100});
        scene->camera->SetFarClipPlane(1000);
    }
    ~HintScene() {
        scene.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    VoxelGame& Game() { return *scene->game; }

    void Open(Node* node) {
        model = node;
        Game().ResetGame(model, scene->target, nullptr);
        RaycastHit warm;   // the collider's BVH is built by the first cast
        model->GetComponent<MeshCollider>()->Raycast(scene->camera->ScreenPointToRay({540, 960, 0}), warm);
        Choose();
    }

    // Whether one of the six preset views shows the voxel.
    bool SeenByPreset(Voxel* v) {
        VoxelGame& game = Game();
        HintResult r;
        r.Reset(*model, v);
        const Node& eye = scene->camera->GetNode();
        const Ray ray(eye.Position(), eye.Forward());
        MeshTriangles t;
        MeshVertices p;
        MeshNormals n;
        for (size_t i = 0; i < VoxelGame::PresetHintPitch.size(); ++i)
            game.CheckHintInRotation(*v, ray, VoxelGame::PresetHintPitch[i], VoxelGame::PresetHintYaw[i],
                                     scene->trackball->MaxScale() * 0.5f, r, t, p, n);
        return r.totalVisibleProjectionArea > 0.0f;
    }

    // The three voxels: open-air cells come from a flood over the voxels'
    // bounding box from outside; a face whose neighbour cell the flood never
    // reached looks into a closed cavity.
    void Choose() {
        VoxelGame& game = Game();
        std::set<Cell> solid;
        int lo[3] = {1 << 20, 1 << 20, 1 << 20}, hi[3] = {-(1 << 20), -(1 << 20), -(1 << 20)};
        for (const Voxel& v : game.mVoxels) {
            const Cell c = CellOf(v);
            solid.insert(c);
            const int k[3] = {std::get<0>(c), std::get<1>(c), std::get<2>(c)};
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], k[a] - 1), hi[a] = std::max(hi[a], k[a] + 1);
        }
        std::set<Cell> outside;
        std::queue<Cell> todo;
        todo.push({lo[0], lo[1], lo[2]});
        outside.insert({lo[0], lo[1], lo[2]});
        static const int step[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        while (!todo.empty()) {
            const auto [x, y, z] = todo.front();
            todo.pop();
            for (const auto& s : step) {
                const Cell n{x + s[0], y + s[1], z + s[2]};
                const auto [a, b, c] = n;
                if (a < lo[0] || a > hi[0] || b < lo[1] || b > hi[1] || c < lo[2] || c > hi[2]) continue;
                if (solid.count(n) || outside.count(n)) continue;
                outside.insert(n);
                todo.push(n);
            }
        }
        auto facesOutside = [&](const Voxel& v) {
            int open = 0;
            const auto [x, y, z] = CellOf(v);
            for (int k = 0; k < 6; ++k)
                if ((v.FaceFlags & (1 << k)) && outside.count({x + step[k][0], y + step[k][1], z + step[k][2]})) ++open;
            return open;
        };
        // Preset: the voxel nearest the camera in the current pose.
        float nearest = 1e30f;
        for (Voxel& v : game.mVoxels) {
            if (facesOutside(v) == 0) {
                if (!nowhere) nowhere = &v;
                continue;
            }
            const float z = model->LocalToWorldMatrix().MultiplyPoint3x4(v.Origin).z;
            if (z < nearest && SeenByPreset(&v)) nearest = z, preset = &v;
        }
        // Narrow: open to the outside, missed by the presets, found by the
        // search; tried on a spread of candidates until one qualifies.
        int tried = 0;
        for (size_t i = 0; i < game.mVoxels.size() && !narrow && tried < 400; i += 7) {
            Voxel* v = &game.mVoxels[i];
            if (facesOutside(*v) == 0 || SeenByPreset(v)) continue;
            ++tried;
            if (game.GetVoxelHint(v, false, false)) narrow = v;
        }
        game.mHintResult.Reset();
    }
};

// The generated model: a ball of radius 76 (about 60,000 visible voxels),
// hollow in a 3 x 3 x 3 cell at its centre, with a tunnel that slants into
// its +x side at mid-height, two cells wide, towards +x and +z.
test::CubeMesh GeneratedBall() {
    constexpr int r = 76;
    test::CubeMesh mesh(24);
    auto tunnel = [](int x, int y, int z) {
        const int d = x - z;
        return y >= 0 && y <= 1 && z >= 0 && z <= 14 && x >= 64 && (d == 64 || d == 65);
    };
    mesh.AddSolid(
        r + 1,
        [&](int x, int y, int z) {
            if (x * x + y * y + z * z > r * r) return false;
            if (std::abs(x) <= 1 && std::abs(y) <= 1 && std::abs(z) <= 1) return false;
            return !tunnel(x, y, z);
        },
        [](int x, int y, int z) { return ((y + r) / 5 + (x + r) / 23 + (z > 0 ? 1 : 0)) % 24; });
    return mesh;
}

HintScene& Generated() {
    static HintScene* s = [] {
        auto* scene = new HintScene();
        static const test::CubeMesh mesh = GeneratedBall();
        scene->Open(scene->scene->AddModel(mesh, "9001"));
        return scene;
    }();
    return *s;
}

// The teapot fixture's source file, or empty with `error` set.
std::filesystem::path TeapotSource(std::string& error) {
    // The fixtures sit beside the repository; KUBRIN_SHARED_DIR in the environment points elsewhere.
    const char* shared = std::getenv("KUBRIN_SHARED_DIR");
    const std::filesystem::path source =
        std::filesystem::path(shared && *shared ? shared : KUBRIN_SHARED_DIR) / "fixtures/vox/teapot.vox";
    std::error_code ec;
    if (std::filesystem::exists(source, ec)) return source;
    error = "teapot fixture not found: " + source.string();
    return {};
}

HintScene& Teapot() {
    static HintScene* s = [] {
        auto* scene = new HintScene();
        const std::filesystem::path source = TeapotSource(scene->error);
        if (source.empty()) return scene;
        pack::PackOptions options;
        options.outDir = scene->dir / "bundles";
        options.id = "9002.teapot";
        const pack::PackSummary summary = pack::Packer(options).PackFile(source);
        if (!summary.ok) {
            scene->error = "teapot: " + summary.error;
            return scene;
        }
        scene->bundle = Bundle::Open(summary.bundle, &scene->error);
        const auto model = scene->bundle ? scene->bundle->LoadTemplate(pack::ModelTemplateEntry(summary.id), &scene->error) : nullptr;
        if (!model) return scene;
        Node* node = model->Instantiate(scene->scene->target);
        scene->Open(node);
        return scene;
    }();
    return *s;
}

// The teapot's voxels with every face whose neighbour cell is empty, those
// into its sealed hollows too (the packer leaves those out, so the packed
// teapot has no voxel that only a hollow sees): cells as the packer places
// them (MagicaVoxel (x, y, z) at (-x-1, z, -y-1)), centred, coloured by
// source colour.
HintScene& TeapotWithHollows() {
    static HintScene* s = [] {
        auto* scene = new HintScene();
        const std::filesystem::path source = TeapotSource(scene->error);
        if (source.empty()) return scene;
        pack::VoxelSource voxels;
        if (!pack::LoadSource(source, voxels, scene->error)) return scene;
        std::set<Cell> cells;
        std::map<pack::Rgb, int> colours;
        std::map<Cell, int> colourOf;
        for (const pack::SourceVoxel& v : voxels.frames[0].voxels) {
            const Cell c{-v.x - 1, v.z, -v.y - 1};
            cells.insert(c);
            colourOf[c] = colours.emplace(v.color, static_cast<int>(colours.size()) % 24).first->second;
        }
        int lo[3] = {1 << 20, 1 << 20, 1 << 20}, hi[3] = {-(1 << 20), -(1 << 20), -(1 << 20)};
        for (const Cell& c : cells) {
            const int k[3] = {std::get<0>(c), std::get<1>(c), std::get<2>(c)};
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], k[a]), hi[a] = std::max(hi[a], k[a]);
        }
        int shift[3], extent = 0;
        for (int a = 0; a < 3; ++a) {
            shift[a] = lo[a] + (hi[a] - lo[a]) / 2;
            extent = std::max({extent, hi[a] - shift[a], shift[a] - lo[a]});
        }
        auto cellAt = [&](int x, int y, int z) { return Cell{x + shift[0], y + shift[1], z + shift[2]}; };
        test::CubeMesh mesh(std::clamp(static_cast<int>(colours.size()), 1, 24));
        mesh.AddSolid(
            extent + 1, [&](int x, int y, int z) { return cells.count(cellAt(x, y, z)) > 0; },
            [&](int x, int y, int z) { return colourOf.at(cellAt(x, y, z)); });
        scene->Open(scene->scene->AddModel(mesh, "9003"));
        return scene;
    }();
    return *s;
}

void RunHint(benchmark::State& state, HintScene& s, Voxel* HintScene::*which) {
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    Voxel* voxel = s.*which;
    if (voxel == nullptr) {
        state.SkipWithError("the model has no such voxel");
        return;
    }
    VoxelGame& game = s.Game();
    bool found = false;
    for (auto _ : state) {
        found = game.GetVoxelHint(voxel, false, false);
        game.mHintResult.Reset();
    }
    state.counters["found"] = found ? 1 : 0;
    state.counters["rays"] = static_cast<double>(game.mHintResult.collisionTestCount);
    state.counters["voxels"] = static_cast<double>(game.mVoxels.size());
    if (std::getenv("KUBRIN_BENCH_VERBOSE"))
        std::fprintf(stderr, "voxel %d at (%g, %g, %g) faces %d\n", voxel->Index, voxel->Origin.x, voxel->Origin.y,
                     voxel->Origin.z, voxel->FaceFlags);
}

void BM_Hint_Generated_Preset(benchmark::State& state) { RunHint(state, Generated(), &HintScene::preset); }
void BM_Hint_Generated_Narrow(benchmark::State& state) { RunHint(state, Generated(), &HintScene::narrow); }
void BM_Hint_Generated_Nowhere(benchmark::State& state) { RunHint(state, Generated(), &HintScene::nowhere); }
void BM_Hint_Teapot_Preset(benchmark::State& state) { RunHint(state, Teapot(), &HintScene::preset); }
void BM_Hint_Teapot_Narrow(benchmark::State& state) { RunHint(state, Teapot(), &HintScene::narrow); }
void BM_Hint_Teapot_Nowhere(benchmark::State& state) { RunHint(state, TeapotWithHollows(), &HintScene::nowhere); }

BENCHMARK(BM_Hint_Generated_Preset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hint_Generated_Narrow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hint_Generated_Nowhere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hint_Teapot_Preset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hint_Teapot_Narrow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hint_Teapot_Nowhere)->Unit(benchmark::kMillisecond);

}  // namespace
