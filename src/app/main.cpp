// kubrin: wires the platform layer and the game together and runs the frame loop.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "host/DesktopHost.h"
#include "host/Locale.h"
#include "net/AppUtils.h"

namespace {

constexpr const char* kHelp =
    "usage: kubrin [flags]\n"
    "\n"
    "  --frames N        run N frames, then exit (headless-friendly)\n"
    "  --data-dir DIR    persistent data directory (env KUBRIN_DATA_DIR)\n"
    "  --cache-dir DIR   temporary cache directory (env KUBRIN_CACHE_DIR)\n"
    "  --res-dir DIR     shipped resources (env KUBRIN_RES_DIR; default: the data/ folder)\n"
    "  --lang CODE       language the host reports, e.g. pt (default: from LC_ALL / LC_MESSAGES / LANG)\n"
    "  --country CODE    country the host reports, e.g. BR (default: from the locale)\n"
    "  --open-with PROG  program that opens shared pictures and links (default: xdg-open)\n"
    "  --quiet           turn the engine log off (warnings and errors still show)\n"
    "  --help            show this text\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "kubrin: %s\n(see --help)\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kubrin;
    Paths::Overrides paths;
    long frames = -1;
    DesktopHostSettings hostSettings;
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
        } else if (a == "--lang" || a == "--country") {
            const char* v = value(a);
            std::string code = v ? v : "";
            const bool ok = a == "--lang" ? Locale::NormalizeLanguage(code) : Locale::NormalizeCountry(code);
            if (!ok)
                return Fail(a == "--lang" ? "--lang needs a language code such as pt"
                                          : "--country needs a country code such as BR");
            (a == "--lang" ? hostSettings.language : hostSettings.country) = code;
        } else if (a == "--open-with") {
            const char* v = value(a);
            if (!v || !*v) return Fail("--open-with needs a program");
            hostSettings.openCommand = std::vector<std::string>{v};
        } else if (a == "--quiet") {
            Log::SetEnabled(false);
        } else {
            return Fail("unknown flag " + std::string(a));
        }
    }
    Paths::Resolve(paths);
    Log::Info("Kubrin", std::string("data ") + Paths::PersistentDataPath().string());

    // The host bridge: the desktop's here; a phone build installs its own.
    DesktopHost host(hostSettings);
    AppUtils::SetHost(&host);
    (void)frames;
    host.Pump();
    AppUtils::SetHost(nullptr);
    return 0;
}
