#pragma once
// HttpClient: asynchronous HTTP(S) and file:// transfers on one worker thread.
//
//   HttpRequestSpec spec{.url = "https://example.org/api?x=1"};
//   std::shared_ptr<HttpTransfer> t = HttpClient::Start(std::move(spec));
//   ... each frame: if (t->IsDone()) Use(t->Response());
//   t->Abort();                                  // ends it with HttpOutcome::Aborted
//
// One libcurl multi loop runs every transfer on a single thread started on
// first use: a game has a handful of transfers in flight, the multi loop
// keeps them all moving with reused connections, and one thread keeps the
// hand-over to the main thread simple. The worker writes a transfer's
// response once and then raises its done flag (release); the main thread
// polls the flag (acquire) and reads the response only after that.
//
// Safety rules that no setting can switch off:
//   - TLS certificates are verified against the system store;
//   - plain http:// only to loopback hosts (127.0.0.0/8, ::1, "localhost")
//     and hosts named with HttpPolicy::AllowPlainHttp (a developer flag);
//   - redirects are followed by us, at most HttpLimits::maxRedirects, each
//     hop checked by the same policy; never from https to http, never to a
//     file:// or another scheme;
//   - a body larger than HttpLimits::maxBodyBytes ends the transfer
//     (HttpOutcome::TooLarge), whether announced or not;
//   - connect, stall and whole-transfer time-outs (HttpOutcome::TimedOut).
// A connection that drops before the announced body has arrived is a failure,
// never a complete answer with a short body.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/ImageCodec.h"

namespace kubrin {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;   // in the order given or received

struct HttpLimits {
    int32_t connectTimeoutMs = 10'000;
    int32_t totalTimeoutMs = 600'000;            // the whole transfer, redirects included; <= 0: none
    int32_t stallTimeoutMs = 30'000;             // no byte for this long ends it; <= 0: never
    int64_t maxBodyBytes = 32ll * 1024 * 1024;   // a model bundle is a few MB
    int32_t maxRedirects = 5;
};

struct HttpRequestSpec {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    std::vector<uint8_t> body;     // sent when not empty
    HttpLimits limits;
    bool decodeImage = false;      // decode a PNG/JPEG answer on the worker (HttpResponse::image)
};

enum class HttpOutcome {
    Completed,   // a final answer arrived whole (any status; file:// reads count as 200)
    Failed,      // no usable answer: name, connect, TLS, cut connection, refused redirect, bad URL
    TimedOut,
    Aborted,
    TooLarge,
};

const char* HttpOutcomeName(HttpOutcome outcome);

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::Failed;
    int32_t status = 0;              // of the final answer; 0 without one
    std::string statusLine;          // "HTTP/1.1 404 Not Found"; "HTTP/1.1 200 OK" for a file read
    HttpHeaders headers;             // of the final answer, names as received
    std::vector<uint8_t> body;
    std::string error;               // why it did not complete; empty when Completed
    std::string finalUrl;            // after redirects
    std::optional<DecodedImage> image;   // with decodeImage, a 2xx answer that decodes
    std::string imageError;              // with decodeImage, why it did not

    bool Completed() const { return outcome == HttpOutcome::Completed; }
    // Case-insensitive; nullptr when absent.
    const std::string* Header(std::string_view name) const;
    std::string Text() const { return std::string(body.begin(), body.end()); }
};

class HttpTransfer {
public:
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    const std::string& Url() const { return mUrl; }
    bool IsDone() const { return mDone.load(std::memory_order_acquire); }
    float Progress() const { return mProgress.load(std::memory_order_relaxed); }   // 0..1 of the body
    // Only once IsDone(); before that an empty response.
    const HttpResponse& Response() const;
    // Asks the worker to stop; the transfer then ends Aborted (unless it had
    // already ended). Safe from any thread, any number of times.
    void Abort();

private:
    friend class HttpClient;
    friend struct HttpWorkerAccess;
    explicit HttpTransfer(std::string url) : mUrl(std::move(url)) {}

    const std::string mUrl;
    HttpResponse mResponse;                 // written by the worker before mDone
    std::atomic<bool> mDone{false};
    std::atomic<bool> mAbortRequested{false};
    std::atomic<float> mProgress{0.0f};
};

class HttpClient {
public:
    // Starts at once; a URL the policy refuses ends Failed without touching the network.
    static std::shared_ptr<HttpTransfer> Start(HttpRequestSpec spec);
    // Transfers started and not yet ended.
    static std::size_t InFlight();
};

class HttpPolicy {
public:
    // Lets plain http:// reach `host` (a name or an address, as written in URLs).
    static void AllowPlainHttp(std::string host);
    static void ClearPlainHttpHosts();
    static bool IsLoopbackHost(std::string_view host);
    // Whether a transfer may go to `url`; `why` says why not. file:// is
    // allowed only as the first URL (`isRedirect` false); `fromUrl` is the hop
    // a redirect comes from.
    static bool Allows(std::string_view url, bool isRedirect, std::string_view fromUrl, std::string& why);
};

}  // namespace kubrin
