/*
 * Runs http, https and file transfers on one background thread that drives a curl multi handle.
 * HttpClient::Start checks the URL against HttpPolicy and queues the job. The worker then
 * configures a curl handle, collects headers and body through callbacks, and follows redirects
 * itself so that each hop passes the policy again. Finishing moves the response into the shared
 * HttpTransfer and then sets its done flag, so the response is to be read only after that flag.
 * The plain-http host list is shared between threads under its own lock.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace kubrin {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The size check comes first because std::equal takes its length from a alone and would read past
// a shorter b. The casts are needed because tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns a view into the same characters, so the caller's buffer must outlive it. Line ends are
// stripped only at the back, where curl's header lines carry them.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

struct ParsedUrl {
    std::string scheme;   // lower case
    std::string host;     // as curl reports it ("[::1]" for IPv6)
};

// Fills why only on failure. On failure out may be partly filled, so callers should use it only
// after true.
bool ParseUrl(std::string_view url, ParsedUrl& out, std::string& why) {
    CURLU* u = curl_url();
    if (!u) {
        why = "out of memory";
        return false;
    }
    // curl needs a terminated string, which a string_view doesn't promise. With no flags given,
    // curl rejects a URL that lacks a scheme instead of guessing one.
    const std::string text(url);
    bool ok = curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    if (ok) ok = curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    if (ok) {
        out.scheme = scheme;
        std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // A file URL normally has no host, so asking for one would turn a valid URL into a
        // failure.
        if (out.scheme != "file") ok = curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
        if (host) out.host = host;
    }
    // Both pointers start as null and curl_free accepts null, so this cleanup also serves the
    // paths that failed early.
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    if (!ok) why = "not a valid URL: " + text;
    return ok;
}

// Hosts that plain http may reach besides loopback (the developer flag). Read
// by the worker for redirects, hence the lock.
std::mutex sPlainHttpMutex;
// Guarded by sPlainHttpMutex. Hosts may appear more than once, which doesn't affect lookups.
std::vector<std::string> sPlainHttpHosts;

// Loopback is decided without the lock. Otherwise the whole host name has to match, ignoring case:
// allowing "dev.local" doesn't admit "api.dev.local".
bool PlainHttpAllowed(const std::string& host) {
    if (HttpPolicy::IsLoopbackHost(host)) return true;
    std::lock_guard lock(sPlainHttpMutex);
    return std::any_of(sPlainHttpHosts.begin(), sPlainHttpHosts.end(),
                       [&](const std::string& h) { return EqualsIgnoreCase(h, host); });
}

// [SECTION] The worker

struct Active {
    // Shared with the caller until Finish resets it, after which the worker no longer keeps the
    // transfer alive.
    std::shared_ptr<HttpTransfer> transfer;
    HttpRequestSpec spec;
    // Doubles as the life sign: null means finished, and Sweep removes the entry.
    CURL* easy = nullptr;
    // curl keeps a pointer to this list rather than a copy, so it is freed only after the easy
    // handle.
    curl_slist* headers = nullptr;
    std::string url;                  // the current hop
    int32_t redirects = 0;
    // Covers all hops together; the maximum value means no limit.
    SteadyClock::time_point deadline = SteadyClock::time_point::max();
    // Set by OnBody so that Ended can tell its deliberate stop from other write errors.
    bool tooLarge = false;
    bool isFile = false;
    HttpResponse response;
    // curl writes here while the transfer runs, so an Active must not move in memory. Holding it
    // by unique_ptr ensures that even when the containers rearrange.
    char errorText[CURL_ERROR_SIZE] = {};
};

}  // namespace

struct HttpWorkerAccess {
    static HttpResponse& ResponseOf(HttpTransfer& t) { return t.mResponse; }
    // The release store makes the finished response visible to a thread that reads the flag with
    // acquire. It must therefore come after the last write to the response.
    static void Publish(HttpTransfer& t) { t.mDone.store(true, std::memory_order_release); }
    // Relaxed is enough because the flag carries no other data with it.
    static bool AbortRequested(const HttpTransfer& t) { return t.mAbortRequested.load(std::memory_order_relaxed); }
    static void SetProgress(HttpTransfer& t, float p) { t.mProgress.store(p, std::memory_order_relaxed); }
    static std::shared_ptr<HttpTransfer> Make(std::string url) {
        return std::shared_ptr<HttpTransfer>(new HttpTransfer(std::move(url)));
    }
};

namespace {

using Access = HttpWorkerAccess;

// Owns the curl multi handle and the thread that drives it. Other threads only queue jobs, wake
// the poll or read the counter; the active list belongs to the loop.
class Worker {
public:
    Worker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        mMulti = curl_multi_init();
        // As browsers do: a few connections per host, reused, rather than a
        // burst of handshakes that a small server's accept queue drops.
        curl_multi_setopt(mMulti, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        // Started last in the constructor body, when the multi handle and the members declared
        // after mThread are all ready for Loop.
        mThread = std::thread([this] { Loop(); });
    }

    // The order matters: set the flag, wake the thread from its poll, and join it before the multi
    // handle it uses is destroyed.
    ~Worker() {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        curl_multi_wakeup(mMulti);
        if (mThread.joinable()) mThread.join();
        curl_multi_cleanup(mMulti);
        curl_global_cleanup();
    }

    void Submit(std::unique_ptr<Active> active) {
        // Counted before queueing. Otherwise the worker could finish the job first and take the
        // unsigned counter below zero.
        mInFlight.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard lock(mMutex);
            mQueue.push_back(std::move(active));
        }
        curl_multi_wakeup(mMulti);
    }

    void Wake() { curl_multi_wakeup(mMulti); }
    std::size_t InFlight() const { return mInFlight.load(std::memory_order_relaxed); }

private:
    // Each round takes in new jobs, handles aborts, lets curl work, deals with ended transfers and
    // then sleeps. Finished entries stay in the list until Sweep, so no loop over mActive loses
    // elements under its feet.
    void Loop() {
        for (;;) {
            std::deque<std::unique_ptr<Active>> fresh;
            bool stopping = false;
            {
                std::lock_guard lock(mMutex);
                // Swapping empties the queue in one step, so the lock isn't held while transfers
                // are set up.
                fresh.swap(mQueue);
                stopping = mStopping;
            }
            for (auto& a : fresh) {
                Active& ref = *a;
                // Moving the pointer leaves the Active where it is, so ref stays valid. Begin may
                // finish the job at once, and Sweep then collects it.
                mActive.push_back(std::move(a));
                Begin(ref);
            }
            // Checked after the fresh jobs were begun, so those are finished as aborted too and
            // their callers aren't left waiting.
            if (stopping) {
                for (auto& a : mActive)
                    if (a->easy) Finish(*a, HttpOutcome::Aborted, "the HTTP client shut down");
                Sweep();
                return;
            }
            // Catches aborts of transfers for which curl is not calling OnProgress just now.
            // Testing easy first matters, because Finish leaves transfer null.
            for (auto& a : mActive)
                if (a->easy && Access::AbortRequested(*a->transfer)) Finish(*a, HttpOutcome::Aborted, "aborted");
            int running = 0;
            curl_multi_perform(mMulti, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(mMulti, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Ended takes the result by value, since the message is no longer valid once the
                // handle is removed. It may finish the transfer or start its next hop.
                for (auto& a : mActive)
                    if (a->easy == msg->easy_handle) {
                        Ended(*a, msg->data.result);
                        break;
                    }
            }
            Sweep();
            // Sleeps until a socket is ready, Wake is called or 250 ms have passed.
            curl_multi_poll(mMulti, nullptr, 0, 250, nullptr);
        }
    }

    void Sweep() {
        std::erase_if(mActive, [](const auto& a) { return a->easy == nullptr; });
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto& a = *static_cast<Active*>(user);
        const size_t n = size * count;
        // The whole block is refused if it would cross the limit: with 900 bytes held and a limit
        // of 1000, a block of 100 is kept and one of 200 ends the transfer. This also covers
        // answers that don't state their size in advance.
        if (int64_t(a.response.body.size() + n) > a.spec.limits.maxBodyBytes) {
            a.tooLarge = true;
            return 0;   // curl ends the transfer with a write error
        }
        a.response.body.insert(a.response.body.end(), data, data + n);
        return n;
    }

    // curl passes one header line at a time, the status line and the closing blank line included.
    // The blank line has no colon and is skipped.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto& a = *static_cast<Active*>(user);
        const size_t n = size * count;
        const std::string_view line = Trim(std::string_view(data, n));
        if (line.starts_with("HTTP/")) {   // a new answer (after 100 Continue or a redirect hop)
            a.response.statusLine = std::string(line);
            a.response.headers.clear();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            a.response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                            std::string(Trim(line.substr(colon + 1))));
        }
        return n;
    }

    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        auto& a = *static_cast<Active*>(user);
        // A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which Ended reports as
        // aborted.
        if (Access::AbortRequested(*a.transfer)) return 1;
        // The total is 0 while the size is unknown, and progress then stays as it was.
        if (dlTotal > 0) Access::SetProgress(*a.transfer, std::min(1.0f, float(double(dlNow) / double(dlTotal))));
        return 0;
    }

    // Sets up what stays the same over all hops; StartHop adds what changes. curl keeps raw
    // pointers to a, so it must stay alive until Finish.
    void Begin(Active& a) {
        a.easy = curl_easy_init();
        if (!a.easy) return Finish(a, HttpOutcome::Failed, "could not make a transfer (out of memory)");
        CURL* e = a.easy;
        curl_easy_setopt(e, CURLOPT_PRIVATE, &a);
        // Keeps curl from using signals for timeouts, which don't mix with threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a.errorText);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);   // every hop goes through our policy
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, a.isFile ? "file" : "http,https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // At least 1, because curl reads 0 as its own default timeout.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, a.spec.limits.connectTimeoutMs)));
        if (a.spec.limits.stallTimeoutMs > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // curl takes whole seconds here: 2500 ms becomes 2, and 400 ms would become 0, which
            // switches the check off, so it is raised to 1.
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(std::max(1, a.spec.limits.stallTimeoutMs / 1000)));
        }
        // Stops early when the announced size is too large; OnBody enforces the limit on what
        // really arrives.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(a.spec.limits.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &a);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Worker::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &a);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &a);
        for (const auto& [name, value] : a.spec.headers) {
            // curl's notation for a header with no value is "Name;". With "Name:" it would leave
            // the header out.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            a.headers = curl_slist_append(a.headers, line.c_str());
        }
        if (a.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, a.headers);
        // Set once, so redirects share the budget. The clock starts when the worker takes the job,
        // not when the caller queued it.
        if (a.spec.limits.totalTimeoutMs > 0)
            a.deadline = SteadyClock::now() + std::chrono::milliseconds(a.spec.limits.totalTimeoutMs);
        SetMethod(a);
        StartHop(a);
    }

    // A GET that has a body goes to the last branch, where its name is set over curl's POST
    // handling.
    void SetMethod(Active& a) {
        CURL* e = a.easy;
        const std::string& m = a.spec.method;
        if (m == "GET" && a.spec.body.empty()) {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (m == "HEAD") {
            // Without this curl would wait for a body that an answer to HEAD never has.
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (m != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
            // The explicit size allows zero bytes in the body. curl doesn't copy the data, so
            // spec.body must stay unchanged while the transfer runs.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(a.spec.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, a.spec.body.data());
        }
    }

    // (Re)starts the transfer at a.url with what is left of the time budget.
    bool StartHop(Active& a) {
        curl_easy_setopt(a.easy, CURLOPT_URL, a.url.c_str());
        if (a.deadline != SteadyClock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(a.deadline - SteadyClock::now());
            // Must end here, since curl takes a timeout of 0 as no limit. With a limit of 10000 ms
            // and 7500 used, the next hop gets 2500.
            if (left.count() <= 0) {
                Finish(a, HttpOutcome::TimedOut, "the transfer took longer than its time limit");
                return false;
            }
            curl_easy_setopt(a.easy, CURLOPT_TIMEOUT_MS, long(left.count()));
        }
        // Drops what the previous hop left, so a redirect's own body doesn't end up in front of
        // the final answer.
        a.response.statusLine.clear();
        a.response.headers.clear();
        a.response.body.clear();
        a.errorText[0] = '\0';
        if (curl_multi_add_handle(mMulti, a.easy) != CURLM_OK) {
            Finish(a, HttpOutcome::Failed, "could not start the transfer");
            return false;
        }
        return true;
    }

    void Ended(Active& a, CURLcode code) {
        // Taken out of the multi handle first, because a redirect adds the same easy handle again.
        curl_multi_remove_handle(mMulti, a.easy);
        switch (code) {
            case CURLE_OK: break;
            case CURLE_OPERATION_TIMEDOUT:
                return Finish(a, HttpOutcome::TimedOut, "the transfer took longer than its time limit");
            case CURLE_FILESIZE_EXCEEDED:
                return Finish(a, HttpOutcome::TooLarge, "the answer is larger than " +
                                                            std::to_string(a.spec.limits.maxBodyBytes) + " bytes");
            case CURLE_ABORTED_BY_CALLBACK: return Finish(a, HttpOutcome::Aborted, "aborted");
            case CURLE_WRITE_ERROR:
                if (a.tooLarge)
                    return Finish(a, HttpOutcome::TooLarge,
                                  "the answer is larger than " + std::to_string(a.spec.limits.maxBodyBytes) + " bytes");
                // A write error that OnBody didn't cause is reported like other curl failures.
                [[fallthrough]];
            default: {
                std::string why = curl_easy_strerror(code);
                if (a.errorText[0]) why += std::string(": ") + a.errorText;
                return Finish(a, HttpOutcome::Failed, why);
            }
        }
        long status = 0;
        curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &status);
        // A file transfer has no HTTP status, so success is given as 200 for callers that check
        // it.
        if (a.isFile) {
            a.response.status = 200;
            a.response.statusLine = "HTTP/1.1 200 OK";
            return Finish(a, HttpOutcome::Completed, "");
        }
        a.response.status = int32_t(status);
        char* location = nullptr;
        // With automatic following off, curl still reports the target as an absolute URL. The
        // pointer belongs to the handle, and Redirect receives its own string copy. A 3xx without
        // a target, such as 304, counts as completed.
        curl_easy_getinfo(a.easy, CURLINFO_REDIRECT_URL, &location);
        if (status >= 300 && status < 400 && location && *location) return Redirect(a, int32_t(status), location);
        Finish(a, HttpOutcome::Completed, "");
    }

    void Redirect(Active& a, int32_t status, const std::string& to) {
        // With a limit of 5 the fifth redirect is followed and the sixth fails; 0 refuses the
        // first.
        if (a.redirects >= a.spec.limits.maxRedirects)
            return Finish(a, HttpOutcome::Failed,
                          "more than " + std::to_string(a.spec.limits.maxRedirects) + " redirects");
        std::string why;
        // Has to run while a.url is still the hop that sent the redirect, because the policy
        // compares both schemes.
        if (!HttpPolicy::Allows(to, true, a.url, why)) return Finish(a, HttpOutcome::Failed, "redirect refused: " + why);
        ++a.redirects;
        a.url = to;
        // As browsers do: a 303, or a 301/302 after a POST, continues as a GET without the body.
        if (status == 303 || ((status == 301 || status == 302) && a.spec.method == "POST")) {
            a.spec.method = "GET";
            a.spec.body.clear();
            // Clears a custom method such as PUT, which would otherwise be sent in place of GET.
            // Other redirects, 307 and 308 among them, keep method and body.
            curl_easy_setopt(a.easy, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(a.easy, CURLOPT_HTTPGET, 1L);
        }
        StartHop(a);
    }

    // The common end of each transfer on the worker: complete the response, release curl's
    // resources, hand the result over and publish it. Nothing may touch the response after that,
    // as the caller may be reading it.
    void Finish(Active& a, HttpOutcome outcome, std::string error) {
        HttpResponse& r = a.response;
        r.outcome = outcome;
        r.error = std::move(error);
        r.finalUrl = a.url;
        if (a.spec.decodeImage && outcome == HttpOutcome::Completed && r.status >= 200 && r.status < 300) {
            // On this thread: the pictures fetched this way are previews of a
            // few hundred kB, which decode in a few milliseconds.
            DecodedImage image;
            // A decoding failure leaves the outcome as completed and shows only in imageError.
            if (ImageCodec::Decode(r.body, image, r.imageError)) r.image = std::move(image);
        }
        if (a.easy) {
            // Needed when a running transfer is aborted, since a handle must leave the multi
            // handle before cleanup. If Ended has already removed it, curl accepts the second
            // call.
            curl_multi_remove_handle(mMulti, a.easy);
            curl_easy_cleanup(a.easy);
        }
        a.easy = nullptr;
        curl_slist_free_all(a.headers);
        a.headers = nullptr;
        if (outcome == HttpOutcome::Completed) Access::SetProgress(*a.transfer, 1.0f);
        Access::ResponseOf(*a.transfer) = std::move(r);
        // Lowered before publishing, so a caller that sees the transfer done doesn't still find it
        // counted.
        mInFlight.fetch_sub(1, std::memory_order_relaxed);
        Access::Publish(*a.transfer);
        a.transfer.reset();
    }

    CURLM* mMulti = nullptr;
    std::thread mThread;
    std::mutex mMutex;                                 // guards the two fields below
    std::deque<std::unique_ptr<Active>> mQueue;
    bool mStopping = false;
    std::vector<std::unique_ptr<Active>> mActive;      // worker thread only
    std::atomic<std::size_t> mInFlight{0};
};

Worker& TheWorker() {
    // Built on first use, which the language makes thread-safe, and destroyed at program exit,
    // where the destructor joins the thread.
    static Worker worker;
    return worker;
}

// Stands in for the response until a transfer is done, so Response can return a reference without
// exposing one still being written.
const HttpResponse kEmptyResponse{};

}  // namespace

// [SECTION] HttpResponse, HttpTransfer

const char* HttpOutcomeName(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Completed: return "completed";
        case HttpOutcome::Failed: return "failed";
        case HttpOutcome::TimedOut: return "timed out";
        case HttpOutcome::Aborted: return "aborted";
        case HttpOutcome::TooLarge: return "too large";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Returns the first match, or null if there is none. The pointer leads into this response and is
// valid only as long as its headers stay unchanged.
const std::string* HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoreCase(key, name)) return &value;
    return nullptr;
}

const HttpResponse& HttpTransfer::Response() const {
    return IsDone() ? mResponse : kEmptyResponse;
}

void HttpTransfer::Abort() {
    // The exchange lets only the first call wake the worker. Abort returns at once; the outcome
    // follows later, and a transfer that completes first keeps its result.
    if (IsDone() || mAbortRequested.exchange(true)) return;
    TheWorker().Wake();
}

// [SECTION] HttpClient

std::shared_ptr<HttpTransfer> HttpClient::Start(HttpRequestSpec spec) {
    // Copies the URL, as does the line for active->url, because spec is moved away further down.
    auto transfer = Access::Make(spec.url);
    auto active = std::make_unique<Active>();
    active->url = spec.url;
    std::string why;
    ParsedUrl parsed;
    const bool allowed = HttpPolicy::Allows(spec.url, false, {}, why);
    if (allowed && ParseUrl(spec.url, parsed, why)) active->isFile = parsed.scheme == "file";
    active->spec = std::move(spec);
    active->transfer = transfer;
    Worker& worker = TheWorker();
    if (!allowed) {
        // A refused URL still yields a transfer, already done and failed, so callers have one way
        // to read errors. No other thread knows it yet, so it can be filled in here, and it is
        // never counted as in flight.
        HttpResponse& r = Access::ResponseOf(*transfer);
        r.outcome = HttpOutcome::Failed;
        r.error = why;
        r.finalUrl = transfer->Url();
        Access::Publish(*transfer);
        return transfer;
    }
    worker.Submit(std::move(active));
    return transfer;
}

std::size_t HttpClient::InFlight() {
    return TheWorker().InFlight();
}

// [SECTION] HttpPolicy

void HttpPolicy::AllowPlainHttp(std::string host) {
    // The host must have the form ParseUrl reports, without scheme or port. The change also
    // applies to redirects of transfers already running.
    std::lock_guard lock(sPlainHttpMutex);
    sPlainHttpHosts.push_back(std::move(host));
}

void HttpPolicy::ClearPlainHttpHosts() {
    std::lock_guard lock(sPlainHttpMutex);
    sPlainHttpHosts.clear();
}

bool HttpPolicy::IsLoopbackHost(std::string_view host) {
    if (EqualsIgnoreCase(host, "localhost") || host == "::1" || host == "[::1]") return true;
    // 127.0.0.0/8 in dotted-quad form.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        // The last part has no dot, so min turns npos into the end of the text and start then
        // moves past it, ending the loop. "127.0.0." leaves start at the end, where the empty part
        // is refused.
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view part = host.substr(start, dot - start);
        // At most three digits also keeps stoi below from going out of range.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        if (std::stoi(std::string(part)) > 255) return false;
        ++parts;
        start = dot + 1;
    }
    // Shortened forms are refused: "127.1" has two parts.
    return parts == 4;
}

// Judges a first request or a redirect hop, and sets why when it refuses. fromUrl matters only for
// redirects.
bool HttpPolicy::Allows(std::string_view url, bool isRedirect, std::string_view fromUrl, std::string& why) {
    ParsedUrl to;
    if (!ParseUrl(url, to, why)) return false;
    if (to.scheme == "file") {
        if (isRedirect) why = "a redirect may not lead to a local file";
        return !isRedirect;
    }
    if (to.scheme == "https") return true;
    // Meets schemes curl knows but this client doesn't use; those unknown to the curl build
    // already fail in ParseUrl.
    if (to.scheme != "http") {
        why = "unsupported scheme " + to.scheme + ": " + std::string(url);
        return false;
    }
    if (isRedirect) {
        ParsedUrl from;
        std::string ignored;
        // Comes before the host check, so a step down from https is refused even to a loopback
        // host. If fromUrl can't be parsed, the host check alone decides.
        if (ParseUrl(fromUrl, from, ignored) && from.scheme == "https") {
            why = "a redirect from https to http: " + std::string(url);
            return false;
        }
    }
    if (!PlainHttpAllowed(to.host)) {
        why = "plain http is only for loopback hosts (or hosts allowed by the developer flag): " + std::string(url);
        return false;
    }
    return true;
}

}  // namespace kubrin
