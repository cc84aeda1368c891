/*
 * Tests the query parser, the request signature and the whole resource-request check, which gives
 * either a request or a refusal with status, error code and message. Accepted targets come from
 * Signed, which appends the Base64 phead to the arguments and signs the raw query, so all three
 * steps must work on the same undecoded bytes. Cases about bad content sign their own hand-built
 * queries, so that the signature holds and only the content can be refused.
 */
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace kubrin::server {
namespace {

using test::Phead;
using test::Signed;

TEST(ParseQuery, KeepsValuesAsSentWithoutAnyDecoding) {
    // Five pieces go in and four come out: "=skipped" has an empty key and is dropped, while
    // "flag" has no "=" and stays with an empty value. The split is at the first "=", so the phead
    // keeps its "==" padding.
    const auto args = ParseQuery("a=1+2&phead=ab/c+d==&=skipped&flag&b=%41");
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0].value, "1+2");
    EXPECT_EQ(args[1].value, "ab/c+d==");
    EXPECT_EQ(args[2].key, "flag");
    EXPECT_EQ(args[2].value, "");
    EXPECT_EQ(args[3].value, "%41");
}

TEST(RequestSignature, IsTheMd5OfTheLowerCasedRequest) {
    EXPECT_EQ(RequestSignature("GET", "/p", "a=b", ""), "67c9d8a3ac05945f01bf7a281906b44d");
    EXPECT_EQ(RequestSignature("GET", "/P", "A=B", ""), RequestSignature("get", "/p", "a=b", ""));
    EXPECT_NE(RequestSignature("GET", "/p", "a=b", ""), RequestSignature("GET", "/p", "a=c", ""));
}

TEST(CheckResourceRequest, AcceptsTheGamesRequestAndNamesThePlayer) {
    // A phead whose Base64 holds "+" and "/" must survive the check untouched.
    std::string player = "0123456789abcdef0123456789abcdef";
    const std::string phead = "{\"deviceid\":\"" + player +
                              "\",\"lang\":\"en\",\"requesttime\":\"2027-01-04 12:00:00\",\"note\":\"~~~>?>?\"}";
    // The note begins at byte 103 of the JSON, so the three bytes from 102 (a quote and "~~")
    // encode to "In5+" and the next three ("~>?") to "fj4/". Changing the length of the text
    // before it shifts this grouping, which these two asserts would reveal.
    ASSERT_NE(Base64::Encode(phead).find('+'), std::string::npos);
    ASSERT_NE(Base64::Encode(phead).find('/'), std::string::npos);
    const auto s = Signed("/plinthavo/rest/account/collection", {{"type", "1"}, {"mapid", "5005"}}, phead);
    const auto result = CheckResourceRequest("GET", s.target, s.signature, "");
    ASSERT_TRUE(result.request.has_value()) << result.refusal.message;
    EXPECT_EQ(result.request->player, player);
    EXPECT_EQ(*result.request->Arg("mapid"), "5005");
    EXPECT_EQ(result.request->path, "/plinthavo/rest/account/collection");
}

TEST(CheckResourceRequest, RefusesEachFaultWithItsStatus) {
    const std::string path = "/plinthavo/rest/store/module/103969";
    const auto good = Signed(path, {{"pageId", "0"}}, Phead("p1"));
    auto sign = [&](const std::string& query) { return RequestSignature("GET", path, query, ""); };
    struct Case {
        const char* name;
        std::string target;
        std::string signature;
        int status;
        const char* code;
    };
    // With the 5000-letter deviceid the JSON is 5063 bytes long, which makes 6752 Base64
    // characters.
    const std::string overLimit = "pageId=0&phead=" + Base64::Encode(Phead(std::string(5000, 'a')));
    const std::string noId = "phead=" + Base64::Encode("{\"lang\":\"en\"}");
    const std::string badId = "phead=" + Base64::Encode(Phead("a b"));
    const std::string notJson = "phead=" + Base64::Encode("not json");
    const std::string twice = "mapid=1&mapid=2&phead=" + Base64::Encode(Phead("p1"));
    // Signature faults give 403 and "FAIL", content faults 400 and "INVALID_PARAM". The third case
    // reuses a valid signature but lengthens the query it was made over.
    const std::vector<Case> cases = {
        {"no signature", good.target, "", 403, "FAIL"},
        {"wrong signature", good.target, std::string(32, '0'), 403, "FAIL"},
        {"signed over another query", good.target + "&x=1", good.signature, 403, "FAIL"},
        {"missing phead", path + "?pageId=0", sign("pageId=0"), 400, "INVALID_PARAM"},
        {"phead not Base64", path + "?phead=@@@@", sign("phead=@@@@"), 400, "INVALID_PARAM"},
        {"phead form-decoded", path + "?phead=a b=", sign("phead=a b="), 400, "INVALID_PARAM"},
        {"phead over the limit", path + "?" + overLimit, sign(overLimit), 400, "INVALID_PARAM"},
        {"phead not JSON", path + "?" + notJson, sign(notJson), 400, "INVALID_PARAM"},
        {"phead without deviceid", path + "?" + noId, sign(noId), 400, "INVALID_PARAM"},
        {"deviceid with a space", path + "?" + badId, sign(badId), 400, "INVALID_PARAM"},
        {"argument twice", path + "?" + twice, sign(twice), 400, "INVALID_PARAM"},
    };
    for (const auto& c : cases) {
        const auto result = CheckResourceRequest("GET", c.target, c.signature, "");
        EXPECT_FALSE(result.request.has_value()) << c.name;
        EXPECT_EQ(result.refusal.status, c.status) << c.name;
        EXPECT_EQ(result.refusal.errorCode, c.code) << c.name;
        EXPECT_FALSE(result.refusal.message.empty()) << c.name;
    }
}

}  // namespace
}  // namespace kubrin::server
