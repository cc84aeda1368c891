// The program on its data directory: one game per folder, and a damaged
// settings file that does not stop the game. Every run gets a folder of its
// own, so parallel test runs never refuse each other.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/HostTestDir.h"
#include "engine/storage/DataDirectoryLock.h"
#include "engine/storage/SettingsStore.h"

using namespace kubrin;
namespace fs = std::filesystem;

namespace {

struct GameRun {
    int status = -1;
    std::string output;
};

GameRun StartGame(const fs::path& dataDir) {
    const std::string command = std::string("'") + KUBRIN_BINARY + "' --headless --frames 2 --quiet --data-dir '" +
                                dataDir.string() + "' --cache-dir '" + (dataDir / "cache").string() + "' 2>&1";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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

}  // namespace
