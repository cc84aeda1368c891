// The program on its data directory: one game per folder, a damaged
// settings file that does not stop the game, and a folder it cannot write
// that does. Every run gets a folder of its
// own, so parallel test runs never refuse each other.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "host/HostTestDir.h"
#include "engine/storage/DataDirectoryLock.h"
#include "engine/storage/SettingsStore.h"

using namespace kubrin;
namespace fs = std::filesystem;

namespace {

using kubrin::testing::GameRun;

std::vector<std::string> GameArgs(const fs::path& dataDir, const fs::path& cacheDir) {
    return {KUBRIN_BINARY, "--headless", "--frames", "2", "--quiet", "--data-dir", dataDir.string(),
            "--cache-dir", cacheDir.string()};
}

GameRun StartGame(const fs::path& dataDir) { return kubrin::testing::RunGame(GameArgs(dataDir, dataDir / "cache")); }

TEST(StartUpDataTest, ASecondGameOnTheSameDataDirectoryStopsAtOnceNamingIt) {
    kubrin::testing::TestDir dir;
    std::string error;
    auto held = DataDirectoryLock::Acquire(dir.Path(), error);   // as a running game holds it
    ASSERT_NE(held, nullptr) << error;
    const GameRun refused = StartGame(dir.Path());
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find(dir.Path().string()), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(dir / SettingsStore::FILE_NAME));   // it touched nothing

    held.reset();
    const GameRun started = StartGame(dir.Path());
    EXPECT_EQ(started.status, 0) << started.output;
}

TEST(StartUpDataTest, TheGameStartsOnFreshSettingsWhenTheFileIsDamaged) {
    kubrin::testing::TestDir dir;
    const std::string garbage(4096, '\x7f');
    kubrin::testing::WriteText(dir / SettingsStore::FILE_NAME, garbage);
    const GameRun run = StartGame(dir.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("moved it to"), std::string::npos) << run.output;

    int asideFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(std::string(SettingsStore::FILE_NAME) + ".damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            ++asideFiles;
            EXPECT_EQ(kubrin::testing::ReadText(entry.path()), garbage);
        }
    }
    EXPECT_EQ(asideFiles, 1);
    SettingsStore fresh(dir / SettingsStore::FILE_NAME);
    EXPECT_EQ(fresh.GetInt("coins"), 1500);   // a first start's settings
    EXPECT_EQ(fresh.GetInt("version"), 2);
}

// A data folder the game cannot write stops it at once, naming the folder,
// before anything could be played and lost.
TEST(StartUpDataTest, AnUnusableDataFolderStopsTheGameNamingIt) {
    kubrin::testing::TestDir dir;
    kubrin::testing::WriteText(dir / "file", "not a folder");
    struct Case {
        const char* name;
        fs::path dataDir;
        const char* says;
    };
    const Case cases[] = {
        {"the folder is a file", dir / "file", "is a file, not a folder"},
        {"the folder would be inside a file", dir / "file" / "data", "is a file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRun run = kubrin::testing::RunGame(GameArgs(c.dataDir, dir / "cache"));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("kubrin: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.dataDir.string()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(kubrin::testing::ReadText(dir / "file"), "not a folder");
    }
}

// Without write permission, on a fresh folder and on one a game has played
// in (its lock file and settings are there and still open for writing).
// Permission bits do not stop root, so as root the folder is bound read-only
// in a mount namespace of the game's own.
TEST(StartUpDataTest, ADataFolderWithoutWritePermissionStopsTheGameNamingIt) {
    kubrin::testing::TestDir dir;
    const bool root = ::geteuid() == 0;
    const std::string readOnlyBind = "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"";
    if (root) {
        fs::create_directories(dir / "probe");
        const GameRun probe = kubrin::testing::RunGame(
            {"unshare", "-m", "sh", "-c", readOnlyBind, (dir / "probe").string(), "sh", "-c",
             "! touch \"$0/x\" 2>/dev/null", (dir / "probe").string()});
        if (probe.status != 0)
            GTEST_SKIP() << "running as root, where permission bits do not stop writes, and a read-only bind "
                            "mount (unshare -m) is not allowed here: " << probe.output;
    }
    for (const bool playedBefore : {false, true}) {
        SCOPED_TRACE(playedBefore ? "played in before" : "fresh");
        const fs::path data = dir / (playedBefore ? "played" : "fresh");
        fs::create_directories(data);
        if (playedBefore) {
            ASSERT_EQ(kubrin::testing::RunGame(GameArgs(data, dir / "cache")).status, 0);
        }
        std::vector<std::string> argv = GameArgs(data, dir / "cache");
        if (root) {
            argv.insert(argv.begin(), {"unshare", "-m", "sh", "-c", readOnlyBind, data.string()});
        } else {
            fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const GameRun run = kubrin::testing::RunGame(argv);
        fs::permissions(data, fs::perms::owner_all);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("the data folder " + data.string() + " cannot be written"), std::string::npos)
            << run.output;
    }
}

}  // namespace
