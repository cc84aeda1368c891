#pragma once
// AsyncHttpRequest: every call to the game's web services.
//
//   AsyncHttpRequest::Builder(ServerAddresses::Get().versionService + "/api/v1/product/versions")
//       .SetMethod(AsyncHttpRequest::GET)
//       .SetQueryArgs(args)                         // joined by CombineUrlArgs
//       .SetHeader("Content-type", "application/json")
//       .AddCallback([](const RequestResult& r) { ... })
//       .Build()->Start();
//
// The transfer runs on the HTTP client's worker, with a whole-request limit
// of REQUEST_TIMEOUT ms (the watch that aborts a transfer that takes too
// long). RequestHandler, a script on a kept node "RequestHandler", hands each
// finished request to its callbacks on the main thread, once per frame, in
// the order the requests were started. A request always ends with a result,
// failures included (see RequestResult).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Script.h"
#include "net/RequestResult.h"
#include "net/StringMap.h"

namespace kubrin {

class HttpTransfer;
struct HttpResponse;

class AsyncHttpRequest : public std::enable_shared_from_this<AsyncHttpRequest> {
public:
    static constexpr const char* GET = "GET";
    static constexpr const char* POST = "POST";
    static constexpr int32_t REQUEST_TIMEOUT = 5000;   // ms

    // The watch in ms; tests shorten it. Singletons::ResetAll restores REQUEST_TIMEOUT.
    static void SetRequestTimeout(int32_t milliseconds);
    static int32_t RequestTimeout();

    class Builder {
    public:
        explicit Builder(std::string url) : url(std::move(url)) {}
        Builder& SetHeader(std::string key, std::string value);
        Builder& SetMethod(std::string method);
        Builder& SetQueryArgs(StringMap queryArgs);
        Builder& SetBody(std::vector<uint8_t> bytes);
        Builder& AddCallback(OnRequestCallBack callback);
        // Throws std::logic_error("Http method not set") without a method.
        std::shared_ptr<AsyncHttpRequest> Build() const;

        std::string method;
        std::string url;
        StringMap headers;
        StringMap args;
        std::vector<OnRequestCallBack> callbacks;
        std::optional<std::vector<uint8_t>> body;
    };

    // The platform request: what goes on the wire.
    struct Request {
        std::string url;
        std::string method;
        StringMap headers;
        std::string contentType;
    };

    void Start();                  // a second Start is ignored with an error
    void Cancel();                 // aborts; the request then ends with -1
    void AddCallback(OnRequestCallBack callback);
    void SetCallbacks(std::vector<OnRequestCallBack> callbacks);
    void SetBody(std::vector<uint8_t> bytes);
    bool IsDone() const;           // a result is there (delivered or waiting for the next dispatch)
    const std::string& GetUrl() const { return mRequest.url; }
    const Request& GetRequest() const { return mRequest; }
    const std::optional<RequestResult>& Result() const { return mResult; }

    // How a transfer's end reads as a result.
    static RequestResult ToResult(const HttpResponse& response);

private:
    friend class RequestHandler;
    AsyncHttpRequest() = default;
    bool TakeResult();             // main thread: the transfer's end into mResult, once
    void Dispatch();               // runs the callbacks with the result
    void LogTransfer(const HttpResponse& response) const;

    Request mRequest;
    std::optional<std::vector<uint8_t>> mRequestBody;
    std::optional<RequestResult> mResult;
    std::vector<OnRequestCallBack> mCallbacks;
    std::shared_ptr<HttpTransfer> mTransfer;   // the request state of the running transfer
    bool mStarted = false;
};

// The dispatcher: made on first use on a node that survives scene changes.
class RequestHandler : public Script {
public:
    static constexpr const char* NAME_OBJ = "RequestHandler";
    static RequestHandler* Instance();     // null without an engine
    void Add(std::shared_ptr<AsyncHttpRequest> request);
    std::size_t Pending() const { return mRequests.size(); }

    void Awake() override;
    void OnDestroy() override;

protected:
    void Update() override;

private:
    static RequestHandler* sInstance;
    std::vector<std::shared_ptr<AsyncHttpRequest>> mRequests;   // started, not yet dispatched, in start order
};

}  // namespace kubrin
