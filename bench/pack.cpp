// Packing throughput on the teapot fixture (26,692 voxels on the outside): source to
// bundle file, thumbnails off, compression on. Goal: 200,000 voxels per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Mesher.h"
#include "Packer.h"
#include "VoxReader.h"

using namespace kubrin::pack;

namespace {

std::string Teapot() {
    const char* env = std::getenv("KUBRIN_SHARED_DIR");
    // An unset or empty environment variable falls back to the compile-time macro of the same
    // name.
    return std::string(env && *env ? env : KUBRIN_SHARED_DIR) + "/fixtures/vox/teapot.vox";
}

void BM_PackTeapot(benchmark::State& state) {
    const std::string path = Teapot();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(("teapot fixture not present at " + path).c_str());
        return;
    }
    const auto out = std::filesystem::temp_directory_path() / "kubrin-bench-pack";
    PackOptions options;
    options.outDir = out;
    options.id = "1.teapot";
    // Arg(1) measures with compression, Arg(0) without.
    options.compress = state.range(0) != 0;
    Packer packer(options);
    PackSummary s;
    for (auto _ : state) {
        s = packer.PackFile(path);
        if (!s.ok) {
            // The error does not end the loop by itself, hence the break; the cleanup below still
            // runs.
            state.SkipWithError(s.error.c_str());
            break;
        }
    }
    // The count is for one pack; the flag multiplies it by the iterations before dividing by time,
    // so 20,000 voxels packed 10 times in one second reports 200,000.
    state.counters["voxels/s"] = benchmark::Counter(double(s.voxels), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bundle_bytes"] = double(s.bytes);
    std::error_code ec;
    // With an error code, a failed removal does not throw out of the benchmark.
    std::filesystem::remove_all(out, ec);
}
BENCHMARK(BM_PackTeapot)->Arg(1)->Arg(0)->ArgName("compress")->Unit(benchmark::kMillisecond);

// The stages alone, to see where the time goes.
void BM_MeshTeapot(benchmark::State& state) {
    const std::string path = Teapot();
    VoxelSource src;
    std::string error;
    // Loading stays outside the loop, so file reading is not in the measured time.
    if (!LoadSource(path, src, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t faces = 0;
    for (auto _ : state) {
        // A fresh frame each iteration keeps earlier results out of the preparation being timed.
        PreparedFrame f;
        PrepareFrame(src.frames[0], f, error);
        const PaletteLayout palette(NumberColours(f.ColourCounts()));
        const FrameMesh m = BuildMesh(f, {}, palette, kubrin::Vector3());
        faces = size_t(m.faces);
        benchmark::DoNotOptimize(m.positions.data());
    }
    state.counters["faces"] = double(faces);
}
BENCHMARK(BM_MeshTeapot)->Unit(benchmark::kMillisecond);

}  // namespace
