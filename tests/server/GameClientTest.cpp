// The game's own request and answer code against the server's answers: the
// envelope and signature as the game builds them, its acceptance rule, and
// its readers of the version and time answers.
#include "ContentService.h"
#include "ServerTestSupport.h"
#include "net/ResEnvelope.h"
#include "net/TimeUtil.h"
#include "net/VersionApiService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kubrin::server {
namespace {

namespace fs = std::filesystem;
constexpr const char* kBase = "http://127.0.0.1:8631";

class GameClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = test::TempDir("client");
        std::string error;
        auto catalog = Catalog::Load(test::FixtureContent(), error);
        ASSERT_TRUE(catalog) << error;
        std::shared_ptr<FavouriteStore> store = OpenFavouriteStore((mDir / "f.db").string(), error, 1);
        ASSERT_TRUE(store) << error;
        mService = std::make_unique<ContentService>(catalog, store, ContentServiceOptions{kBase, [] { return int64_t(1234567); }, {}});
    }
    void TearDown() override { fs::remove_all(mDir); }

    // What the game would receive for this request.
    RequestResult Send(const AsyncHttpRequest::Builder& builder) {
        const auto request = builder.Build();
        const auto& wire = request->GetRequest();
        EXPECT_EQ(wire.url.rfind(kBase, 0), 0u) << wire.url;
        const std::string target = wire.url.substr(std::strlen(kBase));
        const std::string* signature = wire.headers.Find("X-Signature");
        const HttpAnswer answer = mService->Handle({wire.method, target, signature ? *signature : "", "", "", ""});
        RequestResult result;
        result.statusCode = answer.status == 200 ? 200 : answer.status;
        result.data = answer.body;
        return result;
    }

    fs::path mDir;
    std::unique_ptr<ContentService> mService;
};

TEST_F(GameClientTest, TheGamesSignedCallsAreAcceptedAndRead) {
    // The desktop host's common header, with characters whose Base64 holds "+" and "/".
    const std::string hostPhead = R"({"deviceid":"0123456789abcdef0123456789abcdef","lang":"pt","note":"~~~>?>?"})";
    const auto now = *DateTime::FromParts(2027, 1, 4, 12, 30, 5);

    const auto add = ResEnvelope::MakeRequest(kBase, "/plinthavo/rest/account/collection",
                                              {{"type", "1"}, {"mapid", "5006"}}, hostPhead, now);
    ResAnswer answer = ResAnswer::Judge(Send(add));
    ASSERT_TRUE(answer.accepted) << answer.errorMsg;

    const auto module = ResEnvelope::MakeRequest(kBase, "/plinthavo/rest/store/module/103967", {{"pageId", "0"}},
                                                 hostPhead, now);
    answer = ResAnswer::Judge(Send(module));
    ASSERT_TRUE(answer.accepted) << answer.errorMsg;
    const auto data = nlohmann::json::parse(answer.data);
    const auto& food = data.at("103970").at("contents");
    ASSERT_EQ(food.size(), 2u);
    EXPECT_EQ(food[0].at("contentInfo").at("contentConfigInfo").at("collectionStatus"), 1);

    const auto list = ResEnvelope::MakeRequest(kBase, "/plinthavo/rest/account/collection/list", {}, hostPhead, now);
    answer = ResAnswer::Judge(Send(list));
    ASSERT_TRUE(answer.accepted) << answer.errorMsg;
    EXPECT_EQ(nlohmann::json::parse(answer.data).size(), 1u);

    // Another player's header: the same call is that player's own.
    const auto other = ResEnvelope::MakeRequest(kBase, "/plinthavo/rest/account/collection/list", {},
                                                R"({"deviceid":"fedcba9876543210fedcba9876543210"})", now);
    answer = ResAnswer::Judge(Send(other));
    ASSERT_TRUE(answer.accepted);
    EXPECT_TRUE(nlohmann::json::parse(answer.data).empty());

    // A header without an install id is refused inside the envelope, and the game sees a failure.
    const auto anonymous = ResEnvelope::MakeRequest(kBase, "/plinthavo/rest/account/collection/list", {}, "", now);
    const RequestResult refused = Send(anonymous);
    EXPECT_EQ(refused.statusCode, 400);
    EXPECT_FALSE(ResAnswer::Judge(refused).accepted);
}

TEST_F(GameClientTest, VersionAndTimeAnswersReadAsTheGameReadsThem) {
    const HttpAnswer version = mService->Handle({"GET", "/api/v1/product/versions?channel=200&product_id=1636", "", "", "", ""});
    const auto info = VersionApiService::ParseAnswer(version.body);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version_name, "0.2.0");
    EXPECT_EQ(info->version_number, 2);
    const HttpAnswer time = mService->Handle({"GET", "/cgi-bin/gts/time5a.pr?a=1", "", "", "", ""});
    EXPECT_EQ(TimeUtil::ParseServiceTime(time.body), 1234567);
}

}  // namespace
}  // namespace kubrin::server
