// A SIGKILL of the server in the middle of a burst of favourite toggles
// loses none of the toggles it had answered.
#include "FavouriteStore.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

namespace kubrin::server {
namespace {

namespace fs = std::filesystem;
using test::Phead;
using test::RawClient;
using test::Signed;

// The program itself, so the kill takes the whole process as a crash would.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const fs::path& dir) {
        const std::string portFile = (dir / "port").string();
        fs::remove(portFile);
        std::vector<std::string> args = {KUBRIN_SERVER_BINARY, "--port", "0", "--threads", "4",
                                         "--content", test::FixtureContent().string(), "--db", db,
                                         "--port-file", portFile};
        const std::string log = (dir / "server.log").string();
        mPid = ::fork();
        if (mPid == 0) {
            FILE* out = std::freopen(log.c_str(), "a", stderr);
            (void)out;
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 200 && mPort == 0; ++i) {
            std::ifstream in(portFile);
            int port = 0;
            if (in >> port) mPort = uint16_t(port);
            else std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~ServerProcess() {
        if (mPid > 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    uint16_t Port() const { return mPort; }
    void Kill() {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
        mPid = -1;
    }
    int Terminate() {
        ::kill(mPid, SIGTERM);
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mPid = -1;
        return status;
    }

private:
    pid_t mPid = -1;
    uint16_t mPort = 0;
};

struct PlayerLog {
    bool lastAnswered = false;   // the state of the last answered toggle
    bool anyAnswered = false;
    bool unanswered = false;     // a toggle was sent after it and got no answer
};

class KillTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        mDir = test::TempDir(std::string("kill-") + GetParam());
        mStore = std::make_unique<test::StoreUnderTest>(GetParam(), mDir);
        if (mStore->spec.empty()) GTEST_SKIP() << mStore->skip;
        mDb = mStore->spec;
    }
    void TearDown() override {
        mStore.reset();
        fs::remove_all(mDir);
    }
    fs::path mDir;
    std::unique_ptr<test::StoreUnderTest> mStore;
    std::string mDb;
};

TEST_P(KillTest, AnsweredTogglesSurviveASigkill) {
    ServerProcess server(mDb, mDir);
    ASSERT_NE(server.Port(), 0) << "the server did not start; see " << (mDir / "server.log");
    constexpr int kThreads = 4;
    const int killAfter = 120 + int(::getpid() % 80);   // lands anywhere in the burst
    std::mutex mutex;
    std::map<std::string, PlayerLog> players;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    const char* mapids[] = {"5005", "5006", "5007"};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            RawClient client(server.Port());
            for (int i = 0; i < 100000; ++i) {
                // Each player adds one model and, every other time, removes it again.
                const std::string player = "kill" + std::to_string(t) + "x" + std::to_string(i / 2);
                const bool on = i % 2 == 0 || (i / 2) % 2 == 0;
                const std::string mapid = mapids[(i / 2) % 3];
                const auto s = Signed("/plinthavo/rest/account/collection", {{"type", on ? "1" : "2"}, {"mapid", mapid}},
                                      Phead(player));
                {
                    std::lock_guard lock(mutex);
                    players[player].unanswered = true;
                }
                auto response = client.GetSigned(s);
                if (!response) return;   // killed
                ASSERT_EQ(response->status, 200) << response->body;
                std::lock_guard lock(mutex);
                auto& log = players[player];
                log.unanswered = false;
                log.anyAnswered = true;
                log.lastAnswered = on;
                ++answered;
            }
        });
    while (answered < killAfter) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.Kill();
    for (auto& thread : threads) thread.join();

    std::string error;
    auto store = OpenFavouriteStore(mDb, error, 1);
    ASSERT_TRUE(store) << error;
    std::map<std::string, int> expectedCounts;
    int checked = 0;
    for (const auto& [player, log] : players) {
        const auto mine = store->Favourites(player);
        ASSERT_TRUE(mine);
        if (!mine->empty()) ++expectedCounts[mine->front()];
        if (!log.anyAnswered || log.unanswered) continue;   // in flight at the kill: either state is right
        EXPECT_EQ(!mine->empty(), log.lastAnswered) << player;
        ++checked;
    }
    EXPECT_GE(checked, killAfter / 4);   // two toggles a player, a few in flight
    // The counts moved in the same transactions as the rows.
    const auto counts = store->Counts();
    ASSERT_TRUE(counts);
    for (const char* mapid : mapids) {
        const auto it = counts->find(mapid);
        EXPECT_EQ(it == counts->end() ? 0 : it->second, expectedCounts[mapid]) << mapid;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest, ::testing::Values("sqlite", "postgresql"));

TEST(ServerProgram, StopsCleanlyOnSigterm) {
    const fs::path dir = test::TempDir("sigterm");
    ServerProcess server((dir / "favourites.db").string(), dir);
    ASSERT_NE(server.Port(), 0);
    {
        RawClient client(server.Port());
        auto response = client.Get("/cgi-bin/gts/time5a.pr?a=1");
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body.substr(0, 2), "t=");
    }
    const int status = server.Terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(dir / "server.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("\"GET /cgi-bin/gts/time5a.pr?a=1\" 200"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("stopped"), std::string::npos) << log.str();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kubrin::server
