/*
 * Runs HTTP requests in the background and delivers their results from an update loop. A Builder
 * gathers the settings and Build copies them into a shared request; Start turns that into an
 * HttpRequestSpec, begins the transfer and adds the request to RequestHandler. The handler's
 * Update polls its list, takes each finished result, removes the request and runs its callbacks.
 * Callbacks therefore run inside Update, not inside Start. The timeout and the handler instance
 * are shared by all requests.
 */
#include "net/AsyncHttpRequest.h"

#include <algorithm>
#include <stdexcept>

#include "engine/net/HttpClient.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/KeptScript.h"

namespace kubrin {

namespace {
int32_t sRequestTimeoutMs = AsyncHttpRequest::REQUEST_TIMEOUT;
}

// Start reads the value, so a change affects requests started afterwards and not those already
// running. The registered function puts the default back when the singletons are reset.
void AsyncHttpRequest::SetRequestTimeout(int32_t milliseconds) {
    sRequestTimeoutMs = milliseconds;
    Singletons::Register(&sRequestTimeoutMs, [] { sRequestTimeoutMs = REQUEST_TIMEOUT; });
}

int32_t AsyncHttpRequest::RequestTimeout() {
    return sRequestTimeoutMs;
}

// [SECTION] Builder

AsyncHttpRequest::Builder& AsyncHttpRequest::Builder::SetHeader(std::string key, std::string value) {
    headers.Set(std::move(key), std::move(value));
    return *this;
}

AsyncHttpRequest::Builder& AsyncHttpRequest::Builder::SetMethod(std::string m) {
    method = std::move(m);
    return *this;
}

AsyncHttpRequest::Builder& AsyncHttpRequest::Builder::SetQueryArgs(StringMap queryArgs) {
    args = std::move(queryArgs);
    return *this;
}

AsyncHttpRequest::Builder& AsyncHttpRequest::Builder::SetBody(std::vector<uint8_t> bytes) {
    body = std::move(bytes);
    return *this;
}

AsyncHttpRequest::Builder& AsyncHttpRequest::Builder::AddCallback(OnRequestCallBack callback) {
    callbacks.push_back(std::move(callback));
    return *this;
}

// Everything is copied, so the builder can be changed and built again without touching earlier
// requests. An empty method throws std::logic_error before a request is created.
std::shared_ptr<AsyncHttpRequest> AsyncHttpRequest::Builder::Build() const {
    if (method.empty()) throw std::logic_error("Http method not set");
    std::shared_ptr<AsyncHttpRequest> request(new AsyncHttpRequest());
    request->mRequest.url = args.empty() ? url : CombineUrlArgs(url, args);
    request->mRequest.method = method;
    for (const auto& [key, value] : headers) {
        // The comparison is exact: only the spelling "Content-type" is moved to contentType, which
        // Start sends as "Content-Type". Other keys go through as ordinary headers.
        if (key == "Content-type")
            request->mRequest.contentType = value;
        else
            request->mRequest.headers.Set(key, value);
    }
    request->mRequestBody = body;
    request->mCallbacks = callbacks;
    return request;
}

// [SECTION] The request

void AsyncHttpRequest::AddCallback(OnRequestCallBack callback) {
    mCallbacks.push_back(std::move(callback));
}

void AsyncHttpRequest::SetCallbacks(std::vector<OnRequestCallBack> callbacks) {
    mCallbacks = std::move(callbacks);
}

void AsyncHttpRequest::SetBody(std::vector<uint8_t> bytes) {
    mRequestBody = std::move(bytes);
}

// Stays true after TakeResult has released the transfer, because mResult is set by then. It can be
// true before the callbacks have run, as those wait for the handler's Update.
bool AsyncHttpRequest::IsDone() const {
    return mResult.has_value() || (mTransfer && mTransfer->IsDone());
}

void AsyncHttpRequest::Start() {
    if (mStarted) {
        Log::Error("AsyncHttpRequest", "a request was started twice: " + mRequest.url);
        return;
    }
    // Never cleared here, so a request can be started only once, even after it has finished;
    // sending it again takes a new Build.
    mStarted = true;
    // The dispatcher holds the request until its callbacks have run.
    RequestHandler* handler = RequestHandler::Instance();
    if (!handler) Log::Error("AsyncHttpRequest", "no engine to dispatch the result of " + mRequest.url);
    HttpRequestSpec spec;
    spec.url = mRequest.url;
    spec.method = mRequest.method;
    for (const auto& [key, value] : mRequest.headers) spec.headers.emplace_back(key, value);
    if (!mRequest.contentType.empty()) spec.headers.emplace_back("Content-Type", mRequest.contentType);
    if (mRequestBody) spec.body = *mRequestBody;
    spec.limits.totalTimeoutMs = sRequestTimeoutMs;
    // Connecting may not outlast the whole request: with a total of 3000 and a connect limit of
    // 10000 the limit becomes 3000, while a total of 20000 leaves it at 10000.
    spec.limits.connectTimeoutMs = std::min(spec.limits.connectTimeoutMs, sRequestTimeoutMs);
    mTransfer = HttpClient::Start(std::move(spec));
    if (handler) handler->Add(shared_from_this());   // the builder makes every request shared
}

// Does nothing before Start or once the result has been taken, since there is no transfer then.
// The request stays in the handler's list and its callbacks are kept.
void AsyncHttpRequest::Cancel() {
    if (mTransfer) mTransfer->Abort();
}

RequestResult AsyncHttpRequest::ToResult(const HttpResponse& response) {
    RequestResult result;
    if (response.Completed() && response.status > 0) {
        // The 2xx codes all become STATUS_SUCCESS, so 204 is reported like 200, while 404 stays
        // 404 and keeps its body text. A transfer that did not complete leaves the result at its
        // defaults.
        const bool success = response.status >= 200 && response.status < 300;
        result.statusCode = success ? RequestResult::STATUS_SUCCESS : response.status;
        result.data = response.Text();
    }
    return result;
}

bool AsyncHttpRequest::TakeResult() {
    if (mResult) return true;
    if (!mTransfer || !mTransfer->IsDone()) return false;
    const HttpResponse& response = mTransfer->Response();
    // The order matters: LogTransfer reads mResult, and response may refer into the transfer, so
    // the reset comes last.
    mResult = ToResult(response);
    LogTransfer(response);
    mTransfer.reset();
    return true;
}

void AsyncHttpRequest::LogTransfer(const HttpResponse& response) const {
    std::string text = "[AsyncHttpRequest]\nurl : " + mRequest.url + "\nmethod : " + mRequest.method;
    if (!mRequest.headers.empty() || !mRequest.contentType.empty()) {
        text += "\nheaders :";
        if (!mRequest.contentType.empty()) text += " Content-type=" + mRequest.contentType;
        for (const auto& [key, value] : mRequest.headers) text += " " + key + "=" + value;
    }
    if (mRequestBody && !mRequestBody->empty())
        text += "\nbody : " + std::string(mRequestBody->begin(), mRequestBody->end());
    if (response.Completed()) {
        // Logs the status as received, so a 204 shows as 204 although the result holds
        // STATUS_SUCCESS.
        text += "\ndata : " + mResult->data + "\ncode : " + std::to_string(response.status) + " " + response.statusLine;
    } else if (response.outcome == HttpOutcome::TimedOut) {
        text += "\nRequest time out";
    } else {
        text += std::string("\nfailure : ") + HttpOutcomeName(response.outcome) + " " + response.error;
    }
    Log::Info("", text);
}

void AsyncHttpRequest::Dispatch() {
    // Copied: a callback may add callbacks or drop the request.
    const std::vector<OnRequestCallBack> callbacks = mCallbacks;
    // mResult must be set, which Update ensures by dispatching only after TakeResult returned
    // true. A callback added during this loop is not run, because the copy was taken before it.
    const RequestResult result = *mResult;
    for (const auto& callback : callbacks)
        if (callback) callback(result);
}

// [SECTION] RequestHandler

RequestHandler* RequestHandler::sInstance = nullptr;

// Can still return null when the component could not be added, so Start checks the pointer before
// using it.
RequestHandler* RequestHandler::Instance() {
    if (!sInstance) AddOnKeptNode<RequestHandler>(NAME_OBJ);   // Awake stores the instance
    return sInstance;
}

void RequestHandler::Awake() {
    sInstance = this;
    Singletons::Track(sInstance);
}

void RequestHandler::OnDestroy() {
    // The check keeps a handler destroyed late from clearing the pointer to a newer one.
    if (sInstance == this) sInstance = nullptr;
}

void RequestHandler::Add(std::shared_ptr<AsyncHttpRequest> request) {
    // Null requests are kept out because Update dereferences each entry without a check.
    if (request) mRequests.push_back(std::move(request));
}

void RequestHandler::Update() {
    // A callback may start requests (appended, seen by this walk) but never
    // reorders the list.
    for (std::size_t i = 0; i < mRequests.size();) {
        if (!mRequests[i]->TakeResult()) {
            ++i;
            continue;
        }
        // The request leaves the list before its callbacks run, and the local pointer keeps it
        // alive through Dispatch. The index stays put because the next entry slides into its
        // place: with A done, B pending and C done, A is dispatched at 0, B is passed at 0, C is
        // dispatched at 1, and B remains. An index also survives the reallocation that an append
        // may cause, which an iterator would not.
        std::shared_ptr<AsyncHttpRequest> request = std::move(mRequests[i]);
        mRequests.erase(mRequests.begin() + std::ptrdiff_t(i));
        request->Dispatch();
    }
}

}  // namespace kubrin
