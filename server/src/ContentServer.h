#pragma once
// A whole content server: catalog, favourite store, answers and the HTTP
// front, as `kubrin-server` runs it and as the game embeds it.
#include "HttpServer.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kubrin::server {

struct ContentServerOptions {
    std::filesystem::path contentDir;
    std::filesystem::path releasesFile;   // empty: <contentDir>/releases.json
    std::string db;                       // SQLite file or postgresql:// address
    std::string baseUrl;                  // empty: http://<host>:<port>
    HttpServerOptions http;
};

class ContentServer {
public:
    explicit ContentServer(ContentServerOptions options, HttpLogger logger = {});
    ~ContentServer();

    bool Start(std::string& error);
    uint16_t Port() const;
    const std::string& BaseUrl() const { return mBaseUrl; }
    void Stop();

private:
    ContentServerOptions mOptions;
    HttpLogger mLogger;
    std::string mBaseUrl;
    std::unique_ptr<HttpServer> mHttp;
};

}  // namespace kubrin::server
