// The program's frame loop: a real window keeps to the frame rate and plays
// an input script exactly as an offscreen run does; an offscreen run with no
// end says how to stop it. Window runs need an X display: $DISPLAY, or a
// private Xvfb when it is installed; without either they are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "host/HostTestDir.h"

namespace fs = std::filesystem;
using kubrin::testing::GameProcess;
using kubrin::testing::GameRun;
using kubrin::testing::RunGame;

namespace {

std::vector<std::string> GameArgs(const fs::path& dir, std::vector<std::string> flags) {
    std::vector<std::string> argv = {KUBRIN_BINARY, "--quiet", "--data-dir", (dir / "data").string(), "--cache-dir",
                                     (dir / "cache").string()};
    argv.insert(argv.end(), flags.begin(), flags.end());
    return argv;
}

// An X display for the test's windows: the one we were given, or an Xvfb of
// our own (on a display number it picks) for as long as the test runs.
class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* given = std::getenv("DISPLAY"); given && *given) {
            mDisplay = given;
            return;
        }
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        mXvfb = ::fork();
        if (mXvfb == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty())
            GTEST_SKIP() << "no X display ($DISPLAY is empty) and no Xvfb to start (the xvfb package of "
                            "tools/packages.txt): window runs are not tried";
        mDisplay = ":" + number;
    }
    void TearDown() override {
        if (mXvfb > 0) {
            ::kill(mXvfb, SIGTERM);
            ::waitpid(mXvfb, nullptr, 0);
        }
    }
    // In a window on our display; the test fails if the game fell back to offscreen.
    GameRun RunInWindow(const fs::path& dir, std::vector<std::string> flags) {
        GameRun run = RunGame(GameArgs(dir, std::move(flags)), {"DISPLAY=" + mDisplay, "WAYLAND_DISPLAY"});
        EXPECT_EQ(run.output.find("rendering headless instead"), std::string::npos)
            << "no window on " << mDisplay << ": " << run.output;
        return run;
    }

    std::string mDisplay;
    pid_t mXvfb = -1;
};

TEST_F(WindowRunTest, ACountedRunKeepsToTheFrameRate) {
    kubrin::testing::TestDir dir;
    const GameRun run = RunInWindow(dir.Path(), {"--frames", "120"});
    ASSERT_EQ(run.status, 0) << run.output;
    // 120 frames at 60 a second take two seconds at least; uncapped, a
    // display without vsync draws them several times faster.
    EXPECT_GE(run.seconds, 1.8) << run.output;
}

// A long press and a swipe along the model (the shipped swipe script):
// in a window they paint the same voxels, saved the same way, as offscreen.
TEST_F(WindowRunTest, AnInputScriptPlaysAsItDoesOffscreen) {
    kubrin::testing::TestDir offscreen, window;
    const std::vector<std::string> flags = {"--edit", "--input-script", "swipe.json", "--frames", "170"};
    std::vector<std::string> headless = flags;
    headless.push_back("--headless");
    const GameRun reference = RunGame(GameArgs(offscreen.Path(), headless));
    ASSERT_EQ(reference.status, 0) << reference.output;
    const GameRun run = RunInWindow(window.Path(), flags);
    ASSERT_EQ(run.status, 0) << run.output;

    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(offscreen / "data")) {
        // The progress: model records and filled voxels (the settings hold times of day).
        const std::string relative = fs::relative(entry.path(), offscreen / "data").string();
        const bool progress = relative.find("Record") != std::string::npos || relative.starts_with("FilledVoxels/");
        if (!entry.is_regular_file() || !progress) continue;
        SCOPED_TRACE(relative);
        const std::string expected = kubrin::testing::ReadText(entry.path());
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(kubrin::testing::ReadText(window / "data" / relative), expected);
        ++compared;
    }
    EXPECT_GE(compared, 2) << "the swipe painted: a model record and its filled voxels";
}

TEST(HeadlessRunTest, AnOpenEndedRunSaysOnceHowToStopOrCaptureIt) {
    kubrin::testing::TestDir dir;
    GameProcess game(GameArgs(dir.Path(), {}), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(game.Started());
    const std::string notice = "kubrin: running headless";
    ASSERT_TRUE(game.WaitForOutput(notice, 30)) << game.Output();
    ASSERT_TRUE(game.WaitForOutput("--frames N --screenshot FILE\n", 5)) << game.Output();
    EXPECT_NE(game.Output().find("Ctrl+C"), std::string::npos) << game.Output();
    game.WaitForOutput("something it never says", 0.5);   // a few more frames
    game.Signal(SIGINT);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_EQ(game.Output().find(notice), game.Output().rfind(notice)) << "said once: " << game.Output();

    // A counted run ends by itself and says nothing of the kind.
    const GameRun counted = RunGame(GameArgs(dir.Path(), {"--frames", "2"}), {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(counted.status, 0) << counted.output;
    EXPECT_EQ(counted.output.find(notice), std::string::npos) << counted.output;
}

}  // namespace
