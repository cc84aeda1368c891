#include "ContentServer.h"

#include "ContentService.h"

#include <atomic>
#include <thread>

namespace kubrin::server {

ContentServer::ContentServer(ContentServerOptions options, HttpLogger logger)
    : mOptions(std::move(options)), mLogger(std::move(logger)) {}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Start(std::string& error) {
    auto catalog = Catalog::Load(mOptions.contentDir, error, mOptions.releasesFile);
    if (!catalog) return false;
    const int threads = mOptions.http.threads > 0 ? mOptions.http.threads
                                                  : int(std::max(1u, std::thread::hardware_concurrency()));
    std::shared_ptr<FavouriteStore> store = OpenFavouriteStore(mOptions.db, error, threads);
    if (!store) return false;

    // The answers need the base address and the address needs the port, so
    // the service is made once the socket is bound.
    // The answers need the base address, which needs the bound port, so the
    // service is made once the socket listens; a request that arrives in
    // between is told to come back.
    auto service = std::make_shared<std::shared_ptr<ContentService>>();
    auto ready = std::make_shared<std::atomic<bool>>(false);
    mHttp = std::make_unique<HttpServer>(
        mOptions.http,
        [service, ready](const HttpQuery& query) {
            if (!ready->load(std::memory_order_acquire)) {
                HttpAnswer answer;
                answer.status = 503;
                answer.contentType = "text/plain; charset=utf-8";
                answer.body = "starting\n";
                return answer;
            }
            return (*service)->Handle(query);
        },
        mLogger);
    if (!mHttp->Start(error)) {
        mHttp.reset();
        return false;
    }
    mBaseUrl = mOptions.baseUrl;
    if (mBaseUrl.empty()) {
        const std::string& host = mOptions.http.host;
        const bool any = host == "0.0.0.0" || host == "::";
        mBaseUrl = "http://" + std::string(any ? "127.0.0.1" : host) + ":" + std::to_string(mHttp->Port());
    }
    ContentServiceOptions serviceOptions;
    serviceOptions.baseUrl = mBaseUrl;
    *service = std::make_shared<ContentService>(catalog, store, serviceOptions);
    ready->store(true, std::memory_order_release);
    return true;
}

uint16_t ContentServer::Port() const { return mHttp ? mHttp->Port() : 0; }

void ContentServer::Stop() {
    if (mHttp) mHttp->Stop();
    mHttp.reset();
}

}  // namespace kubrin::server
