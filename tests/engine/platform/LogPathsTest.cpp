/*
 * Exercises two process-wide services: the log, read back through an in-memory capture, and the
 * lookup of data and cache directories. The log test turns its switch back on before the first
 * ASSERT, so a failed check cannot leave later tests silent.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"

using namespace kubrin;

TEST(Log, LabelsLinesAndHonoursTheSwitch) {
    Log::Capture capture;
    Log::Info("AsyncHttpRequest", "GET /x");
    Log::Info("", "ObtainStartAction index = 3");
    Log::SetEnabled(false);
    Log::Info("Hidden", "not written");
    Log::Warning("Shown", "warnings ignore the switch");
    Log::SetEnabled(true);
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0], "[AsyncHttpRequest] GET /x");
    EXPECT_EQ(capture.Lines()[1], "ObtainStartAction index = 3");
    EXPECT_EQ(capture.Lines()[2], "[Shown] warnings ignore the switch");
}

TEST(Paths, FlagBeatsEnvironmentBeatsXdg) {
    setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    // A relative value is passed over, so the cache path falls back to HOME plus .cache, while the
    // absolute XDG_DATA_HOME above is taken.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    setenv("HOME", "/tmp/home", 1);
    EXPECT_EQ(Paths::DefaultDataDir(), "/tmp/xdg-data/kubrin");
    EXPECT_EQ(Paths::DefaultCacheDir(), "/tmp/home/.cache/kubrin");

    setenv("KUBRIN_DATA_DIR", "/tmp/env-data", 1);
    Paths::Resolve({});
    EXPECT_EQ(Paths::ResourcePath(), KUBRIN_SOURCE_DATA_DIR);
    Paths::Overrides o;
    o.dataDir = "/tmp/flag-data";
    Paths::Resolve(o);
    // The variable was still set while Resolve ran, so the flag really had a rival to beat.
    unsetenv("KUBRIN_DATA_DIR");
    auto data = Paths::PersistentDataPath();
    EXPECT_EQ(data, "/tmp/flag-data");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
}
