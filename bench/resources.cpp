// Resources by path: a sprite again from the run-long cache against a first
// load (read and decode), and a sheet, which is read afresh every time.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/io/Resources.h"
#include "ui/ResourceManager.h"

using namespace kubrin;

static void BM_SpriteFromCache(benchmark::State& state) {
    Resources::Reset();
    ResourceManager::ClearCache();
    ResourceManager::LoadSprite("UIRes/Common/button", true);
    for (auto _ : state) benchmark::DoNotOptimize(ResourceManager::LoadSprite("UIRes/Common/button", true));
}
BENCHMARK(BM_SpriteFromCache);

static void BM_SpriteUncached(benchmark::State& state) {
    Resources::Reset();
    ResourceManager::ClearCache();
    for (auto _ : state) benchmark::DoNotOptimize(ResourceManager::LoadSprite("UIRes/Common/button", false));
}
BENCHMARK(BM_SpriteUncached);

static void BM_SheetModelsConfig(benchmark::State& state) {
    Resources::Reset();
    ResourceManager::ClearCache();
    for (auto _ : state) benchmark::DoNotOptimize(ResourceManager::LoadSheet("models_config"));
}
BENCHMARK(BM_SheetModelsConfig);
