// The road against a standalone content server (kubrin-server, as
// `./kubrin serve` runs it) that the test stops before the app starts and
// starts again while the app shows its network error: the recommend request
// fails first, "Retry" once the server is back loads the home screen, and the
// coin fox is unlocked, downloaded and opened. The app keeps its frames to
// real time (--pace), so the shipped script's retry comes seconds after the
// failure, however fast the frames could be drawn.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "engine/storage/SettingsStore.h"
#include "host/HostTestDir.h"

namespace fs = std::filesystem;
using kubrin::testing::GameProcess;
using kubrin::testing::TestDir;

namespace {

// A loopback port nothing listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Server(const fs::path& dir, int port) {
    return {KUBRIN_SERVER_BINARY, "--port", std::to_string(port), "--db", (dir / "favourites.db").string(),
            "--content", (fs::path(KUBRIN_SOURCE_DIR) / "content" / "served").string(), "--threads", "2"};
}

TEST(ServerRoad, RetryAfterTheServerIsBackLoadsHomeAndTheDownloadSucceeds) {
    TestDir dir;
    const int port = FreePort();
    ASSERT_GT(port, 0);
    // The server runs, then is stopped.
    {
        GameProcess server(Server(dir.Path(), port));
        ASSERT_TRUE(server.WaitForOutput("listening on", 30)) << server.Output();
        server.Signal(SIGTERM);
        ASSERT_EQ(server.Wait(), 0) << server.Output();
    }
    const fs::path data = dir / "data", shots = dir / "shots";
    GameProcess game({KUBRIN_BINARY, "--app", "--ads", "off", "--headless", "--pace", "--server",
                      "http://127.0.0.1:" + std::to_string(port), "--data-dir", data.string(), "--cache-dir",
                      (dir / "cache").string(), "--input-script", "browse-server-road.txt", "--frames", "1240",
                      "--shots", shots.string()});
    ASSERT_TRUE(game.Started());
    // The first resource request, the recommend module, fails.
    ASSERT_TRUE(game.WaitForOutput("[ResAnswer] request failure : http code = -1", 60)) << game.Output();
    if (game.Output().find("no headless EGL") != std::string::npos) GTEST_SKIP() << "no rendering device";
    EXPECT_EQ(game.Output().find("/bundles/"), std::string::npos) << "nothing was downloaded before the failure";

    // Back before the script taps "Retry" (frame 900, 15 s of real time after the start).
    GameProcess server(Server(dir.Path(), port));
    ASSERT_TRUE(server.WaitForOutput("listening on", 30)) << server.Output();
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    server.Signal(SIGTERM);
    ASSERT_EQ(server.Wait(), 0) << server.Output();

    // The network error dialog showed, then the home screen's request and the fox's bundle came from the server.
    const std::string stats = Text(data / "stats.jsonl");
    const size_t noNetwork = stats.find("\"code\":\"voxel_nonenetwork\"");
    const size_t unlocked = stats.find("\"code\":\"voxel_model_get\",\"entrance\":\"1\"");
    EXPECT_NE(noNetwork, std::string::npos) << stats;
    EXPECT_NE(unlocked, std::string::npos) << stats;
    EXPECT_LT(noNetwork, unlocked);
    EXPECT_NE(stats.find("\"code\":\"voxel_model_download\",\"entrance\":\"2001\",\"form\":101,\"object\":\"\","
                         "\"success\":true,\"tab\":\"1\""),
              std::string::npos)
        << stats;
    EXPECT_NE(stats.find("\"code\":\"voxel_game_open\""), std::string::npos) << stats;
    EXPECT_NE(server.Output().find("\"GET /plinthavo/rest/store/module/103969?"), std::string::npos) << server.Output();
    EXPECT_NE(server.Output().find("\"GET /bundles/2001.fox.bundle\" 200"), std::string::npos) << server.Output();
    EXPECT_EQ(Text(data / "models" / "2001.fox.bundle"),
              Text(fs::path(KUBRIN_SOURCE_DIR) / "content" / "served" / "bundles" / "2001.fox.bundle"));
    kubrin::SettingsStore settings(data / kubrin::SettingsStore::FILE_NAME);
    EXPECT_EQ(settings.GetInt("coins", -1), 1200);
    for (const char* step : {"1-no-connection.png", "2-home.png", "3-unlock.png", "4-game.png"})
        EXPECT_TRUE(fs::exists(shots / step)) << step;
}

}  // namespace
