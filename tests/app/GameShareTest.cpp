// The share panel the game screen opens at the end of a replay, run as the
// program on the smallest shipped model (it has no finished-model animation,
// so its replay ends in the panel): a save leaves the watermarked square in
// the pictures (larger in a landscape window), "Save video" leaves an MP4 of the rebuilt replay, and "home"
// in the middle of a recording stops it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "host/HostTestDir.h"
#include "support/Mp4Probe.h"

namespace fs = std::filesystem;
using kubrin::testing::GameRun;
using kubrin::testing::FilesIn;
using kubrin::testing::PngSize;
using kubrin::testing::RunGame;
using kubrin::testing::TestDir;

namespace {

constexpr const char* kModel = "1007.watermelon";

// Fill-all (its button further left in a landscape window), Replay, and after the replay's end the given taps
// (frame, x, y from the bottom left).
fs::path Script(const fs::path& dir, const std::vector<std::string>& taps, bool landscape) {
    const fs::path path = dir / "share.txt";
    std::ofstream out(path);
    const char* fill = landscape ? "0.0498 0.235" : "0.157 0.235";
    out << "20 touch down 0 " << fill << "\n22 touch up 0 " << fill << "\n"
        << "60 touch down 0 0.5 0.195\n62 touch up 0 0.5 0.195\n";
    for (const std::string& tap : taps) {
        std::istringstream in(tap);
        int frame = 0;
        std::string x, y;
        in >> frame >> x >> y;
        out << frame << " touch down 0 " << x << ' ' << y << '\n'
            << frame + 2 << " touch up 0 " << x << ' ' << y << '\n';
    }
    return path;
}

GameRun RunShare(const fs::path& dir, const std::string& size, const std::vector<std::string>& taps, int frames) {
    const bool landscape = size == "1280x720";
    return RunGame({KUBRIN_BINARY, "--app", "--ads", "off", "--debug", "--open-model", kModel, "--headless", "--size",
                    size, "--data-dir", (dir / "data").string(), "--input-script",
                    Script(dir, taps, landscape).string(), "--frames", std::to_string(frames)},
                   {"XDG_VIDEOS_DIR=" + (dir / "Videos").string(),
                    "XDG_PICTURES_DIR=" + (dir / "Pictures").string()});
}

TEST(GameShare, SaveWritesTheWatermarkedSquareOfTheFinishedModel) {
    TestDir dir;
    const GameRun run = RunShare(dir.Path(), "540x960", {"730 0.139 0.217"}, 800);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.output.find("no headless EGL") != std::string::npos) GTEST_SKIP() << "no rendering device";
    const std::vector<fs::path> pictures = FilesIn(dir / "Pictures" / "Kubrin");
    ASSERT_EQ(pictures.size(), 1u) << run.output;
    // The frame is 960 canvas units square, the canvas at half size in this window.
    EXPECT_EQ(PngSize(pictures[0]), std::make_pair(480, 480));
    EXPECT_EQ(fs::file_size(dir / "data" / "share[raw].jpg"), 480u * 480u * 3u);
}

// A landscape window has room for a larger square: the frame takes 1700 of
// the canvas's 1920 units of height, and the panel stands at the right.
TEST(GameShare, ALandscapeSaveWritesTheLargerSquare) {
    TestDir dir;
    const GameRun run = RunShare(dir.Path(), "1280x720", {"730 0.778 0.57"}, 800);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.output.find("no headless EGL") != std::string::npos) GTEST_SKIP() << "no rendering device";
    const std::vector<fs::path> pictures = FilesIn(dir / "Pictures" / "Kubrin");
    ASSERT_EQ(pictures.size(), 1u) << run.output;
    EXPECT_EQ(PngSize(pictures[0]), std::make_pair(637, 637));
}

TEST(GameShare, SaveVideoRecordsTheRebuiltReplay) {
    TestDir dir;
    // 360 x 640 is recorded as it is; the replay runs at a quarter of its speed meanwhile.
    const GameRun run = RunShare(dir.Path(), "360x640", {"730 0.5 0.094"}, 2000);
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.output.find("no headless EGL") != std::string::npos) GTEST_SKIP() << "no rendering device";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, std::regex(R"(recorded (\d+) frames to (\S+))"))) << run.output;
    const long frames = std::stol(m[1]);
    const fs::path video = m[2].str();
    EXPECT_EQ(video.parent_path(), dir / "Videos" / "Kubrin");
    const kubrin::test::Mp4Facts mp4 = kubrin::test::ProbeMp4(video);
    ASSERT_EQ(mp4.error, "");
    EXPECT_EQ(mp4.codec, "h264");
    EXPECT_EQ(mp4.width, 360);
    EXPECT_EQ(mp4.height, 640);
    EXPECT_EQ(mp4.decodedFrames, frames);
    EXPECT_GT(frames, 30) << "the whole replay, at 30 frames a second";
}

}  // namespace
