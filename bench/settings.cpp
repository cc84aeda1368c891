// The settings store: a set committed to disk (write-ahead log, synced
// before it returns) with its p50 and p99 latencies, a get from memory, and
// opening a store of 1,000 keys (integrity check and load included). The
// files go to the temporary directory ($TMPDIR, else /tmp), so run it on the
// disk you mean to measure.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/SettingsStore.h"

using namespace kubrin;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kubrin-bench-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void Fill(SettingsStore& store, int keys) {
    for (int i = 0; i < keys; ++i) store.SetInt("key_" + std::to_string(i), i);
}

void BM_SetInt(benchmark::State& state) {
    TempDir dir;
    SettingsStore store(dir.path / SettingsStore::FILE_NAME);
    Fill(store, 40);   // a store the size of a player's
    std::vector<double> micros;
    int32_t value = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!store.SetInt("coins", ++value)) state.SkipWithError("set failed");
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["max_us"] = micros.back();
    }
}
BENCHMARK(BM_SetInt)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    TempDir dir;
    SettingsStore store(dir.path / SettingsStore::FILE_NAME);
    Fill(store, 40);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("key_17", -1));
}
BENCHMARK(BM_GetInt);

void BM_Open1000Keys(benchmark::State& state) {
    TempDir dir;
    const fs::path file = dir.path / SettingsStore::FILE_NAME;
    {
        SettingsStore store(file);
        Fill(store, 1000);
    }
    for (auto _ : state) {
        SettingsStore store(file);
        if (store.Count() != 1000) state.SkipWithError("keys missing after reopen");
    }
}
BENCHMARK(BM_Open1000Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
