// The interface texts: reading the four shipped sheets and building the
// current language's table (what the first use costs at start-up), and one
// text lookup with its line-break pass.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/Singletons.h"
#include "ui/ResourceManager.h"
#include "ui/shell/Localization.h"

using namespace kubrin;

namespace {

// The player's settings (the stored language) in a folder of their own.
struct DataDir {
    DataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kubrin-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
        Paths::Set(path, path / "cache");
        Resources::Reset();
        ResourceManager::ClearCache();
    }
    ~DataDir() {
        Singletons::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace

static void BM_LocalizationInit(benchmark::State& state) {
    DataDir dir;
    Localization& l10n = Localization::Instance();
    for (auto _ : state) l10n.Init();
}
BENCHMARK(BM_LocalizationInit)->Unit(benchmark::kMillisecond);

static void BM_LocalizationGetText(benchmark::State& state) {
    DataDir dir;
    const Localization& l10n = Localization::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(l10n.GetText("happy_time_guide_dialog_msg", "-"));
}
BENCHMARK(BM_LocalizationGetText);
