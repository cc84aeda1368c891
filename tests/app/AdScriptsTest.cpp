// The shipped ad capture scripts still do what their comments promise in the
// window shape each is made for: the start-game card closed by its button,
// then the banner shown, or a rewarded video started and closed early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameProcess.h"
#include "host/HostTestDir.h"

namespace {

struct ScriptCase {
    const char* script;
    const char* size;
    const char* frames;
    std::vector<std::string> said;     // in the log, in this order
    std::vector<std::string> unsaid;   // nowhere in the log
};

// Every script first closes the start-game card.
std::vector<std::string> AfterTheCard(std::vector<std::string> more) {
    std::vector<std::string> all = {"full-screen ad 7883 (entrance 1)", "full-screen ad 7883 closed"};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

class AdScriptsTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(AdScriptsTest, ClosesTheCardThenShowsItsAdInItsShape) {
    const ScriptCase& c = GetParam();
    {
        kubrin::testing::TestDir dir;
        const kubrin::testing::GameRun run = kubrin::testing::RunGame(
            {KUBRIN_BINARY, "--app", "--ads", "house", "--ad-hooks", "--headless", "--size", c.size, "--input-script",
             c.script, "--frames", c.frames, "--data-dir", (dir / "data").string(), "--cache-dir",
             (dir / "cache").string()});
        EXPECT_EQ(run.status, 0) << run.output;
        size_t at = 0;
        for (const std::string& line : c.said) {
            at = run.output.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << run.output;
            if (at == std::string::npos) break;
        }
        for (const std::string& line : c.unsaid) EXPECT_EQ(run.output.find(line), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, AdScriptsTest,
    ::testing::Values(
        ScriptCase{"app-ad-banner.txt", "540x960", "260", AfterTheCard({"banner shown, 75 px high"}), {}},
        ScriptCase{"app-ad-banner-landscape.txt", "1280x720", "260", AfterTheCard({"banner shown, 56 px high"}), {}},
        ScriptCase{"app-ad-video.txt", "540x960", "630",
                   AfterTheCard({"video started (entrance 1)", "video closed early: cancelled"}), {"reward granted"}},
        ScriptCase{"app-ad-video-landscape.txt", "1280x720", "630",
                   AfterTheCard({"video started (entrance 1)", "video closed early: cancelled"}), {"reward granted"}}),
    [](const auto& param) {
        std::string name = param.param.script;
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
