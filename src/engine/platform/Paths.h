#pragma once
// Where the game keeps its files.
//
//   persistent data  --data-dir DIR   or KUBRIN_DATA_DIR,  else $XDG_DATA_HOME/kubrin  (~/.local/share/kubrin)
//   temporary cache  --cache-dir DIR  or KUBRIN_CACHE_DIR, else $XDG_CACHE_HOME/kubrin (~/.cache/kubrin)
//   shipped data     --res-dir DIR    or KUBRIN_RES_DIR,   else the data/ folder of the build
//
// Resolve once at start-up (or per test with explicit directories); the
// directories are created on first use.
#include <filesystem>
#include <optional>
#include <string>

namespace kubrin {

class Paths {
public:
    struct Overrides {
        std::optional<std::filesystem::path> dataDir;
        std::optional<std::filesystem::path> cacheDir;
        std::optional<std::filesystem::path> resourceDir;
    };

    // Applies flags first, then environment, then the XDG defaults.
    static void Resolve(const Overrides& overrides = {});
    // For tests: point everything at explicit folders.
    static void Set(std::filesystem::path dataDir, std::filesystem::path cacheDir,
                    std::filesystem::path resourceDir = {});

    static const std::filesystem::path& PersistentDataPath();   // created if missing
    static const std::filesystem::path& TemporaryCachePath();   // created if missing
    static const std::filesystem::path& ResourcePath();         // read-only shipped data

    // The default a given environment gives (no creation); exposed for tests.
    static std::filesystem::path DefaultDataDir();
    static std::filesystem::path DefaultCacheDir();
};

}  // namespace kubrin
