// The whole road a new player takes, played by the shipped script on the app
// with its embedded content server: home with thumbnails, the coin fox
// unlocked with coins, its bundle downloaded and verified, coloured to the
// end, replayed, then home with the tile in colour and the model under My
// Work's Finished. Each step leaves its picture; the same run in Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "engine/io/ImageCodec.h"
#include "engine/storage/SettingsStore.h"
#include "game/records/ModelRecordManager.h"
#include "host/HostTestDir.h"

namespace fs = std::filesystem;
using kubrin::testing::GameRun;
using kubrin::testing::RunGame;
using kubrin::testing::TestDir;

namespace {

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The share of strongly coloured pixels (channels more than 60 apart) in the
// 50 x 50 pixel square around a point given as the scripts give them
// (fractions of the screen from the bottom left): 0 on a greyscale tile.
double ColourfulShare(const fs::path& png, double fx, double fy) {
    kubrin::DecodedImage image;
    std::string error;
    const std::vector<uint8_t> bytes = Bytes(png);
    if (!kubrin::ImageCodec::Decode(bytes, image, error)) {
        ADD_FAILURE() << png << ": " << error;
        return -1;
    }
    const int cx = int(fx * image.width), cy = int(fy * image.height);
    int colourful = 0, all = 0;
    for (int y = cy - 25; y < cy + 25; ++y)
        for (int x = cx - 25; x < cx + 25; ++x) {
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * image.channels];
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            colourful += hi - lo > 60;
            ++all;
        }
    return double(colourful) / all;
}

// The statistics the run sent, one JSON object a line.
std::vector<nlohmann::json> Stats(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

bool Sent(const std::vector<nlohmann::json>& stats, const std::string& code, const std::string& entrance,
          const std::string& tab) {
    for (const nlohmann::json& s : stats)
        if (s.is_object() && s.value("code", "") == code && s.value("entrance", "") == entrance &&
            s.value("tab", "") == tab && s.value("success", false))
            return true;
    return false;
}

class BrowseRoadTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BrowseRoadTest, TheScriptTakesTheFoxFromItsLockToMyWorkFinished) {
    TestDir dir;
    const fs::path data = dir / "data", shots = dir / "shots";
    const GameRun run = RunGame({KUBRIN_BINARY, "--app", "--ads", "off", "--debug", "--headless", "--lang", GetParam(),
                                 "--data-dir", data.string(), "--cache-dir", (dir / "cache").string(),
                                 "--input-script", "browse-road-complete.txt", "--frames", "1900", "--shots",
                                 shots.string()});
    if (run.output.find("no headless EGL") != std::string::npos) GTEST_SKIP() << "no rendering device";
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("language ") + GetParam()), std::string::npos) << run.output;

    // Every step left its picture.
    std::set<std::string> pictures;
    for (const fs::path& p : kubrin::testing::FilesIn(shots)) pictures.insert(p.filename().string());
    EXPECT_EQ(pictures, (std::set<std::string>{"1-home.png", "2-unlock.png", "3-game.png", "4-finished.png",
                                               "5-replay.png", "6-share.png", "7-home-again.png", "8-my-work.png"}));

    // Paid with coins: 1500 at the start, the fox costs 300.
    {
        kubrin::SettingsStore settings(data / kubrin::SettingsStore::FILE_NAME);
        ASSERT_TRUE(settings.IsOpen());
        EXPECT_EQ(settings.GetInt("coins", -1), 1200);
    }
    // The bundle kept is the server's, byte for byte (its MD5 was checked before the game opened).
    const std::vector<uint8_t> kept = Bytes(data / "models" / "2001.fox.bundle");
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(kept == Bytes(fs::path(KUBRIN_SOURCE_DIR) / "content" / "served" / "bundles" / "2001.fox.bundle"));
    // Unlocked with coins ("1"), downloaded, opened and finished, as the statistics tell.
    const std::vector<nlohmann::json> stats = Stats(data / "stats.jsonl");
    EXPECT_TRUE(Sent(stats, "voxel_model_get", "1", "2001"));
    EXPECT_TRUE(Sent(stats, "voxel_model_download", "2001", "1"));
    EXPECT_TRUE(Sent(stats, "voxel_game_open", "1", "2001"));
    EXPECT_TRUE(Sent(stats, "voxel_color_finish", "", "2001"));
    {
        kubrin::ModelRecordManager records(data);
        EXPECT_TRUE(records.GetRecord(2001)->IsCompleted());
    }

    // The fox's tile: grey on the first home screen, in colour once finished,
    // and in colour first in My Work's Finished panel.
    EXPECT_LT(ColourfulShare(shots / "1-home.png", 0.176, 0.60), 0.05);
    EXPECT_GT(ColourfulShare(shots / "7-home-again.png", 0.176, 0.60), 0.3);
    EXPECT_GT(ColourfulShare(shots / "8-my-work.png", 0.176, 0.66), 0.3);
}

INSTANTIATE_TEST_SUITE_P(Languages, BrowseRoadTest, ::testing::Values("en", "ja"));

}  // namespace
