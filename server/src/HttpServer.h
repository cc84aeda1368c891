#pragma once
// The HTTP/1.1 front of the content server: a fixed number of worker
// threads on one event loop, keep-alive, a deadline on reading each whole
// request and on writing each answer (a client that trickles its request
// is cut off), and limits on header and body sizes. One log line per
// request.
#include "HttpTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kubrin::server {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;                                   // 0: any free port
    int threads = 0;                                     // 0: one per core
    std::chrono::milliseconds readTimeout{10000};        // a whole request, from its first byte or the last answer
    std::chrono::milliseconds writeTimeout{10000};
    size_t headerLimit = 16 * 1024;                      // request line and headers
    size_t bodyLimit = 64 * 1024;
    size_t maxConnections = 10000;                       // beyond it new connections are closed at once
};

using HttpHandler = std::function<HttpAnswer(const HttpQuery&)>;
using HttpLogger = std::function<void(const std::string& line)>;

class HttpServer {
public:
    HttpServer(HttpServerOptions options, HttpHandler handler, HttpLogger logger);
    ~HttpServer();   // stops if still running
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts the workers; false with `error` when the address
    // cannot be had.
    bool Start(std::string& error);
    uint16_t Port() const;
    // Stops accepting, lets answers being written finish, closes idle
    // keep-alive connections and joins the workers.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// "a.b.c.d:port \"GET /path\" 200 1234 0.4ms", the target shortened and
// anything unprintable escaped, so a request cannot forge log lines.
std::string FormatRequestLog(const std::string& peer, std::string_view method, std::string_view target, int status,
                             size_t bytes, double milliseconds, std::string_view note);

}  // namespace kubrin::server
