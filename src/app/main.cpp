// kubrin: wires the platform layer and the game together and runs the frame loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace {

constexpr const char* kHelp =
    "usage: kubrin [flags]\n"
    "\n"
    "  --frames N        run N frames, then exit (headless-friendly)\n"
    "  --input-script FILE  play timed input events from FILE (format in the README)\n"
    "  --data-dir DIR    persistent data directory (env KUBRIN_DATA_DIR)\n"
    "  --cache-dir DIR   temporary cache directory (env KUBRIN_CACHE_DIR)\n"
    "  --res-dir DIR     shipped resources (env KUBRIN_RES_DIR; default: the data/ folder)\n"
    "  --quiet           turn the engine log off (warnings and errors still show)\n"
    "  --help            show this text\n";

volatile std::sig_atomic_t sStopRequested = 0;

void OnStopSignal(int) {
    sStopRequested = 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "kubrin: %s\n(see --help)\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kubrin;
    Paths::Overrides paths;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view flag) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)flag;
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--frames") {
            const char* v = value(a);
            char* end = nullptr;
            if (!v || (frames = std::strtol(v, &end, 10), *end != '\0') || frames < 0)
                return Fail("--frames needs a whole number of frames");
        } else if (a == "--data-dir" || a == "--cache-dir" || a == "--res-dir") {
            const char* v = value(a);
            if (!v) return Fail(std::string(a) + " needs a directory");
            (a == "--data-dir" ? paths.dataDir : a == "--cache-dir" ? paths.cacheDir : paths.resourceDir) = v;
        } else if (a == "--input-script") {
            const char* v = value(a);
            if (!v) return Fail("--input-script needs a file");
            InputScript script;
            std::string error;
            if (!InputScript::Load(v, script, error)) return Fail(error);
            Input::PlayScript(std::move(script));
        } else if (a == "--quiet") {
            Log::SetEnabled(false);
        } else {
            return Fail("unknown flag " + std::string(a));
        }
    }
    Paths::Resolve(paths);
    Log::Info("Kubrin", std::string("data ") + Paths::PersistentDataPath().string());

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    Engine engine;
    engine.GetClock().SetTargetFrameRate(60);  // until the game sets its own
    RunOptions run;
    run.frames = frames;
    run.pace = frames < 0;  // a counted run goes as fast as it can
    run.shouldStop = [] { return sStopRequested != 0; };
    engine.Run(run);
    return 0;
}
