#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/runtime/DateTime.h"
#include "engine/runtime/Log.h"
#include "net/AsyncHttpRequest.h"
#include "net/Cipher.h"
#include "net/ResEnvelope.h"
#include "net/ServerAddresses.h"
#include "NetFixture.h"
#include "support/LoopbackServer.h"

namespace kubrin {
namespace {

using test::LoopbackServer;

class HttpRequestTest : public test::NetFixture {
protected:
    LoopbackServer server;

    std::shared_ptr<AsyncHttpRequest> Get(const std::string& url, std::vector<RequestResult>& results) {
        auto request = AsyncHttpRequest::Builder(url)
                           .SetMethod(AsyncHttpRequest::GET)
                           .AddCallback([&results](const RequestResult& r) { results.push_back(r); })
                           .Build();
        request->Start();
        return request;
    }
};

TEST_F(HttpRequestTest, ResultsOfAnswersAndFailures) {
    server.Reply("/ok", 200, "fine");
    server.Reply("/created", 201, "made");
    server.Reply("/missing", 404, "no such module");
    server.Reply("/broken", 500, "");
    server.Hang("/hang");
    server.Redirect("/to-http", "http://example.invalid/");
    AsyncHttpRequest::SetRequestTimeout(300);
    struct Case {
        std::string url;
        int32_t code;
        std::string data;
    };
    const Case cases[] = {
        {server.Url("/ok"), 200, "fine"},
        {server.Url("/created"), 200, "made"},          // any success reads as 200
        {server.Url("/missing"), 404, "no such module"},
        {server.Url("/broken"), 500, ""},
        {server.Url("/hang"), -1, ""},                  // the watch aborts it
        {LoopbackServer::RefusedUrl("/x"), -1, ""},
        {server.Url("/to-http"), -1, ""},
    };
    Log::Capture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<RequestResult> results;
        auto request = Get(c.url, results);
        ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
        EXPECT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].statusCode, c.code);
        EXPECT_EQ(results[0].data, c.data);
        EXPECT_TRUE(request->IsDone());
    }
    EXPECT_TRUE(log.Contains("[AsyncHttpRequest]\nurl : " + server.Url("/ok")));
    EXPECT_TRUE(log.Contains("\nRequest time out"));
}

TEST_F(HttpRequestTest, RequestsFinishedInOneFrameAreDispatchedInStartOrder) {
    server.Reply("/a", 200, "a");
    server.Reply("/b", 200, "b");
    server.Reply("/c", 200, "c");
    std::vector<RequestResult> results;
    auto c = Get(server.Url("/c"), results);
    auto a = Get(server.Url("/a"), results);
    auto b = Get(server.Url("/b"), results);
    // No frame runs until all three have ended, so one dispatch sees them all.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(a->IsDone() && b->IsDone() && c->IsDone()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(results.empty());
    Frame();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].data + results[1].data + results[2].data, "cab");
}

TEST_F(HttpRequestTest, CancelEndsWithMinusOneAndCallbacksRunInOrder) {
    server.Hang("/hang");
    std::vector<std::string> order;
    auto request = AsyncHttpRequest::Builder(server.Url("/hang"))
                       .SetMethod(AsyncHttpRequest::GET)
                       .AddCallback([&](const RequestResult& r) { order.push_back("first " + std::to_string(r.statusCode)); })
                       .Build();
    request->AddCallback([&](const RequestResult& r) { order.push_back("second " + std::to_string(r.statusCode)); });
    request->Start();
    ASSERT_TRUE(FramesUntil([&] { return server.Hits("/hang") == 1; }));
    request->Cancel();
    ASSERT_TRUE(FramesUntil([&] { return !order.empty(); }, 2.0));
    EXPECT_EQ(order, (std::vector<std::string>{"first -1", "second -1"}));
}

TEST_F(HttpRequestTest, BuildJoinsTheQueryAndAppliesHeaders) {
    server.Dynamic("/echo", [](const test::SeenRequest& r) {
        return std::pair{200, r.method + "|" + r.target + "|" + r.Header("Content-Type") + "|" + r.Header("X-Thing") +
                                  "|" + r.body};
    });
    std::vector<RequestResult> results;
    const std::string body = "{\"id\":7}";
    auto request = AsyncHttpRequest::Builder(server.Url("/echo"))
                       .SetMethod(AsyncHttpRequest::POST)
                       .SetQueryArgs({{"b", "2"}, {"skip", ""}, {"a", "1"}})
                       .SetHeader("Content-type", "application/json")
                       .SetHeader("X-Thing", "yes")
                       .SetBody(std::vector<uint8_t>(body.begin(), body.end()))
                       .AddCallback([&](const RequestResult& r) { results.push_back(r); })
                       .Build();
    EXPECT_EQ(request->GetUrl(), server.Url("/echo?b=2&a=1"));
    request->Start();
    ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].data, "POST|/echo?b=2&a=1|application/json|yes|{\"id\":7}");
    EXPECT_THROW(
        {
            try {
                AsyncHttpRequest::Builder("http://127.0.0.1/").Build();
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "Http method not set");
                throw;
            }
        },
        std::logic_error);
}

TEST(CombineUrlArgs, JoinsNonEmptyPairsInOrder) {
    struct Case {
        StringMap args;
        std::string url;
    };
    const Case cases[] = {
        {StringMap{}, "/u"},
        {{{"a", "1"}}, "/u?a=1"},
        {{{"b", "2"}, {"a", "1"}}, "/u?b=2&a=1"},
        {{{"a", ""}, {"", "1"}}, "/u"},
        {{{"a", "x y&z"}, {"c", ""}}, "/u?a=x y&z"},   // nothing is encoded
    };
    for (const auto& [args, url] : cases) EXPECT_EQ(CombineUrlArgs("/u", args), url);
}

TEST(Cipher, EncryptMD5OfUtf8TextAndEmptyText) {
    EXPECT_EQ(Cipher::EncryptMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Cipher::EncryptMD5(""), "");
    EXPECT_EQ(Cipher::EncryptMD5("\xc3\xa9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");   // U+00E9
}

// [SECTION] The resource-server envelope

TEST_F(HttpRequestTest, EnvelopeOfAKnownRequestAtAFixedClock) {
    std::vector<std::string> seen;
    server.Dynamic("/plinthavo/rest/store/module/", [&](const test::SeenRequest& r) {
        return std::pair{200, r.target + "\n" + r.Header("X-Signature") + "\n" + r.Header("Content-Type")};
    });
    const DateTime at = *DateTime::FromParts(2027, 1, 4, 9, 5, 7, DateTimeKind::Local);
    const std::string phead = "eyJhaWQiOiJhYmMiLCJsYW5nIjoicHQiLCJyZXF1ZXN0dGltZSI6IjIwMjctMDEtMDQgMDk6MDU6MDcifQ==";
    EXPECT_EQ(ResEnvelope::MakePhead(R"({"aid":"abc","lang":"pt","requesttime":"old"})", at), phead);
    EXPECT_EQ(ResEnvelope::MakePhead("", at), "eyJyZXF1ZXN0dGltZSI6IjIwMjctMDEtMDQgMDk6MDU6MDcifQ==");
    EXPECT_EQ(ResEnvelope::MakePhead("not json", at), ResEnvelope::MakePhead("{}", at));

    ServerAddresses::SetAll(server.Base() + "/");
    std::vector<RequestResult> results;
    auto request = ResEnvelope::MakeRequest("/plinthavo/rest/store/module/", {{"id", "42"}, {"page", "1"}},
                                            R"({"aid":"abc","lang":"pt","requesttime":"old"})", at)
                       .AddCallback([&](const RequestResult& r) { results.push_back(r); })
                       .Build();
    request->Start();
    ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].data, "/plinthavo/rest/store/module/?id=42&page=1&phead=" + phead +
                                   "\n90ea24831a0c25918f8f7368c41bf568\napplication/json");
    // A second later the signed query differs.
    const DateTime later = at.AddTicks(DateTime::TicksPerSecond);
    auto next = ResEnvelope::MakeRequest("/plinthavo/rest/store/module/", {{"id", "42"}, {"page", "1"}},
                                         R"({"aid":"abc","lang":"pt"})", later);
    EXPECT_NE(*next.headers.Find("X-Signature"), "90ea24831a0c25918f8f7368c41bf568");
}

TEST(ResAnswer, AcceptanceRules) {
    struct Case {
        int32_t code;
        std::string body;
        bool accepted;
        std::string data;
        std::string errorMsg;
    };
    const Case cases[] = {
        {200, R"({"data":{"a":1}})", true, R"({"a":1})", ""},
        {200, R"({"errorCode":null,"data":[1]})", true, "[1]", ""},
        {200, R"({"errorCode":0,"data":"x"})", true, R"("x")", ""},
        {200, R"({"errorCode":3,"errorMsg":"bad","data":1})", false, "1", "bad"},
        {200, R"({"errorCode":"SUCCESS"})", false, "", ""},
        {200, R"({"errorResult":{"errorCode":"SUCCESS"},"errorCode":5,"data":{}})", true, "{}", ""},
        {200, R"({"errorResult":{"errorCode":"FAIL","errorMsg":"inner"}})", false, "", "inner"},
        {200, R"({"errorResult":{"errorCode":"INVALID_PARAM","errorMsg":"inner"},"errorMsg":"outer"})", false, "",
         "outer"},
        {200, R"({"errorResult":{}})", false, "", ""},
        {200, "[1,2]", false, "", "the answer is not a JSON object"},
        {200, "<html>", false, "", "the answer is not a JSON object"},
        {404, R"({"data":1})", false, "", ""},
        {-1, "", false, "", ""},
    };
    Log::Capture log;
    for (const Case& c : cases) {
        const ResAnswer a = ResAnswer::Judge({c.code, c.body});
        EXPECT_EQ(a.accepted, c.accepted) << c.body;
        EXPECT_EQ(a.data, c.data) << c.body;
        EXPECT_EQ(a.errorMsg, c.errorMsg) << c.body;
    }
    EXPECT_TRUE(log.Contains("request failure : http code = 404\n{\"data\":1}"));
    EXPECT_TRUE(log.Contains("request failure : bad"));
}

}  // namespace
}  // namespace kubrin
