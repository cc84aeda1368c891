/*
 * Runs small httplib servers on loopback ports, each with a listener thread of its own, while the
 * test adds routes and asks what arrived. Each LoopbackServer route first records its request
 * through Seen, under the mutex that Hits and Requests also take; a request that matches no route
 * is not recorded. Handlers hold a plain pointer to Impl, which stays valid because the
 * destructors stop the server and join its thread before Impl goes.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace test {

std::string SeenRequest::Header(const std::string& name) const {
    // HTTP header names ignore case, hence strcasecmp. With a repeated header the first match
    // wins, and an empty value looks the same as an absent header.
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards stopping, hits and requests, which worker threads and the test's thread share. It is
    // not recursive, so a handler must not hold it when calling Seen.
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, int> hits;
    std::vector<SeenRequest> requests;

    SeenRequest Seen(const httplib::Request& req) {
        SeenRequest seen;
        seen.method = req.method;
        seen.path = req.path;
        seen.target = req.target;
        for (const auto& [k, v] : req.headers) seen.headers.emplace_back(k, v);
        seen.body = req.body;
        std::lock_guard lock(mutex);
        // The key is the path without its query, so "/ok?x=1" counts as a hit on "/ok".
        ++hits[req.path];
        requests.push_back(seen);
        return seen;
    }
};

LoopbackServer::LoopbackServer(bool keepAlive) : mImpl(std::make_unique<Impl>()) {
    mImpl->server.set_keep_alive_max_count(keepAlive ? 1000 : 1);
    mImpl->server.set_tcp_nodelay(true);   // no 40 ms wait on small answers
    // A request to a Hang route keeps its worker until the server is destroyed, so a small pool
    // could leave no thread for the other routes. httplib takes ownership of the pool.
    mImpl->server.new_task_queue = [] { return new httplib::ThreadPool(24); };
    mImpl->port = mImpl->server.bind_to_any_port("127.0.0.1");
    if (mImpl->port <= 0) throw std::runtime_error("cannot bind a loopback port");
    // The port is already bound here, so listening needs no further choice of address. The loop
    // below holds the constructor back until the listener runs, and a test can connect as soon as
    // it has the object.
    mImpl->thread = std::thread([impl = mImpl.get()] { impl->server.listen_after_bind(); });
    while (!mImpl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        // Setting the flag under the mutex keeps a Hang handler from missing the wake-up between
        // testing the flag and going to sleep.
        std::lock_guard lock(mImpl->mutex);
        mImpl->stopping = true;
    }
    mImpl->stopped.notify_all();
    // Hang handlers must be released before this point: the listener thread ends only after its
    // workers finish, so the join below would otherwise wait for ever.
    mImpl->server.stop();
    if (mImpl->thread.joinable()) mImpl->thread.join();
}

int LoopbackServer::Port() const {
    return mImpl->port;
}

std::string LoopbackServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(mImpl->port);
}

void LoopbackServer::Reply(const std::string& path, int status, std::string body, std::string contentType) {
    // httplib reads the path as a pattern and takes the first route that matches, so registering
    // the same path again does not replace the earlier answer. Only GET is served here.
    mImpl->server.Get(path, [impl = mImpl.get(), status, body = std::move(body), contentType](
                                const httplib::Request& req, httplib::Response& res) {
        impl->Seen(req);
        res.status = status;
        res.set_content(body, contentType.c_str());
    });
}

void LoopbackServer::Dynamic(const std::string& path,
                             std::function<std::pair<int, std::string>(const SeenRequest&)> make) {
    auto handler = [impl = mImpl.get(), make = std::move(make)](const httplib::Request& req, httplib::Response& res) {
        // Seen has released the mutex by the time make runs, so make may itself call Hits or
        // Requests. It runs on worker threads, possibly several at once.
        auto [status, body] = make(impl->Seen(req));
        res.status = status;
        res.set_content(body, "text/plain");
    };
    // Both routes get their own copy of the handler, so state that make holds by value is not
    // shared between GET and POST.
    mImpl->server.Get(path, handler);
    mImpl->server.Post(path, handler);
}

void LoopbackServer::Redirect(const std::string& path, std::string location, int status) {
    mImpl->server.Get(path, [impl = mImpl.get(), location = std::move(location), status](
                                const httplib::Request& req, httplib::Response& res) {
        impl->Seen(req);
        res.status = status;
        res.set_header("Location", location);
    });
}

void LoopbackServer::Hang(const std::string& path) {
    mImpl->server.Get(path, [impl = mImpl.get()](const httplib::Request& req, httplib::Response& res) {
        impl->Seen(req);
        std::unique_lock lock(impl->mutex);
        // Waiting gives up the mutex, so other routes can still record requests while this one
        // hangs.
        impl->stopped.wait(lock, [impl] { return impl->stopping; });
        res.status = 200;
    });
}

void LoopbackServer::Cut(const std::string& path, std::size_t announced, std::size_t sent) {
    mImpl->server.Get(path, [impl = mImpl.get(), announced, sent](const httplib::Request& req, httplib::Response& res) {
        impl->Seen(req);
        res.status = 200;
        // For Cut(path, 1000, 400) the header promises 1000 bytes, the first call writes 400 and
        // the second, at offset 400, returns false. The sent count must be below the announced
        // one, or the answer simply completes.
        res.set_content_provider(announced, "application/octet-stream",
                                 [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset >= sent) return false;   // drops the connection
                                     const std::string part(sent - offset, 'x');
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
}

void LoopbackServer::Chunked(const std::string& path, std::size_t bytes) {
    mImpl->server.Get(path, [impl = mImpl.get(), bytes](const httplib::Request& req, httplib::Response& res) {
        impl->Seen(req);
        res.status = 200;
        res.set_chunked_content_provider("application/octet-stream",
                                         [bytes, done = std::size_t(0)](std::size_t, httplib::DataSink& sink) mutable {
                                             if (done >= bytes) {
                                                 sink.done();
                                                 return true;
                                             }
                                             const std::size_t n = std::min<std::size_t>(1024, bytes - done);
                                             const std::string part(n, 'y');
                                             sink.write(part.data(), part.size());
                                             done += n;
                                             return true;
                                         });
    });
}

int LoopbackServer::Hits(const std::string& path) const {
    std::lock_guard lock(mImpl->mutex);
    auto it = mImpl->hits.find(path);
    // The hit is counted before the answer is sent, so a client that has its answer will find it
    // here.
    return it == mImpl->hits.end() ? 0 : it->second;
}

std::vector<SeenRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mImpl->mutex);
    return mImpl->requests;
}

std::string LoopbackServer::RefusedUrl(const std::string& path) {
    // A port the kernel just handed out and that nothing listens on now.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then writes the chosen number back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// [SECTION] SelfSignedTlsServer

namespace {

// Writes a P-256 key and a one-hour self-signed certificate for 127.0.0.1.
void MakeSelfSigned(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Version numbers start from zero in the encoding, so 2 means X.509 v3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Using the subject as issuer makes the certificate self-signed. Signing comes last because
    // the signature covers the fields set above.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    if (FILE* f = std::fopen(certPath.c_str(), "w")) {
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    if (FILE* f = std::fopen(keyPath.c_str(), "w")) {
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
}

}  // namespace

struct SelfSignedTlsServer::Impl {
    std::filesystem::path dir;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    // Atomic because workers raise it while the test reads it. It counts requests that came
    // through the TLS handshake, so a client that rejects the certificate leaves it at zero.
    std::atomic<int> hits{0};
};

SelfSignedTlsServer::SelfSignedTlsServer() : mImpl(std::make_unique<Impl>()) {
    mImpl->dir = std::filesystem::temp_directory_path() / ("kubrin-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(mImpl->dir);
    const std::string cert = (mImpl->dir / "cert.pem").string(), key = (mImpl->dir / "key.pem").string();
    MakeSelfSigned(cert, key);
    // The constructor loads both files, so they must have been written by now.
    mImpl->server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    mImpl->server->set_keep_alive_max_count(1);
    mImpl->server->Get("/.*", [impl = mImpl.get()](const httplib::Request&, httplib::Response& res) {
        ++impl->hits;
        res.set_content("secret", "text/plain");
    });
    mImpl->port = mImpl->server->bind_to_any_port("127.0.0.1");
    if (mImpl->port <= 0) throw std::runtime_error("cannot bind a loopback port for TLS");
    mImpl->thread = std::thread([impl = mImpl.get()] { impl->server->listen_after_bind(); });
    while (!mImpl->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
    mImpl->server->stop();
    if (mImpl->thread.joinable()) mImpl->thread.join();
    std::filesystem::remove_all(mImpl->dir);
}

std::string SelfSignedTlsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(mImpl->port) + path;
}

int SelfSignedTlsServer::Hits() const {
    return mImpl->hits.load();
}

}  // namespace test
