// The catalog and its thumbnails.
//
//   BM_ParseModuleAnswer200   a module answer of 200 items into ResItems (fresh items each time)
//   BM_Thumbs100FromDisk      100 cached preview files to ready (chroma-packed) textures through
//                             the thumbnail loader, 2 decodes at once: wall time, and the main
//                             thread's time per frame while it runs (mean and worst; target under 2 ms)
//   BM_ChromaPack256          packing a 256 x 256 preview (the worker's part), and whole:
//                             worker plus the frame that uploads
//   BM_ChromaPackPreviews     what packing costs and saves on the served previews: CIE76 colour
//                             error (mean, 99th percentile) and bytes per pixel against RGB24
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Mesher.h"
#include "catalog/ResItem.h"
#include "catalog/ThumbLoader.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "net/ChromaPack.h"
#include "net/WebFetchTask.h"

namespace {

using namespace kubrin;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

const fs::path kPreviews = fs::path(KUBRIN_SOURCE_DATA_DIR) / "../content/served/previews";

// The error_code overload turns a missing folder into an empty list instead of an exception, and
// the benchmarks below skip themselves on an empty list. Directory order is unspecified, so
// sorting keeps previews.front() and the round-robin choice the same from run to run.
std::vector<fs::path> Previews() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kPreviews, ec))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened yields an empty vector, with no error reported.
std::vector<uint8_t> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The 1 x 1 texture is just something to load into. Callers read Width() and Height() afterwards
// instead of assuming 256 x 256.
std::shared_ptr<Texture2D> LoadPreview(const fs::path& file) {
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->LoadImage(ReadFile(file));
    return texture;
}

// Points the data and cache folders at a directory named after the process id, so two runs at once
// do not share files. The destructor takes an error_code because a failed removal must not throw
// from there.
struct TempDirs {
    fs::path root = fs::temp_directory_path() / ("kubrin-bench-catalog-" + std::to_string(::getpid()));
    TempDirs() { Paths::Set(root / "data", root / "cache"); }
    ~TempDirs() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_ParseModuleAnswer200(benchmark::State& state) {
    Log::SetEnabled(false);
    nlohmann::json contents = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) {
        const std::string id = std::to_string(2001 + i) + ".model" + std::to_string(i);
        contents.push_back({{"contentInfo",
                             {{"pkgname", "com.tessarine." + id},
                              {"preview", "http://127.0.0.1:1/previews/" + id + ".png"},
                              {"price", "300"},
                              {"downurl", "http://127.0.0.1:1/bundles/" + id + ".bundle"},
                              {"mapid", std::to_string(2001 + i)},
                              {"unLockType", i % 3},
                              {"versionName", "a0ca5e4a464fbdb58c97baef0320b0b6"},
                              {"contentConfigInfo",
                               {{"collectionCount", i}, {"collectionStatus", 0}, {"tagList", {{{"name", "Anim"}}}}}}}}});
    }
    // Built once, outside the timed loop. The outer key must match the "104385" passed to
    // Parse2ResSummary.
    const std::string data =
        nlohmann::json{{"104385", {{"moduleId", "104385"}, {"moduleName", "Update"}, {"contents", contents}}}}.dump();
    // Called before the loop so that anything its first use sets up is not charged to the first
    // iteration.
    ResLocalConfigReader::Instance();
    for (auto _ : state) {
        // Without this, the items registered by the previous iteration would still be in the
        // dictionary when the same 200 ids come round again. The clearing itself is inside the
        // timed part.
        ResItem::sItemDic.clear();
        ResSummary summary = ResSummary::Parse2ResSummary(data, "104385");
        benchmark::DoNotOptimize(summary);
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_ParseModuleAnswer200)->Unit(benchmark::kMicrosecond);

void BM_Thumbs100FromDisk(benchmark::State& state) {
    Log::SetEnabled(false);
    const std::vector<fs::path> previews = Previews();
    if (previews.empty()) {
        state.SkipWithError("no served previews");
        return;
    }
    // Declared outside the loop so that the folders outlive the Engine of each round.
    TempDirs dirs;
    double frameSeconds = 0.0, worstFrame = 0.0, wall = 0.0;
    int64_t frames = 0;
    int round = 0;
    for (auto _ : state) {
        // Creating the engine, the beans and the cache files is left out of the time.
        state.PauseTiming();
        Engine engine;
        std::vector<std::shared_ptr<ThumbBean>> beans;
        for (int i = 0; i < 100; ++i) {
            auto bean = std::make_shared<ThumbBean>();
            bean->id = std::to_string(2001 + i) + ".m";
            // The round number gives each iteration new URLs, so nothing remembered by URL from an
            // earlier round can answer. In the second round, bean 7 asks for previews/1/7.png.
            bean->previewUrl = "http://127.0.0.1:1/previews/" + std::to_string(round) + "/" + std::to_string(i) + ".png";
            const fs::path cache = FileDownloadTask::GetCacheFilePath(bean->previewUrl);
            std::error_code ec;
            // Puts the picture where the download task would cache this URL, so that the loader
            // finds it on disk. Files are reused in turn: with 49 previews, bean 50 gets
            // previews[1].
            fs::copy_file(previews[size_t(i) % previews.size()], cache, fs::copy_options::overwrite_existing, ec);
            beans.push_back(bean);
        }
        ++round;
        state.ResumeTiming();
        const auto start = SteadyClock::now();
        int ready = 0;
        for (const auto& bean : beans)
            ThumbLoader::Instance().GetTexture(bean, [&](std::shared_ptr<TextureItem>) { ++ready; });
        // Ends once all 100 callbacks have run. They hold a reference to ready, so the loop must
        // not be left earlier.
        while (ready < 100) {
            const auto t0 = SteadyClock::now();
            engine.Step(1.0f / 60.0f);
            // Taken before the sleep, so the frame counters hold the engine step alone, while wall
            // also includes the pauses that leave the workers time to run.
            const double spent = std::chrono::duration<double>(SteadyClock::now() - t0).count();
            frameSeconds += spent;
            worstFrame = std::max(worstFrame, spent);
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Stops before the round's Engine is destroyed at the end of the loop body; the
        // benchmark's own timer is still running then.
        wall += std::chrono::duration<double>(SteadyClock::now() - start).count();
    }
    state.counters["wall_ms"] = 1e3 * wall / double(state.iterations());
    state.counters["frame_ms_mean"] = frames ? 1e3 * frameSeconds / double(frames) : 0.0;
    state.counters["frame_ms_worst"] = 1e3 * worstFrame;
    state.counters["frames"] = double(frames) / double(state.iterations());
}
// Real time, because decoding happens on other threads and the main thread's CPU time would miss
// it.
BENCHMARK(BM_Thumbs100FromDisk)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ChromaPack256(benchmark::State& state) {
    const std::vector<fs::path> previews = Previews();
    if (previews.empty()) {
        state.SkipWithError("no served previews");
        return;
    }
    auto picture = LoadPreview(previews.front());
    // Read once up front, so the packing-only case times Pack and not the pixel copy.
    const std::vector<Color32> colors = picture->GetPixels32();
    const bool whole = state.range(0) == 1;
    Engine engine;
    for (auto _ : state) {
        if (!whole) {
            benchmark::DoNotOptimize(ChromaPack::Pack(colors, picture->Width(), picture->Height()));
            continue;
        }
        std::shared_ptr<Texture2D> packed;
        // The callback fills packed during a later engine step. Steps of zero seconds keep frames
        // turning without advancing game time.
        ChromaPack::Compress(picture, false, [&](std::shared_ptr<Texture2D> t) { packed = std::move(t); });
        while (!packed) engine.Step(0.0f);
    }
    state.SetLabel(whole ? "worker and upload frame" : "packing only");
}
BENCHMARK(BM_ChromaPack256)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ChromaPackPreviews(benchmark::State& state) {
    const std::vector<fs::path> previews = Previews();
    if (previews.empty()) {
        state.SkipWithError("no served previews");
        return;
    }
    std::vector<double> errors;
    int64_t pixels = 0, packedBytes = 0;
    for (auto _ : state) {
        // Starting afresh makes the counters describe one pass over the previews, however many
        // iterations run.
        errors.clear();
        pixels = packedBytes = 0;
        for (const fs::path& file : previews) {
            auto picture = LoadPreview(file);
            const int w = picture->Width(), h = picture->Height();
            const auto colors = picture->GetPixels32();
            const auto packed = ChromaPack::Pack(colors, w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Color32 a = colors[size_t(y) * w + x], b = ChromaPack::Unpack(packed, w, h, x, y);
                    // Both colours are joined as 0xRRGGBB, so (255, 128, 0) becomes 0xFF8000.
                    // Alpha takes no part in the error.
                    errors.push_back(pack::DeltaE76((uint32_t(a.r) << 16) | (uint32_t(a.g) << 8) | a.b,
                                                    (uint32_t(b.r) << 16) | (uint32_t(b.g) << 8) | b.b));
                }
            pixels += int64_t(w) * h;
            packedBytes += int64_t(packed.size());
        }
    }
    double sum = 0;
    for (double e : errors) sum += e;
    std::sort(errors.begin(), errors.end());
    state.counters["deltaE_mean"] = errors.empty() ? 0.0 : sum / double(errors.size());
    // Relies on the sort above. For 65,536 errors the index is 64,880, and it stays below the size
    // for any non-empty list.
    state.counters["deltaE_p99"] = errors.empty() ? 0.0 : errors[errors.size() * 99 / 100];
    // upper_bound finds the first error strictly above 2.3, so exactly 2.3 is not counted. If 950
    // of 1,000 errors are at or below it, the result is 5.
    state.counters["deltaE_over_2.3_pct"] =
        errors.empty() ? 0.0
                       : 100.0 * double(errors.end() - std::upper_bound(errors.begin(), errors.end(), 2.3)) /
                             double(errors.size());
    state.counters["bytes_per_pixel"] = pixels ? double(packedBytes) / double(pixels) : 0.0;
    state.counters["previews"] = double(previews.size());
}
BENCHMARK(BM_ChromaPackPreviews)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
