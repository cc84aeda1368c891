/*
 * Chooses three directories and keeps them in one process-wide state that the accessors return by
 * reference. Resolve fills it from flags, environment and defaults, Set fills it directly, and an
 * accessor called before either runs Resolve with no overrides. Data and cache folders are created
 * on access if missing, while the resource path is returned as it is.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/runtime/Log.h"

namespace fs = std::filesystem;

namespace kubrin {
namespace {

struct State {
    fs::path data, cache, resources;
    bool resolved = false;
};
State gPaths;

fs::path FromEnv(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset.
    return (v && *v) ? fs::path(v) : fs::path();
}

fs::path Home() {
    fs::path home = FromEnv("HOME");
    // Without HOME the defaults land in the system temporary directory.
    return home.empty() ? fs::temp_directory_path() : home;
}

fs::path Xdg(const char* var, const char* fallbackUnderHome) {
    fs::path base = FromEnv(var);
    // XDG says relative values are invalid and must be ignored.
    if (base.empty() || base.is_relative()) base = Home() / fallbackUnderHome;
    return base / "kubrin";
}

const fs::path& Ensure(const fs::path& dir) {
    std::error_code ec;
    // The error code overload keeps a failure from throwing; it is logged and the path is returned
    // anyway, so later file access can still fail.
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) Log::Warning("Paths", "cannot create " + dir.string() + ": " + ec.message());
    return dir;
}

void EnsureResolved() {
    if (!gPaths.resolved) Paths::Resolve();
}

}  // namespace

fs::path Paths::DefaultDataDir() { return Xdg("XDG_DATA_HOME", ".local/share"); }
fs::path Paths::DefaultCacheDir() { return Xdg("XDG_CACHE_HOME", ".cache"); }

void Paths::Resolve(const Overrides& o) {
    auto pick = [](const std::optional<fs::path>& flag, const char* env, fs::path fallback) {
        // Made absolute so a later change of working directory does not move the folder.
        if (flag && !flag->empty()) return fs::absolute(*flag);
        fs::path e = FromEnv(env);
        return e.empty() ? fallback : fs::absolute(e);
    };
    gPaths.data = pick(o.dataDir, "KUBRIN_DATA_DIR", DefaultDataDir());
    gPaths.cache = pick(o.cacheDir, "KUBRIN_CACHE_DIR", DefaultCacheDir());
    gPaths.resources = pick(o.resourceDir, "KUBRIN_RES_DIR", fs::path(KUBRIN_SOURCE_DATA_DIR));
    gPaths.resolved = true;
}

void Paths::Set(fs::path dataDir, fs::path cacheDir, fs::path resourceDir) {
    gPaths.data = std::move(dataDir);
    gPaths.cache = std::move(cacheDir);
    gPaths.resources = resourceDir.empty() ? fs::path(KUBRIN_SOURCE_DATA_DIR) : std::move(resourceDir);
    gPaths.resolved = true;
}

const fs::path& Paths::PersistentDataPath() { EnsureResolved(); return Ensure(gPaths.data); }
const fs::path& Paths::TemporaryCachePath() { EnsureResolved(); return Ensure(gPaths.cache); }
const fs::path& Paths::ResourcePath() { EnsureResolved(); return gPaths.resources; }

}  // namespace kubrin
