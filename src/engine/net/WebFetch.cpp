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
    if (r && !mHeadersRead) {
        mHeadersRead = true;
        if (r->Completed()) {
            for (const auto& [name, value] : r->headers) mHeaders[name] = value;
            mHeaders["STATUS"] = r->statusLine;
        }
    }
    return mHeaders;
}

std::span<const uint8_t> WebFetch::Bytes() const {
    const HttpResponse* r = Done();
    return r ? std::span<const uint8_t>(r->body) : std::span<const uint8_t>();
}

std::string WebFetch::Text() const {
    const HttpResponse* r = Done();
    return r ? r->Text() : std::string();
}

std::string WebFetch::Error() const {
    const HttpResponse* r = Done();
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
    auto texture = std::make_shared<Texture2D>(
        image.width, image.height, image.channels == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24, false);
    if (!texture->LoadRawTextureData(image.pixels)) return nullptr;
    texture->Apply(false, !readable);
    return texture;
}

void WebFetch::Dispose() {
    if (mTransfer) mTransfer->Abort();
    mTransfer.reset();
}

}  // namespace kubrin
