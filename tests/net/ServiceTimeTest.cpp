#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "net/JsonEntity.h"
#include "net/ServerAddresses.h"
#include "net/TimeUtil.h"
#include "net/VersionApiService.h"
#include "NetFixture.h"
#include "support/LoopbackServer.h"

namespace kubrin {
namespace {

using test::LoopbackServer;

class ServiceTest : public test::NetFixture {
protected:
    LoopbackServer server;
    void SetUp() override { ServerAddresses::SetAll(server.Base()); }
};

TEST(TimeUtilServerTime, ParsesTheAnswerAfterItsTwoLeadingCharacters) {
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"a=1767225600123", 1767225600123},
        {"xx0", 0},
        {"a=", std::nullopt},
        {"1767225600123", 67225600123},        // the first two characters go whatever they are
        {"a=17672256001x", std::nullopt},
        {"a=-5", std::nullopt},
        {"a=-0", std::nullopt},
        {"a=+5", std::nullopt},
        {"a= 17", std::nullopt},
        {"a=99999999999999999999", std::nullopt},
    };
    for (const auto& [answer, stamp] : cases) EXPECT_EQ(TimeUtil::ParseServiceTime(answer), stamp) << answer;
}

TEST_F(ServiceTest, ServerTimeIsFetchedOnceAndAdvancedByTheRunTime) {
    server.Reply("/cgi-bin/gts/time5a.pr", 200, "a=1767225600000");
    EXPECT_EQ(TimeUtil::GetServiceTimestamp(), 0);
    real.Advance(2.0);   // the run time when the stamp arrives is what it is advanced from
    int actions = 0;
    TimeUtil::SetServiceTime([&] { ++actions; });
    ASSERT_TRUE(FramesUntil([&] { return actions == 1; }));
    const int64_t first = TimeUtil::GetServiceTimestamp();
    EXPECT_GE(first, 1767225600000);
    EXPECT_LT(first, 1767225600000 + 1000);
    real.Advance(10.0);
    EXPECT_EQ(TimeUtil::GetServiceTimestamp(), first + 10000);
    TimeUtil::SetServiceTime([&] { ++actions; });   // known: at once, no request
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(server.Hits("/cgi-bin/gts/time5a.pr"), 1);
    EXPECT_EQ(server.Requests().at(0).target, "/cgi-bin/gts/time5a.pr?a=1");
}

TEST_F(ServiceTest, FiveFailuresThenOneTryPerCall) {
    server.Dynamic("/cgi-bin/gts/time5a.pr", [](const test::SeenRequest&) { return std::pair{500, std::string("down")}; });
    Log::Capture log;
    bool ran = false;
    TimeUtil::SetServiceTime([&] { ran = true; });
    auto hits = [&] { return server.Hits("/cgi-bin/gts/time5a.pr"); };
    ASSERT_TRUE(FramesUntil([&] { return TimeUtil::ServiceTimeFailures() == 6; }));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(hits(), 6);   // the first try and five more
    TimeUtil::SetServiceTime();
    ASSERT_TRUE(FramesUntil([&] { return TimeUtil::ServiceTimeFailures() == 7; }));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(hits(), 7);
    EXPECT_FALSE(ran);
    EXPECT_EQ(TimeUtil::GetServiceTimestamp(), 0);
}

// [SECTION] Version request

TEST_F(ServiceTest, VersionRequestSendsTheHostFactsAndReadsTheAnswer) {
    RecordingHost host;
    host.versionCode = 12;
    host.country = "BR";
    host.lang = "pt";
    AppUtils::SetHost(&host);
    int code = 200;
    std::string body = R"({"version_name":"1.3.0","version_number":13,"detail":"New models","extra":"{\"coins\":50}"})";
    server.Dynamic("/api/v1/product/versions", [&](const test::SeenRequest&) { return std::pair{code, body}; });
    std::vector<std::pair<bool, VersionApiService::VersionInfo>> got;
    VersionApiService service;
    auto ask = [&] {
        const std::size_t before = got.size();
        service.RequestVersionInfo([&](bool ok, const VersionApiService::VersionInfo& info) { got.emplace_back(ok, info); });
        ASSERT_TRUE(FramesUntil([&] { return got.size() == before + 1; }));
    };
    ask();
    EXPECT_EQ(server.Requests().at(0).target,
              "/api/v1/product/versions?channel=200&product_id=1636&version_number=11&country=BR&lang=pt");
    ASSERT_TRUE(got[0].first);
    EXPECT_EQ(got[0].second.version_name, "1.3.0");
    EXPECT_EQ(got[0].second.version_number, 13);
    EXPECT_EQ(got[0].second.extra, R"({"coins":50})");
    code = 404;
    ask();
    EXPECT_FALSE(got[1].first);
    code = 200;
    body = "<html>";
    ask();
    EXPECT_FALSE(got[2].first);
    EXPECT_TRUE(got[2].second.IsEmpty());
    AppUtils::SetHost(nullptr);
}

TEST(JsonEntity, ReadsFieldsByNameAndWritesThemInOrder) {
    using VersionInfo = VersionApiService::VersionInfo;
    auto v = VersionInfo::FromJson(R"({"detail":"d","version_number":"7","unknown":1,"version_name":"2.0"})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->version_name, "2.0");
    EXPECT_EQ(v->version_number, 0);   // a text where a number belongs keeps the default
    EXPECT_EQ(v->ToString(), R"({"version_name":"2.0","version_number":0,"detail":"d","extra":""})");
    EXPECT_EQ(VersionInfo::FromJson(R"({"version_number":4294967296})")->version_number, 0);   // out of range
    const auto back = VersionInfo::FromJson(v->ToString());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToString(), v->ToString());
    for (const char* bad : {"", "[]", "\"x\"", "{", "null"}) EXPECT_FALSE(VersionInfo::FromJson(bad)) << bad;
    EXPECT_TRUE(VersionInfo{}.IsEmpty());
}

TEST(ServerAddressesTest, SetAllAndIsConfigured) {
    ServerAddresses::Set(ServerAddresses::BuildDefaults());
    EXPECT_EQ(ServerAddresses::IsConfigured(), !ServerAddresses::BuildDefaults().resourceServer.empty() &&
                                                   !ServerAddresses::BuildDefaults().versionService.empty() &&
                                                   !ServerAddresses::BuildDefaults().timeService.empty());
    ServerAddresses::SetAll("https://api.example/");
    EXPECT_TRUE(ServerAddresses::IsConfigured());
    EXPECT_EQ(ServerAddresses::Get().timeService, "https://api.example");
    ServerAddresses::Set({"https://a.example", "", "https://c.example"});
    EXPECT_FALSE(ServerAddresses::IsConfigured());
}

}  // namespace
}  // namespace kubrin
