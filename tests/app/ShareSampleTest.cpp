// The share panel on the finished developer model, run as the program: the
// saved picture is the watermarked square, and "Save video" leaves an MP4 of
// the replay in the videos folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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

TEST(ShareSample, SaveVideoRecordsTheReplayIntoTheVideosFolder) {
    TestDir dir;
    // 360 x 640 stays as it is (under 720 on the short side); the replay runs
    // at a quarter of its speed while it records, so 1100 frames cover it.
    const GameRun run = RunGame({KUBRIN_BINARY, "--share-sample", "--headless", "--size", "360x640", "--data-dir",
                                 (dir / "data").string(), "--input-script", "share-video.txt", "--frames", "1100"},
                                {"XDG_VIDEOS_DIR=" + (dir / "Videos").string(),
                                 "XDG_PICTURES_DIR=" + (dir / "Pictures").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    if (run.output.find("no headless EGL") != std::string::npos) GTEST_SKIP() << "no rendering device";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, std::regex(R"(recorded (\d+) frames to (\S+))"))) << run.output;
    const long frames = std::stol(m[1]);
    const fs::path video = m[2].str();
    EXPECT_EQ(video.parent_path(), dir / "Videos" / "Kubrin");
    EXPECT_NE(run.output.find("Saved recording to: " + video.string()), std::string::npos);
    EXPECT_EQ(FilesIn(dir / "Videos" / "Kubrin").size(), 1u);

    const kubrin::test::Mp4Facts mp4 = kubrin::test::ProbeMp4(video);
    ASSERT_EQ(mp4.error, "");
    EXPECT_EQ(mp4.codec, "h264");
    EXPECT_EQ(mp4.width, 360);
    EXPECT_EQ(mp4.height, 640);
    EXPECT_EQ(mp4.packets, frames);
    EXPECT_EQ(mp4.decodedFrames, frames);
    EXPECT_GT(frames, 30) << "a replay of a whole model, at 30 frames a second";
    EXPECT_NEAR(mp4.durationSeconds, frames / 30.0, 0.05);
}

TEST(ShareSample, SaveWritesTheWatermarkedSquareToThePictures) {
    TestDir dir;
    const GameRun run = RunGame({KUBRIN_BINARY, "--share-sample", "--headless", "--data-dir", (dir / "data").string(),
                                 "--input-script", "share-save.txt", "--frames", "200"},
                                {"XDG_PICTURES_DIR=" + (dir / "Pictures").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<fs::path> pictures = FilesIn(dir / "Pictures" / "Kubrin");
    ASSERT_EQ(pictures.size(), 1u) << run.output;
    // The frame is 960 canvas units square; the 540 x 960 window shows the canvas at half size.
    EXPECT_EQ(PngSize(pictures[0]), std::make_pair(480, 480));
    // The raw file beside it: bottom-up RGB, no header.
    EXPECT_EQ(fs::file_size(dir / "data" / "share[raw].jpg"), 480u * 480u * 3u);
}

}  // namespace
