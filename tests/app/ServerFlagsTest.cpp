// The web-service flags: --server takes an address the HTTP rules allow
// (plain http only to loopback, or to a host named by --allow-http).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameProcess.h"
#include "host/HostTestDir.h"

namespace {

using kubrin::testing::GameRun;

// Starts the real program once per row, with the row's flags added to a one-frame headless run,
// and compares the exit status and, where the row names one, the message in its output.
TEST(ServerFlagsTest, AServerAddressThePolicyRefusesStopsTheStart) {
    struct Case {
        std::vector<std::string> flags;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"--server", "ftp://files.example"}, 2, "--server needs an http:// or https:// address"},
        {{"--server", "http://dev.example:8080"}, 2, "plain http is only for loopback hosts"},
        {{"--allow-http"}, 2, "--allow-http needs a host name or address"},
        {{"--allow-http", "dev.example", "--server", "http://dev.example:8080"}, 0, ""},
        {{"--server", "http://127.0.0.1:9"}, 0, ""},
        {{"--server", "https://api.example"}, 0, ""},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so no run meets settings or a cache left by the row before.
        kubrin::testing::TestDir dir;
        std::vector<std::string> argv = {KUBRIN_BINARY, "--headless", "--frames", "1", "--quiet",
                                         "--data-dir",  dir.Path().string(), "--cache-dir", (dir / "cache").string()};
        argv.insert(argv.end(), c.flags.begin(), c.flags.end());
        const GameRun run = kubrin::testing::RunGame(argv);
        // The row's last flag labels a failure, so a row needs at least one flag: back() on an
        // empty list is undefined.
        EXPECT_EQ(run.status, c.status) << c.flags.back() << "\n" << run.output;
        // An empty text means the row checks the status alone.
        if (!c.says.empty()) {
            EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        }
    }
}

}  // namespace
