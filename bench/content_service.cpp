// The content server's module answer without the network: a request
// checked, its language chosen and the pre-built answer filled with the
// player's favourites, for the home screen's module in English, in Japanese,
// in Brazilian Portuguese as a phone sends it ("pt" and "BR") and without
// a language. The load test (bench/server_load.sh) measures it over sockets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "ContentService.h"
#include "engine/io/Base64.h"
#include "RequestCheck.h"

namespace {

using namespace kubrin::server;
namespace fs = std::filesystem;

struct Served {
    std::unique_ptr<ContentService> service;
    fs::path dir;
    Served() {
        std::string error;
        auto catalog = Catalog::Load(fs::path(KUBRIN_SOURCE_DIR) / "content/served", error);
        if (!catalog) return;
        dir = fs::temp_directory_path() / ("kubrin-bench-service-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::shared_ptr<FavouriteStore> store = OpenFavouriteStore((dir / "f.db").string(), error, 1);
        if (!store) return;
        service = std::make_unique<ContentService>(catalog, store, ContentServiceOptions{"http://127.0.0.1:8631", {}, {}});
    }
    ~Served() { fs::remove_all(dir); }
};

void BM_ModuleAnswer(benchmark::State& state, const std::string& langMembers) {
    static Served served;
    if (!served.service) {
        state.SkipWithError("content/served cannot be loaded (./kubrin pack makes it)");
        return;
    }
    const std::string path = "/plinthavo/rest/store/module/103969";
    const std::string phead = R"({"deviceid":"0123456789abcdef0123456789abcdef")" + langMembers +
                              R"(,"requesttime":"2027-01-04 12:00:00"})";
    const std::string query = "pageId=0&phead=" + kubrin::Base64::Encode(phead);
    const std::string target = path + "?" + query, signature = RequestSignature("GET", path, query, "");
    size_t bytes = 0;
    for (auto _ : state) {
        HttpAnswer answer = served.service->Handle({"GET", target, signature, "", "", ""});
        if (answer.status != 200) {
            state.SkipWithError(answer.body.c_str());
            return;
        }
        bytes = answer.body.size();
        benchmark::DoNotOptimize(answer.body.data());
    }
    state.counters["bytes"] = double(bytes);
}

BENCHMARK_CAPTURE(BM_ModuleAnswer, english, std::string(R"(,"lang":"en")"));
BENCHMARK_CAPTURE(BM_ModuleAnswer, japanese, std::string(R"(,"lang":"ja")"));
BENCHMARK_CAPTURE(BM_ModuleAnswer, pt_from_brazil, std::string(R"(,"lang":"pt","country":"BR")"));
BENCHMARK_CAPTURE(BM_ModuleAnswer, no_language, std::string());

}  // namespace
