#pragma once
// WebFetch: one URL fetched in the background, awaited by a frame routine.
//
//   auto fetch = std::make_shared<WebFetch>("https://cdn.example/thumb.png", WebFetch::Options{.decodeImage = true});
//   co_await *fetch;                                  // a WaitObject: done, failed or disposed
//   if (fetch->Error().empty()) Use(fetch->Bytes());
//   fetch->ResponseHeaders().at("STATUS");            // "HTTP/1.1 200 OK"
//   auto tex = fetch->GetTexture(false);              // decoded on the worker; null if not a picture
//
// http(s):// and file:// URLs, under HttpClient's rules and limits. Response
// headers are there only when a whole answer arrived (a cut connection, a
// time-out or an oversize body leave them empty), so a broken transfer never
// reads as a complete one. Dispose (or the destructor) aborts a transfer
// still running.
#include <map>
#include <memory>
#include <span>
#include <string>

#include "engine/net/HttpClient.h"
#include "engine/runtime/Routine.h"

namespace kubrin {

class Texture2D;

class WebFetch : public WaitObject {
public:
    struct Options {
        bool decodeImage = false;
        HttpLimits limits = {};
    };

    explicit WebFetch(std::string url) : WebFetch(std::move(url), Options{}) {}
    WebFetch(std::string url, Options options);
    ~WebFetch() override;
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    bool keepWaiting() override { return !IsDone(); }

    const std::string& Url() const { return mUrl; }
    bool IsDone() const;             // ended, or disposed
    float Progress() const;          // 0..1

    // What arrived (empty until done). Names as received, plus "STATUS" with
    // the status line.
    const std::map<std::string, std::string>& ResponseHeaders() const;
    std::span<const uint8_t> Bytes() const;
    std::string Text() const;
    // Empty for a 2xx answer; "404 Not Found" for an error answer; else why
    // the transfer failed.
    std::string Error() const;
    // The answer decoded as a picture (Options::decodeImage); null when it
    // is not one. Not readable: its CPU pixels go once uploaded.
    std::shared_ptr<Texture2D> GetTexture(bool readable) const;

    void Dispose();

    // "STATUS" always has three words, as a status line parser expects:
    // HTTP/2 sends none ("HTTP/2 200"), so the standard reason is added.
    static std::string StatusLineWithReason(const std::string& statusLine, int status);

private:
    const HttpResponse* Done() const;

    std::string mUrl;
    std::shared_ptr<HttpTransfer> mTransfer;   // null once disposed
    mutable std::map<std::string, std::string> mHeaders;
    mutable bool mHeadersRead = false;
};

}  // namespace kubrin
