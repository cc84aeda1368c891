#pragma once
// LoopbackServer: a small HTTP server on 127.0.0.1 (a free port) for the
// network tests, with the misbehaviours a client must survive.
//
//   LoopbackServer server;
//   server.Reply("/ok", 200, "hello");
//   server.Reply("/missing", 404, "no such thing");
//   server.Hang("/slow");                       // never answers (until the server stops)
//   server.Cut("/cut", 1000, 400);              // announces 1000 bytes, drops after 400
//   server.Chunked("/stream", 5000);            // 5000 bytes with no length announced
//   server.Redirect("/to-http", "http://example.invalid/");
//   client.Get(server.Url("/ok"));  server.Hits("/ok");  server.Requests();
//   LoopbackServer::RefusedUrl("/x");           // a loopback port nothing listens on
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct SeenRequest {
    std::string method;
    std::string path;
    std::string target;      // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string Header(const std::string& name) const;   // "" when absent
};

class LoopbackServer {
public:
    // Without keep-alive every answer closes its connection, so the server
    // stops at once; a benchmark keeps connections open.
    explicit LoopbackServer(bool keepAlive = false);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const;
    std::string Base() const;                           // "http://127.0.0.1:PORT"
    std::string Url(const std::string& path) const { return Base() + path; }

    void Reply(const std::string& path, int status, std::string body, std::string contentType = "text/plain");
    // Answers with whatever `make` gives for each request (status, body).
    void Dynamic(const std::string& path, std::function<std::pair<int, std::string>(const SeenRequest&)> make);
    void Redirect(const std::string& path, std::string location, int status = 302);
    void Hang(const std::string& path);
    void Cut(const std::string& path, std::size_t announced, std::size_t sent);
    void Chunked(const std::string& path, std::size_t bytes);

    int Hits(const std::string& path) const;
    std::vector<SeenRequest> Requests() const;

    static std::string RefusedUrl(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// An https server on 127.0.0.1 with a freshly made self-signed certificate,
// which no client that checks certificates may accept.
class SelfSignedTlsServer {
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;
    std::string Url(const std::string& path) const;
    int Hits() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace test
