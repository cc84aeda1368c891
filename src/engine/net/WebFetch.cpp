/*
 * Starts one HttpClient transfer in the constructor and exposes its result through getters that
 * never block. The getters for the answer go through Done(), which gives null until the worker has
 * raised the done flag, so an early call returns an empty value. Dispose drops the transfer, after
 * which they again act as if nothing had arrived.
 */
#include "engine/net/WebFetch.h"

#include "engine/render/Texture2D.h"

namespace kubrin {

WebFetch::WebFetch(std::string url, Options options) : mUrl(std::move(url)) {
    HttpRequestSpec spec;
    spec.url = mUrl;
    spec.limits = options.limits;
    spec.decodeImage = options.decodeImage;
    mTransfer = HttpClient::Start(std::move(spec));
}

WebFetch::~WebFetch() {
    Dispose();
}

bool WebFetch::IsDone() const {
    // A disposed fetch counts as done, otherwise a routine awaiting it would wait forever.
    return !mTransfer || mTransfer->IsDone();
}

float WebFetch::Progress() const {
    return mTransfer ? mTransfer->Progress() : 0.0f;
}

const HttpResponse* WebFetch::Done() const {
    return mTransfer && mTransfer->IsDone() ? &mTransfer->Response() : nullptr;
}

const std::map<std::string, std::string>& WebFetch::ResponseHeaders() const {
    const HttpResponse* r = Done();
    // Copied once, on the first call after the end, so headers read before Dispose outlive it and
    // unread ones are lost. A repeated name keeps its last value.
    if (r && !mHeadersRead) {
        mHeadersRead = true;
        if (r->Completed()) {
            for (const auto& [name, value] : r->headers) mHeaders[name] = value;
            mHeaders["STATUS"] = StatusLineWithReason(r->statusLine, r->status);
        }
    }
    return mHeaders;
}

std::span<const uint8_t> WebFetch::Bytes() const {
    const HttpResponse* r = Done();
    // The span points into the transfer's response, so don't use it after Dispose.
    return r ? std::span<const uint8_t>(r->body) : std::span<const uint8_t>();
}

std::string WebFetch::Text() const {
    const HttpResponse* r = Done();
    return r ? r->Text() : std::string();
}

std::string WebFetch::Error() const {
    const HttpResponse* r = Done();
    // Tested before r, which is null both when disposed and when still running. A running fetch
    // gives an empty string too, so check IsDone first.
    if (!mTransfer) return "disposed";
    if (!r) return {};
    if (!r->Completed()) return r->error.empty() ? HttpOutcomeName(r->outcome) : r->error;
    if (r->status >= 200 && r->status < 300) return {};
    // "HTTP/1.1 404 Not Found" -> "404 Not Found"
    const auto space = r->statusLine.find(' ');
    return space == std::string::npos ? std::to_string(r->status) : r->statusLine.substr(space + 1);
}

std::shared_ptr<Texture2D> WebFetch::GetTexture(bool readable) const {
    const HttpResponse* r = Done();
    if (!r || !r->image) return nullptr;
    const DecodedImage& image = *r->image;
    // Each call builds a new texture.
    auto texture = std::make_shared<Texture2D>(
        image.width, image.height, image.channels == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24, false);
    if (!texture->LoadRawTextureData(image.pixels)) return nullptr;
    texture->Apply(false, !readable);
    return texture;
}

std::string WebFetch::StatusLineWithReason(const std::string& statusLine, int status) {
    int words = 0;
    bool inWord = false;
    for (char c : statusLine) {
        if (c != ' ' && !inWord) ++words;
        inWord = c != ' ';
    }
    // "HTTP/1.1 404 Not Found" has four words and stays as it is; "HTTP/2 200" has two and becomes
    // "HTTP/2 200 OK".
    if (words >= 3) return statusLine;
    const char* reason = "Unknown";
    switch (status) {
        case 200: reason = "OK"; break;
        case 201: reason = "Created"; break;
        case 204: reason = "No Content"; break;
        case 206: reason = "Partial Content"; break;
        case 304: reason = "Not Modified"; break;
        case 400: reason = "Bad Request"; break;
        case 401: reason = "Unauthorized"; break;
        case 403: reason = "Forbidden"; break;
        case 404: reason = "Not Found"; break;
        case 500: reason = "Internal Server Error"; break;
        case 502: reason = "Bad Gateway"; break;
        case 503: reason = "Service Unavailable"; break;
        default: break;
    }
    std::string line = statusLine;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // With the code missing too, "HTTP/2" and 404 give "HTTP/2 404 Not Found".
    if (words < 2) line = (line.empty() ? std::string("HTTP/1.1") : line) + " " + std::to_string(status);
    return line + " " + reason;
}

void WebFetch::Dispose() {
    // Abort has to come before the reset, which gives up the handle; a second call finds null and
    // does nothing.
    if (mTransfer) mTransfer->Abort();
    mTransfer.reset();
}

}  // namespace kubrin
