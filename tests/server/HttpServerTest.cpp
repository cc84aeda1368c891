#include "ContentServer.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <mutex>
#include <thread>

namespace kubrin::server {
namespace {

namespace fs = std::filesystem;
using test::Phead;
using test::RawClient;
using test::Signed;

const std::string kPlayer = "0123456789abcdef0123456789abcdef";

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = test::TempDir("http");
        ContentServerOptions options;
        options.contentDir = test::FixtureContent();
        options.db = (mDir / "favourites.db").string();
        options.http.threads = 4;
        options.http.readTimeout = std::chrono::milliseconds(1500);
        mServer = std::make_unique<ContentServer>(options, [this](const std::string& line) {
            std::lock_guard lock(mMutex);
            mLines.push_back(line);
        });
        std::string error;
        ASSERT_TRUE(mServer->Start(error)) << error;
        mPort = mServer->Port();
    }
    void TearDown() override {
        mServer.reset();
        fs::remove_all(mDir);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mMutex);
        return mLines;
    }
    test::SignedRequest Module() { return Signed("/plinthavo/rest/store/module/103969", {{"pageId", "0"}}, Phead(kPlayer)); }

    fs::path mDir;
    std::unique_ptr<ContentServer> mServer;
    uint16_t mPort = 0;
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

TEST_F(HttpServerTest, AnswersOnOneKeptConnectionWithALogLineEach) {
    RawClient client(mPort);
    ASSERT_TRUE(client.Connected());
    auto module = client.GetSigned(Module());
    ASSERT_TRUE(module);
    EXPECT_EQ(module->status, 200);
    EXPECT_EQ(module->headers["content-type"], "application/json");
    // The files' addresses come from the server's own base, whatever Host says.
    EXPECT_NE(module->body.find("http://127.0.0.1:" + std::to_string(mPort) + "/previews/"), std::string::npos);
    auto version = client.Get("/api/v1/product/versions?channel=200", {"Host: evil.example"});
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    auto head = client.Get("/bundles/1005.house.bundle", {}, "HEAD");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->headers["content-length"], "55269");
    auto range = client.Get("/bundles/1005.house.bundle", {"Range: bytes=0-3"});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->status, 206);
    EXPECT_EQ(range->body, "PK\x03\x04");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\"GET /plinthavo/rest/store/module/103969?pageId=0&phead="), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\" 200 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("\"HEAD /bundles/1005.house.bundle\" 200 55269"), std::string::npos) << lines[2];
}

// One kept connection, one player, three languages: each answer is in the
// language of its own request, not the connection's first.
TEST_F(HttpServerTest, EachModuleAnswerIsInItsRequestsLanguage) {
    RawClient client(mPort);
    ASSERT_TRUE(client.Connected());
    const std::vector<std::pair<std::string, const char*>> cases = {
        {test::PheadIn(kPlayer, "\"ja\""), "\"moduleName\":\"フード\""},
        {test::PheadIn(kPlayer, "\"pt\"", "\"BR\""), "\"moduleName\":\"Comidas\""},
        {test::PheadIn(kPlayer, ""), "\"moduleName\":\"Food\""},
        {test::PheadIn(kPlayer, "\"ko\""), "\"moduleName\":\"음식\""},
    };
    for (const auto& [phead, name] : cases) {
        auto answer = client.GetSigned(Signed("/plinthavo/rest/store/module/103967", {{"pageId", "0"}}, phead));
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(answer->status, 200) << name;
        EXPECT_NE(answer->body.find(name), std::string::npos) << name << " in " << answer->body.substr(0, 300);
    }
}

TEST_F(HttpServerTest, BadRequestsGetAClear4xxAndTheServerGoesOn) {
    const auto good = Module();
    const std::string collect = "/plinthavo/rest/account/collection";
    const auto sqlMapid = Signed(collect, {{"type", "1"}, {"mapid", "1;DELETE%20FROM%20favourites"}}, Phead(kPlayer));
    const auto bigPhead = Signed(collect, {{"type", "1"}, {"mapid", "5005"}}, Phead(std::string(4000, 'a')));
    auto request = [](const std::string& target, const std::string& headers = "") {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n";
    };
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        bool envelope = false;   // a resource call, refused inside the envelope
    };
    const std::vector<Case> cases = {
        {"wrong signature", request(good.target, "X-Signature: " + std::string(32, 'f') + "\r\n"), 403, true},
        {"no signature", request(good.target), 403, true},
        {"missing phead", request("/plinthavo/rest/store/module/103969?pageId=0",
                                  "X-Signature: " + RequestSignature("GET", "/plinthavo/rest/store/module/103969",
                                                                     "pageId=0", "") + "\r\n"), 400, true},
        {"phead over the limit", request(bigPhead.target, "X-Signature: " + bigPhead.signature + "\r\n"), 400, true},
        {"SQL in mapid", request(sqlMapid.target, "X-Signature: " + sqlMapid.signature + "\r\n"), 400, true},
        {"dot-dot path", request("/bundles/../catalog.json"), 404},
        {"encoded dot-dot", request("/bundles/%2e%2e%2fcatalog.json"), 404},
        {"backslash dot-dot", request("/previews/..\\..\\catalog.json"), 404},
        {"1 MB query", request("/api/v1/product/versions?x=" + std::string(1 << 20, 'a')), 431},
        {"body over the limit", "POST /api/v1/product/versions HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n", 413},
        {"not HTTP", "HELLO\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        RawClient client(mPort);
        ASSERT_TRUE(client.Connected());
        const size_t before = Lines().size();
        client.Send(c.bytes);
        auto response = client.Read();
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->status, c.status) << c.name;
        if (c.envelope) {
            EXPECT_NE(response->body.find("errorResult"), std::string::npos) << c.name << ": " << response->body;
        }
        EXPECT_EQ(Lines().size(), before + 1) << c.name;
        RawClient next(mPort);
        auto fine = next.GetSigned(good);
        ASSERT_TRUE(fine) << c.name;
        EXPECT_EQ(fine->status, 200) << c.name;
    }
}

TEST_F(HttpServerTest, ServesAThousandConnectionsAtOnce) {
    constexpr int kClients = 1000;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2 * kClients + 200) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2 * kClients + 200);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 2 * kClients + 200) GTEST_SKIP() << "the open-file limit is " << limit.rlim_cur;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawClient>(mPort));
        ASSERT_TRUE(clients.back()->Connected()) << i;
    }
    const auto good = Module();
    const std::string bytes = "GET " + good.target + " HTTP/1.1\r\nHost: x\r\nX-Signature: " + good.signature + "\r\n\r\n";
    for (auto& client : clients) ASSERT_TRUE(client->Send(bytes));
    int ok = 0;
    for (auto& client : clients) {
        auto response = client->Read(30000);
        ok += response && response->status == 200;
    }
    EXPECT_EQ(ok, kClients);
}

TEST_F(HttpServerTest, CutsOffAClientThatTricklesItsRequest) {
    RawClient slow(mPort);
    ASSERT_TRUE(slow.Connected());
    const std::string request = "GET /api/v1/product/versions HTTP/1.1\r\nHost: x\r\n\r\n";
    std::atomic<bool> refused{false};
    std::thread trickle([&] {
        // One byte every 200 ms: the request would take 10 s, the server gives it 1.5 s.
        for (char c : request) {
            if (!slow.Send(std::string(1, c))) {
                refused = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Meanwhile everyone else is answered as usual.
    for (int i = 0; i < 5; ++i) {
        RawClient other(mPort);
        auto response = other.Get("/cgi-bin/gts/time5a.pr?a=1");
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
    }
    auto answer = slow.Read(5000);
    trickle.join();
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_EQ(answer->status, 408);
    EXPECT_TRUE(slow.WaitClosed(2000));
}

TEST_F(HttpServerTest, StopClosesIdleConnectionsAndRefusesNewOnes) {
    RawClient idle(mPort);
    auto first = idle.Get("/cgi-bin/gts/time5a.pr?a=1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_FALSE(first->closed);
    mServer->Stop();
    EXPECT_TRUE(idle.WaitClosed(1000));
    RawClient late(mPort);
    EXPECT_FALSE(late.Connected() && late.Get("/cgi-bin/gts/time5a.pr?a=1").has_value());
}

}  // namespace
}  // namespace kubrin::server
