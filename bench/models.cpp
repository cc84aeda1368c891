// The colouring core on the shared real models: every ../shared/fixtures/vox
// model packed as the shipped models are (skipped with a message when the
// fixtures are absent), and per model
//   BM_Models_Reset      VoxelGameBase::ResetGame
//   BM_Models_FirstCast  the collider's BVH build by the first ray cast after a reset
//   BM_Models_Hint       the whole hint search for the model's worst voxel of a
//                        sample (the most rays), without the flight or the marker
//   BM_Models_Replay     StartPlayback and AdvanceTo the end of a fully filled model
//   BM_Models_Memory     growth of the resident memory when the model is loaded
//                        from its bundle and reset, its GL upload included
//                        (headless EGL), per triangle: counter bytes/triangle,
//                        split into load, reset and upload (target: 150)
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../tests/core/VoxelScene.h"
#include "../tests/engine/HeadlessWindow.h"
#include "Packer.h"
#include "core/VoxelGame.h"
#include "core/VoxelPlayback.h"
#include "engine/io/Bundle.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Paths.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/runtime/Log.h"
#include "engine/scene/NodeTemplate.h"

using namespace kubrin;

namespace {

namespace fs = std::filesystem;

// The environment variable wins over the compiled-in macro of the same name; an empty variable
// counts as unset.
fs::path SharedDir() {
    const char* shared = std::getenv("KUBRIN_SHARED_DIR");
    return fs::path(shared && *shared ? shared : KUBRIN_SHARED_DIR);
}

// With the error code passed in, a missing folder gives an empty list instead of an exception.
// Directory order is unspecified, so the sort keeps the benchmarks in the same order from run to
// run.
std::vector<fs::path> Fixtures() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(SharedDir() / "fixtures/vox", ec))
        if (e.path().extension() == ".vox") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Created on the first call and shared by the whole run. mkdtemp writes the final name into the
// pattern's own buffer; if it fails, the system's temporary folder itself is used.
fs::path TempDir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "kubrin-bench-models-XXXXXX").string();
        return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::temp_directory_path();
    }();
    return dir;
}

// The fixture's bundle, packed once per run.
std::optional<pack::PackSummary> Packed(const fs::path& source, std::string& error) {
    // Only successes are remembered, so a fixture that fails to pack is tried again by the next
    // benchmark and reports its error there too.
    static std::vector<std::pair<fs::path, pack::PackSummary>> done;
    for (const auto& [path, summary] : done)
        if (path == source) return summary;
    pack::PackOptions options;
    options.outDir = TempDir() / "bundles";
    options.id = "9100." + source.stem().string();
    // Characters other than letters, digits and dots become underscores: a stem of "tea pot-2"
    // gives the id "9100.tea_pot_2".
    for (char& c : options.id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.')) c = '_';
    Log::Capture quiet;
    pack::PackSummary summary = pack::Packer(options).PackFile(source);
    if (!summary.ok) {
        error = source.filename().string() + ": " + summary.error;
        return std::nullopt;
    }
    done.emplace_back(source, summary);
    return summary;
}

// One fixture loaded into a scene of its own. The constructor doesn't throw on a bad fixture: it
// leaves the model null and the reason in the error text, so callers test the model before they
// use anything else.
struct ModelScene {
    Log::Capture quiet;
    std::optional<test::VoxelScene<VoxelGame>> scene;
    std::shared_ptr<Bundle> bundle;
    Node* model = nullptr;
    std::string error;

    explicit ModelScene(const fs::path& source) {
        // The paths are set before the scene is built, so whatever it looks up while starting
        // already uses the temporary folder.
        Paths::Set(TempDir(), TempDir() / "cache");
        scene.emplace();
        Screen::SetSize(1080, 1920);
        scene->camera->GetNode().SetLocalPosition({0, 0, -100});
        scene->camera->SetFarClipPlane(1000);
        const auto summary = Packed(source, error);
        if (!summary) return;
        bundle = Bundle::Open(summary->bundle, &error);
        // If the bundle didn't open, the error from that step is kept and the template is not
        // asked for.
        const auto made = bundle ? bundle->LoadTemplate(pack::ModelTemplateEntry(summary->id), &error) : nullptr;
        if (!made) return;
        model = made->Instantiate(scene->target);
        model->SetName(source.stem().string());
        // The instantiated model is used long after this call, so it must not depend on the bundle
        // staying loaded.
        bundle->Unload(false);
    }
    // Members are destroyed in reverse order, which would drop the bundle before the scene; the
    // explicit reset takes the scene down first.
    ~ModelScene() { scene.reset(); }
    VoxelGame& Game() { return *scene->game; }
    // Also refills the game's voxels, which the replay benchmark moves out on every pass.
    void Reset() { Game().ResetGame(model, scene->target, nullptr); }
    // Casts one ray through the middle of the 1080 x 1920 screen and drops the hit. It is called
    // for the BVH build, which would otherwise fall into the first search that follows.
    void WarmCast() {
        RaycastHit warm;
        model->GetComponent<MeshCollider>()->Raycast(scene->camera->ScreenPointToRay({540, 960, 0}), warm);
    }
};

int Triangles(Node* model) {
    const auto* filter = model->GetComponent<MeshFilter>();
    return filter && filter->SharedMesh() ? filter->SharedMesh()->TriangleCount() : 0;
}

void BM_Models_Reset(benchmark::State& state, fs::path source) {
    ModelScene s(source);
    if (!s.model) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) s.Reset();
    state.counters["voxels"] = static_cast<double>(s.Game().mVoxels.size());
    state.counters["triangles"] = Triangles(s.model);
}

void BM_Models_FirstCast(benchmark::State& state, fs::path source) {
    ModelScene s(source);
    if (!s.model) return state.SkipWithError(s.error.c_str());
    s.Reset();
    MeshCollider* collider = s.model->GetComponent<MeshCollider>();
    // Keeps the mesh alive while the collider is briefly given none.
    const std::shared_ptr<Mesh> mesh = collider->SharedMesh();
    const Ray ray = s.scene->camera->ScreenPointToRay({540, 960, 0});
    for (auto _ : state) {
        state.PauseTiming();
        // Taking the mesh away and giving it back makes the next cast build the BVH again, without
        // paying for a whole game reset in each pass.
        collider->SetSharedMesh(nullptr);
        collider->SetSharedMesh(mesh);
        state.ResumeTiming();
        RaycastHit hit;
        benchmark::DoNotOptimize(collider->Raycast(ray, hit));
    }
    state.counters["triangles"] = Triangles(s.model);
}

void BM_Models_Hint(benchmark::State& state, fs::path source) {
    ModelScene s(source);
    if (!s.model) return state.SkipWithError(s.error.c_str());
    s.Reset();
    s.WarmCast();
    VoxelGame& game = s.Game();
    // The worst of a spread of voxels: the one whose search casts the most rays.
    int32_t worst = -1, worstRays = -1;
    const size_t count = game.mVoxels.size();
    // Steps through about 64 voxels: 1,000 voxels give a step of 15 and 67 samples. Below 64 the
    // division gives 0, and without the lower bound of 1 the loop would never advance.
    for (size_t i = 0; i < count; i += std::max<size_t>(1, count / 64)) {
        game.GetVoxelHint(&game.mVoxels[i], false, false);
        // Starting from -1, even a search that casts no rays is accepted, so the index stays
        // negative only for a model without voxels. On a tie the earlier voxel stays.
        if (game.mHintResult.collisionTestCount > worstRays) {
            worstRays = game.mHintResult.collisionTestCount;
            worst = static_cast<int32_t>(i);
        }
        game.mHintResult.Reset();
    }
    if (worst < 0) return state.SkipWithError("no voxels");
    bool found = false;
    for (auto _ : state) {
        found = game.GetVoxelHint(&game.mVoxels[static_cast<size_t>(worst)], false, false);
        // Inside the timing, so each pass pays for the search and for clearing its result, and the
        // next search doesn't start on the last one's leftovers.
        game.mHintResult.Reset();
    }
    state.counters["found"] = found ? 1 : 0;
    state.counters["rays"] = worstRays;
    state.counters["voxels"] = static_cast<double>(count);
}

void BM_Models_Replay(benchmark::State& state, fs::path source) {
    ModelScene s(source);
    if (!s.model) return state.SkipWithError(s.error.c_str());
    test::VoxelScene<VoxelGame>& scene = *s.scene;
    Node* replayNode = scene.frames.GetScene().CreateNode("replay");
    Node* meshNode = scene.frames.GetScene().CreateNode("replayMesh", replayNode);
    auto* playback = replayNode->AddComponent<VoxelPlayback>();
    playback->m_MeshTransform = meshNode;
    for (auto _ : state) {
        state.PauseTiming();
        s.Reset();
        // Takes the voxels out of the game, which is why the reset has to come first in every
        // pass. All of this preparation is untimed.
        std::vector<Voxel> voxels = std::move(s.Game().mVoxels);
        std::vector<uint16_t> sequence(voxels.size());
        // The voxels are filled in index order: three voxels give the sequence 0, 1, 2.
        for (size_t i = 0; i < sequence.size(); ++i) sequence[i] = static_cast<uint16_t>(i);
        state.ResumeTiming();
        playback->StartPlayback(std::move(voxels), std::move(sequence), s.model, scene.trackball);
        // A target beyond any sequence length, so one call plays the replay to its end.
        playback->AdvanceTo(INT32_MAX);
    }
    state.counters["triangles"] = Triangles(s.model);
}

// Resident size of the process in bytes. Free heap pages are handed back to the system first, so
// memory already released is not counted as growth. The second field of statm is the resident page
// count: 2,500 pages of 4,096 bytes give 10,240,000.
size_t ResidentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void BM_Models_Memory(benchmark::State& state, fs::path source) {
    std::string error;
    // Made once and deliberately never destroyed, so the GL context stays there for the fixtures
    // that follow.
    static Window* window = test::CreateHeadlessWindow(32, 32, error).release();
    if (window == nullptr) return state.SkipWithError(("no headless GL: " + error).c_str());
    // Packs before any measurement; the scenes below then find the summary in the cache, and the
    // packer's memory stays out of the load figure.
    if (!Packed(source, error)) return state.SkipWithError(error.c_str());
    {
        // Once untimed first: the driver's and the allocator's own pools
        // grow on the first upload of a size and stay.
        ModelScene warm(source);
        if (!warm.model) return state.SkipWithError(warm.error.c_str());
        warm.Reset();
        // Runs the same load, reset and upload as the measured pass. The scene is then torn down
        // at the end of the block, before the first reading.
        warm.model->GetComponent<MeshFilter>()->SharedMesh()->BindForDraw();
    }
    for (auto _ : state) {
        // Read before the scene exists, so the load share includes the scene and its camera as
        // well as the model.
        const size_t before = ResidentBytes();
        ModelScene s(source);
        if (!s.model) return state.SkipWithError(s.error.c_str());
        const size_t loaded = ResidentBytes();
        s.Reset();
        const size_t reset = ResidentBytes();
        const std::shared_ptr<Mesh> mesh = s.model->GetComponent<MeshFilter>()->SharedMesh();
        mesh->BindForDraw();   // the GL upload
        const size_t after = ResidentBytes();
        const int triangles = mesh->TriangleCount();
        // Bytes per triangle between two readings. The subtraction is signed because resident
        // memory can also shrink, which then shows as a negative share; a mesh without triangles
        // divides by 1. Growth of 1,500,000 bytes over 10,000 triangles gives 150.
        auto per = [&](size_t from, size_t to) {
            return static_cast<double>(static_cast<int64_t>(to) - static_cast<int64_t>(from)) / std::max(triangles, 1);
        };
        state.counters["load"] = per(before, loaded);
        state.counters["reset"] = per(loaded, reset);
        state.counters["upload"] = per(reset, after);
        // Spans the first reading to the last, so it equals the sum of the three shares above.
        state.counters["bytes/triangle"] =
            static_cast<double>(static_cast<int64_t>(after) - static_cast<int64_t>(before)) / std::max(triangles, 1);
        state.counters["triangles"] = triangles;
    }
}

// Runs during static initialisation, before main starts the benchmarks, because the names depend
// on which fixtures are found at run time. Without fixtures nothing is registered and only the
// message appears.
const bool sRegistered = [] {
    const std::vector<fs::path> files = Fixtures();
    if (files.empty()) {
        std::fprintf(stderr, "bench_models: no fixtures in %s; skipped\n", (SharedDir() / "fixtures/vox").c_str());
        return false;
    }
    for (const fs::path& f : files) {
        const std::string name = f.stem().string();
        benchmark::RegisterBenchmark(("BM_Models_Reset/" + name).c_str(), BM_Models_Reset, f)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Models_FirstCast/" + name).c_str(), BM_Models_FirstCast, f)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Models_Hint/" + name).c_str(), BM_Models_Hint, f)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Models_Replay/" + name).c_str(), BM_Models_Replay, f)->Unit(benchmark::kMillisecond);
        // A single pass, since the result is in the counters, not the time, and a further pass
        // would overwrite them with readings from an already grown heap.
        benchmark::RegisterBenchmark(("BM_Models_Memory/" + name).c_str(), BM_Models_Memory, f)->Iterations(1);
    }
    return true;
}();

}  // namespace
