/*
 * Drives the HTTP client and the WebFetch layer above it against small servers on the loopback
 * interface, with no outside host needed. A test sets up paths on a server, starts a transfer,
 * polls until it is done and then reads the outcome, status, headers and body. An HTTP error
 * status still counts as a completed transfer; refused addresses, timeouts, size limits and broken
 * connections do not. The rules on plain http are shared by the whole process, so the test that
 * changes them clears them again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/io/ImageCodec.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebFetch.h"
#include "engine/render/Texture2D.h"
#include "support/LoopbackServer.h"

namespace kubrin {
namespace {

using test::LoopbackServer;

// Polls every millisecond and returns false once the limit has passed, so a stuck transfer fails a
// test instead of hanging the run. The loop drives nothing itself: the work must progress
// elsewhere. The steady clock keeps changes to the system time from cutting the wait short.
bool WaitDone(const std::function<bool()>& done, double seconds = 10.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

HttpRequestSpec Spec(std::string url, std::string method = "GET") {
    HttpRequestSpec spec;
    spec.url = std::move(url);
    spec.method = std::move(method);
    return spec;
}

WebFetch::Options Decoding() {
    WebFetch::Options options;
    options.decodeImage = true;
    return options;
}

// The response is returned by reference and belongs to the transfer. The caller passes in the
// pointer t to keep that transfer alive while the reference is in use. A timeout is recorded as a
// failure, but the function still returns.
const HttpResponse& Fetch(std::shared_ptr<HttpTransfer>& t, HttpRequestSpec spec) {
    t = HttpClient::Start(std::move(spec));
    EXPECT_TRUE(WaitDone([&] { return t->IsDone(); })) << t->Url();
    return t->Response();
}

// One table row. The fields status and body are read only when Completed is expected, errorPart
// only otherwise.
struct OutcomeCase {
    const char* name;
    std::string path;          // on the test server; empty: a refused port
    HttpLimits limits;
    HttpOutcome outcome;
    int status;                // when completed
    std::string body;          // when completed
    std::string errorPart;     // when not completed
};

TEST(HttpClient, AnswersAndFailuresOfAServer) {
    LoopbackServer server;
    server.Reply("/ok", 200, "hello");
    server.Reply("/missing", 404, "no such thing");
    server.Hang("/hang");
    server.Cut("/cut", 4000, 1500);
    // Five times the 1000-byte limit set below, which applies only to rows that use it.
    server.Reply("/big", 200, std::string(5000, 'b'));
    // A chunked answer does not announce its total size, so the limit can only be enforced by
    // counting bytes as they arrive.
    server.Chunked("/stream", 5000);
    server.Redirect("/hop", "/ok");
    server.Redirect("/to-http", "http://example.invalid/x");
    server.Redirect("/loop", "/loop");

    HttpLimits small;
    small.maxBodyBytes = 1000;
    // Short enough that the client's own limit ends the hanging request long before the 10 seconds
    // of WaitDone.
    HttpLimits quick;
    quick.totalTimeoutMs = 300;
    // The rows separate answers from failures: a 404 with a body is Completed. The fragment
    // \"onnect\" leaves out its first letter so that it matches with either capitalisation.
    const OutcomeCase cases[] = {
        {"200", "/ok", {}, HttpOutcome::Completed, 200, "hello", ""},
        {"404 with a body", "/missing", {}, HttpOutcome::Completed, 404, "no such thing", ""},
        {"never answers", "/hang", quick, HttpOutcome::TimedOut, 0, "", "time limit"},
        {"refused", "", {}, HttpOutcome::Failed, 0, "", "onnect"},
        {"drops halfway", "/cut", {}, HttpOutcome::Failed, 0, "", ""},
        {"announced body over the limit", "/big", small, HttpOutcome::TooLarge, 0, "", "larger than 1000"},
        {"streamed body over the limit", "/stream", small, HttpOutcome::TooLarge, 0, "", "larger than 1000"},
        {"redirect on loopback", "/hop", {}, HttpOutcome::Completed, 200, "hello", ""},
        {"redirect to plain http elsewhere", "/to-http", {}, HttpOutcome::Failed, 0, "", "redirect refused"},
        {"redirect loop", "/loop", {}, HttpOutcome::Failed, 0, "", "more than 5 redirects"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before r, so the transfer outlives the reference into it, and new for each row.
        std::shared_ptr<HttpTransfer> t;
        HttpRequestSpec spec;
        spec.url = c.path.empty() ? LoopbackServer::RefusedUrl("/x") : server.Url(c.path);
        spec.limits = c.limits;
        const HttpResponse& r = Fetch(t, spec);
        EXPECT_EQ(r.outcome, c.outcome) << HttpOutcomeName(r.outcome) << ": " << r.error;
        if (c.outcome == HttpOutcome::Completed) {
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.Text(), c.body);
            // Only the version and status code are compared; the reason after them may vary.
            EXPECT_TRUE(r.statusLine.starts_with("HTTP/1.1 " + std::to_string(c.status))) << r.statusLine;
            EXPECT_EQ(t->Progress(), 1.0f);
        } else {
            EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        }
    }
    EXPECT_EQ(server.Hits("/loop"), 6);   // the first request and five redirects
    // Every transfer above has finished, so none may still be counted, whichever way it ended.
    EXPECT_EQ(HttpClient::InFlight(), 0u);
}

TEST(HttpClient, AbortEndsAHangingTransferAtOnce) {
    LoopbackServer server;
    server.Hang("/hang");
    auto t = HttpClient::Start(Spec(server.Url("/hang")));
    // Waits until the server has seen the request, so that Abort hits a transfer under way and not
    // one that has yet to connect.
    ASSERT_TRUE(WaitDone([&] { return server.Hits("/hang") == 1; }));
    EXPECT_FALSE(t->IsDone());
    t->Abort();
    // The short limit of 2 seconds is the real check: the server never answers, so only the abort
    // can end the transfer this soon.
    ASSERT_TRUE(WaitDone([&] { return t->IsDone(); }, 2.0));
    EXPECT_EQ(t->Response().outcome, HttpOutcome::Aborted);
}

TEST(HttpClient, SendsMethodHeadersAndBody) {
    LoopbackServer server;
    // The handler sends back what it received, so one string comparison covers the method, both
    // headers and the body.
    server.Dynamic("/echo", [](const test::SeenRequest& r) {
        return std::pair{201, r.method + " " + r.Header("X-Signature") + " " + r.Header("Content-Type") + " " + r.body};
    });
    std::shared_ptr<HttpTransfer> t;
    HttpRequestSpec spec = Spec(server.Url("/echo?a=1"), "POST");
    spec.headers = {{"X-Signature", "abc"}, {"Content-Type", "application/json"}};
    const std::string body = "{\"k\":1}";
    spec.body.assign(body.begin(), body.end());
    const HttpResponse& r = Fetch(t, spec);
    ASSERT_TRUE(r.Completed()) << r.error;
    // 201 instead of the usual 200 shows that the status comes from the handler.
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.Text(), "POST abc application/json {\"k\":1}");
    // The query stays in the target, although the handler is registered under the bare path.
    EXPECT_EQ(server.Requests().at(0).target, "/echo?a=1");
}

TEST(HttpPolicy, PlainHttpOnlyToLoopbackOrNamedHosts) {
    struct Case {
        std::string url;
        bool redirect;
        std::string from;
        bool allowed;
    };
    // The list of allowed hosts is static, so entries left by earlier code in the same process
    // would change the results.
    HttpPolicy::ClearPlainHttpHosts();
    HttpPolicy::AllowPlainHttp("dev.example");
    const Case cases[] = {
        {"https://cdn.example/a.png", false, "", true},
        {"http://127.0.0.1:8080/a", false, "", true},
        {"http://127.45.6.7/a", false, "", true},
        {"http://localhost/a", false, "", true},
        {"http://[::1]:9000/a", false, "", true},
        {"http://cdn.example/a", false, "", false},
        {"http://127.0.0.1.evil.example/a", false, "", false},
        {"http://dev.example/a", false, "", true},
        {"file:///tmp/a.png", false, "", true},
        {"file:///etc/passwd", true, "http://127.0.0.1/a", false},
        {"http://127.0.0.1/a", true, "https://cdn.example/b", false},
        {"https://cdn.example/b", true, "http://127.0.0.1/a", true},
        {"ftp://cdn.example/a", false, "", false},
        {"not a url", false, "", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(HttpPolicy::Allows(c.url, c.redirect, c.from, why), c.allowed) << c.url << " from " << c.from;
        // A refusal must come with a reason for the caller to report.
        if (!c.allowed) {
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
    HttpPolicy::ClearPlainHttpHosts();
    std::string why;
    // The host allowed in the table is refused again, which shows that clearing took effect and
    // leaves the list empty for later tests.
    EXPECT_FALSE(HttpPolicy::Allows("http://dev.example/a", false, "", why));
}

TEST(HttpClient, RefusedUrlFailsWithoutTouchingTheNetwork) {
    auto t = HttpClient::Start(Spec("http://cdn.example/never"));
    // No wait here: the policy is checked inside Start, which hands back a transfer that has
    // already finished.
    ASSERT_TRUE(t->IsDone());   // at once
    EXPECT_EQ(t->Response().outcome, HttpOutcome::Failed);
    EXPECT_NE(t->Response().error.find("plain http"), std::string::npos);
}

// [SECTION] WebFetch

std::vector<uint8_t> TinyPng() {
    // One opaque red pixel and one green one with alpha 128, which lets a test check both the
    // pixel order and the alpha channel.
    const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 128};   // 2 x 1 RGBA, bottom row first
    std::vector<uint8_t> png;
    std::string err;
    EXPECT_TRUE(ImageCodec::EncodePNG(px, 2, 1, 4, png, err)) << err;
    return png;
}

TEST(WebFetch, DecodesAPictureAndReportsTheStatusLine) {
    LoopbackServer server;
    const auto png = TinyPng();
    server.Reply("/thumb.png", 200, std::string(png.begin(), png.end()), "image/png");
    WebFetch fetch(server.Url("/thumb.png"), Decoding());
    // keepWaiting is the inverse of being done: it stays true while the fetch is running.
    ASSERT_TRUE(WaitDone([&] { return !fetch.keepWaiting(); }));
    EXPECT_EQ(fetch.Error(), "");
    // The status line is stored among the headers under the key STATUS.
    EXPECT_EQ(fetch.ResponseHeaders().at("STATUS"), "HTTP/1.1 200 OK");
    // Bytes holds the encoded file as received, even though decoding was asked for.
    EXPECT_EQ(fetch.Bytes().size(), png.size());
    auto texture = fetch.GetTexture(true);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2);
    // The second pixel of TinyPng; PNG is lossless, so alpha 128 must come back exactly.
    EXPECT_EQ(texture->GetPixel32(1, 0).a, 128);
}

TEST(WebFetch, ABrokenTransferHasNoHeadersAndAnErrorAnswerItsStatus) {
    LoopbackServer server;
    server.Cut("/cut", 4000, 1000);
    server.Reply("/missing", 404, "gone");
    WebFetch cut(server.Url("/cut"));
    WebFetch missing(server.Url("/missing"));
    // Both fetches are started before the wait, so they may overlap and finish in either order.
    ASSERT_TRUE(WaitDone([&] { return cut.IsDone() && missing.IsDone(); }));
    // Empty headers are how a caller tells a broken transfer from an HTTP error, where STATUS is
    // present and the body can still be read.
    EXPECT_TRUE(cut.ResponseHeaders().empty());
    EXPECT_FALSE(cut.Error().empty());
    EXPECT_EQ(missing.Error(), "404 Not Found");
    EXPECT_EQ(missing.Text(), "gone");
    EXPECT_EQ(missing.ResponseHeaders().at("STATUS"), "HTTP/1.1 404 Not Found");
}

TEST(WebFetch, ReadsLocalFiles) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("kubrin-webfetch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "a.png";
    const auto png = TinyPng();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the fetch below opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    WebFetch present("file://" + file.string(), Decoding());
    WebFetch absent("file://" + (dir / "none.png").string());
    ASSERT_TRUE(WaitDone([&] { return present.IsDone() && absent.IsDone(); }));
    EXPECT_EQ(present.Error(), "");
    // A file that was read reports the same status line as a web answer, so callers need no
    // separate case for local files.
    EXPECT_EQ(present.ResponseHeaders().at("STATUS"), "HTTP/1.1 200 OK");
    EXPECT_TRUE(present.GetTexture(false));
    EXPECT_TRUE(absent.ResponseHeaders().empty());
    EXPECT_FALSE(absent.Error().empty());
    // Only after both fetches are done, or the file could vanish while it is being read.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kubrin

namespace kubrin {
namespace {

TEST(WebFetch, StatusLinesAlwaysCarryAReason) {
    // HTTP/2 sends no reason phrase, so it is added from the status code, with Unknown for a code
    // such as 299 that has none. A trailing space must not be doubled, and a line without a code
    // takes it from the number passed in.
    const std::tuple<std::string, int, std::string> cases[] = {
        {"HTTP/1.1 404 Not Found", 404, "HTTP/1.1 404 Not Found"},
        {"HTTP/2 200", 200, "HTTP/2 200 OK"},
        {"HTTP/2 503 ", 503, "HTTP/2 503 Service Unavailable"},
        {"HTTP/2 299", 299, "HTTP/2 299 Unknown"},
        {"HTTP/2", 200, "HTTP/2 200 OK"},
    };
    for (const auto& [line, status, expected] : cases) EXPECT_EQ(WebFetch::StatusLineWithReason(line, status), expected);
}

}  // namespace
}  // namespace kubrin

namespace kubrin {
namespace {

TEST(HttpClient, ASelfSignedCertificateIsRefused) {
    test::SelfSignedTlsServer server;
    std::shared_ptr<HttpTransfer> t;
    const HttpResponse& r = Fetch(t, Spec(server.Url("/ok")));
    EXPECT_EQ(r.outcome, HttpOutcome::Failed);
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    // The certificate is checked during the TLS handshake, before any request is sent, so the
    // server must not have counted one.
    EXPECT_EQ(server.Hits(), 0);
    EXPECT_TRUE(r.body.empty());
}

}  // namespace
}  // namespace kubrin
