/*
 * Checks when the content server inside the app starts, which port it takes and what it publishes.
 * A running server writes its port to the data folder and enters its loopback address in
 * ServerAddresses, which the tests read back. Those addresses are process-wide, and a configured
 * one keeps the server off, so they are cleared before each start that should succeed.
 */
#include "app/EmbeddedContent.h"

#include "EmbeddedServer.h"
#include "engine/platform/Paths.h"
#include "net/ServerAddresses.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace kubrin {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = KUBRIN_SERVER_FIXTURES "/served";

// Gives 0 when the file is missing or holds no number, which no running server has as its port.
int StoredPort(const fs::path& dataDir) {
    std::ifstream in(dataDir / "content_server_port");
    int port = 0;
    in >> port;
    return port;
}

// Holds a port the way another program would.
struct PortSquatter {
    // Listens on loopback, where the server would. If the port is not free, bound stays false, so
    // the caller has to check it.
    explicit PortSquatter(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 1) == 0;
    }
    ~PortSquatter() { ::close(fd); }
    int fd;
    bool bound;
};

class EmbeddedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folders.
        mData = fs::temp_directory_path() / ("kubrin-embedded-" + std::to_string(::getpid()));
        fs::remove_all(mData);
        fs::create_directories(mData);
        ServerAddresses::Set({});
    }
    void TearDown() override {
        ServerAddresses::Set({});
        fs::remove_all(mData);
    }
    fs::path mData;
};

TEST_F(EmbeddedContentTest, KeepsOnePortPerDataFolderUntilItIsTaken) {
    int first = 0;
    {
        EmbeddedContentServer server(true, kContent, mData);
        first = server.Port();
        ASSERT_NE(first, 0);
        EXPECT_TRUE(server::EmbeddedServer::IsRunning());
        EXPECT_EQ(StoredPort(mData), first);
        const std::string base = "http://127.0.0.1:" + std::to_string(first);
        EXPECT_EQ(ServerAddresses::Get().resourceServer, base);
        EXPECT_EQ(ServerAddresses::Get().versionService, base);
        EXPECT_EQ(ServerAddresses::Get().timeService, base);
        EXPECT_TRUE(fs::exists(mData / "content_server.db"));
    }
    EXPECT_FALSE(server::EmbeddedServer::IsRunning());

    // Without this, an address left from the first server could keep the second one off.
    ServerAddresses::Set({});
    {
        EmbeddedContentServer again(true, kContent, mData);
        EXPECT_EQ(again.Port(), first);
    }

    ServerAddresses::Set({});
    // Takes the port after the second server's scope has closed, and holds it to the end of the
    // test.
    PortSquatter squatter(first);
    ASSERT_TRUE(squatter.bound);
    EmbeddedContentServer moved(true, kContent, mData);
    ASSERT_NE(moved.Port(), 0);
    EXPECT_NE(moved.Port(), first);
    EXPECT_EQ(StoredPort(mData), moved.Port());
}

TEST_F(EmbeddedContentTest, StaysOffWhenAServerIsConfiguredOrTheCatalogIsMissing) {
    ServerAddresses::SetAll("https://content.example");
    EmbeddedContentServer configured(true, kContent, mData);
    EXPECT_EQ(configured.Port(), 0);
    EXPECT_EQ(ServerAddresses::Get().resourceServer, "https://content.example");

    ServerAddresses::Set({});
    // The address is cleared first, so the missing folder is the one reason left for staying off.
    EmbeddedContentServer missing(true, mData / "nothing-here", mData);
    EXPECT_EQ(missing.Port(), 0);
    EXPECT_FALSE(ServerAddresses::IsConfigured());
    EXPECT_FALSE(server::EmbeddedServer::IsRunning());
}

// The catalog beside the shipped data, whether or not the data folder was
// given with a trailing slash.
TEST_F(EmbeddedContentTest, TheDefaultCatalogIsBesideTheResourceFolder) {
    // Paths are process-wide, so the current ones are kept and put back at the end.
    const fs::path data = Paths::PersistentDataPath(), cache = Paths::TemporaryCachePath(),
                   resources = Paths::ResourcePath();
    fs::create_directories(mData / "data");
    fs::create_directories(mData / "content" / "served");
    // The parent of "data/" is "data" itself in std::filesystem, so plainly taking the parent
    // would look inside the folder, not beside it.
    for (const fs::path& given : {mData / "data", mData / "data/"}) {
        Paths::Set(mData, mData / "cache", given);
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(DefaultContentDir(), mData / "content" / "served", ec)) << given << ": " << ec.message();
    }
    Paths::Set(data, cache, resources);
}

}  // namespace
}  // namespace kubrin
