// Colouring-core costs on a generated ball of about 60,000 visible voxels.
#include <benchmark/benchmark.h>

#include "../tests/core/CubeMesh.h"
#include "core/VoxelBuilder.h"

using namespace kubrin;

namespace {

const test::CubeMesh& Ball() {
    static const test::CubeMesh mesh = test::CubeMesh::Ball(76, 30);
    return mesh;
}

void BM_Decompose(benchmark::State& state) {
    const test::CubeMesh& mesh = Ball();
    const PaletteImage palette = mesh.Palette();
    size_t voxels = 0;
    for (auto _ : state) {
        VoxelDecomposition out;
        VoxelBuilder::Decompose(mesh.Arrays(), palette, 4, 8, out);
        std::vector<VoxelRef> list;
        std::vector<std::vector<VoxelRef>> byPalette;
        std::vector<int32_t> rest;
        VoxelBuilder::ListByPalette(out.voxelMap, static_cast<int32_t>(out.paletteUVs.size()) + 1, list, byPalette, rest);
        voxels = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["voxels"] = static_cast<double>(voxels);
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size() / 3);
}
BENCHMARK(BM_Decompose)->Unit(benchmark::kMillisecond);

}  // namespace
