/*
 * Accepts connections, reads requests, hands them to one handler and writes its answers. Each
 * worker thread runs an event loop of its own, and accepted sockets are dealt out to the loops in
 * turn. A session stays on its loop and cycles through Read, OnRead, Answer and Write until one
 * side ends it, so its state needs no lock. The handler runs on these threads: it can be called
 * from several at once, and while it runs, the other connections on that loop wait. An object is
 * good for one successful Start and one Stop.
 */
#include "HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace kubrin::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The view points into the request, so it is valid only while that lives. A missing header and an
// empty one look the same to the caller.
std::string_view Header(const http::request<http::string_body>& request, http::field field) {
    const auto it = request.find(field);
    return it == request.end() ? std::string_view{} : std::string_view(it->value().data(), it->value().size());
}

std::string_view Header(const http::request<http::string_body>& request, std::string_view name) {
    const auto it = request.find(beast::string_view(name.data(), name.size()));
    return it == request.end() ? std::string_view{} : std::string_view(it->value().data(), it->value().size());
}

}  // namespace

std::string FormatRequestLog(const std::string& peer, std::string_view method, std::string_view target, int status,
                             size_t bytes, double milliseconds, std::string_view note) {
    // Keeps a request to one readable log line whatever bytes it holds: a newline becomes \x0a and
    // a quote \x22, so neither can end the line or the quoted part early.
    auto clean = [](std::string_view text, size_t limit) {
        std::string out;
        for (size_t i = 0; i < text.size() && i < limit; ++i) {
            // As a signed char, a byte above 127 would be negative, and the format would print it
            // with leading ffffff.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 32 || c >= 127 || c == '"' || c == '\\') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += char(c);
            }
        }
        // The limit counts input bytes, so a target of 250 bytes is cut at 200 and followed by
        // "...(250 bytes)". Escapes can make the printed part up to four times as long.
        if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " bytes)";
        return out;
    };
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.2fms", milliseconds);
    std::string line = peer + " \"" + clean(method, 16) + " " + clean(target, 200) + "\" " + std::to_string(status) +
                       " " + std::to_string(bytes) + " " + timing;
    if (!note.empty()) line += " - " + clean(note, 200);
    return line;
}

struct HttpServer::Impl {
    class Session;

    HttpServerOptions options;
    HttpHandler handler;
    HttpLogger logger;
    // One event loop per worker, each connection on one of them: a single
    // loop shared by all workers spends its time on its own lock.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    // Keeps run() from returning while a loop has no connection. Stop drops the guards so that the
    // threads can end.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // Touched only in Accept, which runs on the acceptor's strand, so it needs no atomic.
    size_t nextLoop = 0;
    // On a strand of its own: accepting and closing never run at once.
    std::unique_ptr<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;
    // Raised on the acceptor's strand and lowered by whichever thread destroys a session.
    std::atomic<size_t> connections{0};
    std::atomic<bool> stopping{false};
    std::mutex sessionsMutex;
    // Weak, so the set never keeps a finished session alive. owner_less compares by control block,
    // which keeps the order stable after an entry has expired.
    std::set<std::weak_ptr<Session>, std::owner_less<std::weak_ptr<Session>>> sessions;
    uint16_t port = 0;
    bool running = false;

    Impl(HttpServerOptions o, HttpHandler h, HttpLogger l)
        : options(std::move(o)), handler(std::move(h)), logger(std::move(l)) {
        // hardware_concurrency may return 0, hence the max: there must be at least one loop, as
        // the acceptor is built on the first.
        const int count = options.threads > 0 ? options.threads : int(std::max(1u, std::thread::hardware_concurrency()));
        for (int i = 0; i < count; ++i) loops.push_back(std::make_unique<asio::io_context>(1));
        acceptor = std::make_unique<tcp::acceptor>(asio::make_strand(*loops[0]));
    }

    void Accept();
    void Log(const std::string& line) {
        if (logger) logger(line);
    }
};

// One connection. Its pending operations hold shared pointers to it, so it lives as long as
// something is outstanding and is destroyed when the last handler lets go.
class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& server, tcp::socket socket)
        : mServer(server), mStream(std::move(socket)), mReadTimer(mStream.get_executor()) {
        beast::error_code ec;
        const auto endpoint = mStream.socket().remote_endpoint(ec);
        // The peer may already be gone, in which case its address cannot be read and the log shows
        // "?".
        mPeer = ec ? "?" : endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
    }
    // The counterpart of the ++connections in Accept; this is what frees a place under
    // maxConnections.
    ~Session() { --mServer.connections; }

    // Separate from the constructor because shared_from_this works only once a shared pointer owns
    // the session. The dispatch moves the work from the accepting thread to the session's own
    // loop.
    void Start() {
        asio::dispatch(mStream.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

    // On the session's loop: an idle connection is closed now, one being
    // answered after its answer.
    void Shutdown() {
        asio::dispatch(mStream.get_executor(), [self = shared_from_this()] {
            // Looked at twice: Answer uses it to announce the close, and the write handler to
            // close in case the flag came after the headers were made.
            self->mCloseAfterWrite = true;
            if (self->mReading) {
                self->mReadTimer.cancel();
                beast::error_code ec;
                self->mStream.socket().shutdown(tcp::socket::shutdown_both, ec);
                self->mStream.socket().close(ec);
            }
        });
    }

private:
    void Read() {
        // A parser handles a single message, so each request gets a fresh one. mBuffer is kept,
        // because it may already hold the start of the next request.
        mParser.emplace();
        mParser->header_limit(std::uint32_t(mServer.options.headerLimit));
        mParser->body_limit(mServer.options.bodyLimit);
        mReading = true;
        // A timer of our own rather than the stream's: the stream closes the
        // socket when its time runs out, and a late request should still hear
        // why it was dropped.
        mTimedOut = false;
        mStream.expires_never();
        mReadTimer.expires_after(mServer.options.readTimeout);
        mReadTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
            // An error means the timer was cancelled. It may also have run out just as the read
            // finished, and then mReading is false and there is nothing to cancel.
            if (ec || !self->mReading) return;
            self->mTimedOut = true;
            beast::error_code ignored;
            // Ends the read with operation_aborted but leaves the socket open, so a 408 can still
            // be sent; mTimedOut tells OnRead what the abort meant.
            self->mStream.socket().cancel(ignored);
        });
        http::async_read(mStream, mBuffer, *mParser,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        mReading = false;
        mReadTimer.cancel();
        // Has to come before the next test, which would take the aborted read for a shutdown and
        // close without an answer.
        if (ec && mTimedOut) ec = beast::error::timeout;
        if (ec == http::error::end_of_stream || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset || ec == asio::error::eof || ec == asio::error::bad_descriptor)
            return Close();
        if (ec == beast::error::timeout) {
            // Only a request under way gets an answer; an idle keep-alive
            // connection just ends.
            if (mBuffer.size() > 0 || (mParser && mParser->got_some())) {
                mServer.Log(FormatRequestLog(mPeer, "-", "-", 408, 0, 0, "request not complete in time"));
                return Refuse(http::status::request_timeout, "request not complete in time\n");
            }
            return Close();
        }
        // This and the next two cases arise before a whole request exists, so they bypass the
        // handler and log "-" for method and target.
        if (ec == http::error::header_limit) {
            mServer.Log(FormatRequestLog(mPeer, "-", "-", 431, 0, 0, "request line and headers over the limit"));
            return Refuse(http::status::request_header_fields_too_large, "request header over the limit\n");
        }
        if (ec == http::error::body_limit) {
            mServer.Log(FormatRequestLog(mPeer, "-", "-", 413, 0, 0, "body over the limit"));
            return Refuse(http::status::payload_too_large, "request body over the limit\n");
        }
        if (ec) {
            mServer.Log(FormatRequestLog(mPeer, "-", "-", 400, 0, 0, "malformed request: " + ec.message()));
            return Refuse(http::status::bad_request, "malformed request\n");
        }
        Answer(mParser->release());
    }

    // Owns the request for the whole call: method and target are views into it, and the log line
    // near the end still reads them.
    void Answer(http::request<http::string_body> request) {
        const auto started = Clock::now();
        const std::string_view method(request.method_string().data(), request.method_string().size());
        const std::string_view target(request.target().data(), request.target().size());
        HttpQuery query{method,
                        target,
                        Header(request, "X-Signature"),
                        Header(request, http::field::if_none_match),
                        Header(request, http::field::range),
                        request.body()};
        HttpAnswer answer;
        // An exception leaving here would pass through run() and end the process. The client gets
        // a fixed text; the exception's own message goes to the log.
        try {
            answer = mServer.handler(query);
        } catch (const std::exception& e) {
            answer.status = 500;
            answer.contentType = "text/plain; charset=utf-8";
            answer.body = "internal error\n";
            answer.note = e.what();
        }
        auto response = std::make_shared<http::response<http::string_body>>(http::status(answer.status),
                                                                             request.version());
        response->set(http::field::server, "kubrin-server");
        if (!answer.contentType.empty()) response->set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers) response->set(name, value);
        // Kept alive only if the client wants it and no stop is under way. The header and the
        // close after the write both follow this one value.
        const bool keepAlive = request.keep_alive() && !mCloseAfterWrite && !mServer.stopping;
        response->keep_alive(keepAlive);
        // Taken before the body is moved away in the next step. For HEAD it is the length a GET
        // would have, which is both announced and logged.
        const size_t bytes = answer.headOnly ? answer.contentLength : answer.body.size();
        response->body() = std::move(answer.body);
        if (answer.headOnly) response->content_length(bytes);
        else if (answer.status != 304) response->prepare_payload();
        // Covers the handler and building the response, not the time to send it.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        mServer.Log(FormatRequestLog(mPeer, method, target, answer.status, bytes, ms, answer.note));
        Write(std::move(response), !keepAlive);
    }

    void Refuse(http::status status, const char* text) {
        // The version 11 stands for HTTP/1.1; it is fixed because the request's own version may
        // not have been read.
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::server, "kubrin-server");
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        response->body() = text;
        response->keep_alive(false);
        response->prepare_payload();
        Write(std::move(response), true, true);
    }

    void Write(std::shared_ptr<http::response<http::string_body>> response, bool close, bool linger = false) {
        // Here the stream's own timer is right: when a client stops reading, the write fails and
        // the session closes. Read turns this timer off again.
        mStream.expires_after(mServer.options.writeTimeout);
        auto& message = *response;
        // async_write keeps only a reference to the message, so the handler captures the shared
        // pointer to hold it until the write is done.
        http::async_write(mStream, message,
                          [self = shared_from_this(), response, close, linger](beast::error_code ec, size_t) {
                              // Tested first because a refusal asks for both, and a plain close
                              // would skip the draining.
                              if (!ec && linger) return self->Linger();
                              if (ec || close || self->mCloseAfterWrite) return self->Close();
                              self->Read();
                          });
    }

    // After refusing a request that was still being sent (an oversized
    // header or body), read and drop the rest for a moment before closing:
    // closing on unread data resets the connection, and the client would
    // lose the answer that says why.
    void Linger() {
        beast::error_code ec;
        // Ends only the sending side, so the client sees the answer is complete while its
        // remaining bytes can still be read.
        mStream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // One deadline for all of the draining, not per read, so a slow trickle cannot stretch it.
        mStream.expires_after(std::chrono::seconds(2));
        Drain(0);
    }
    void Drain(size_t dropped) {
        mStream.async_read_some(asio::buffer(mScratch),
                                [self = shared_from_this(), dropped](beast::error_code ec, size_t n) {
                                    // Gives up after 8 << 20, or 8388608 bytes, which is 512 full
                                    // reads of mScratch. The client closing its side or the
                                    // deadline also ends it.
                                    if (ec || dropped + n > (size_t(8) << 20)) return self->mStream.close();
                                    self->Drain(dropped + n);
                                });
    }

    void Close() {
        beast::error_code ec;
        mStream.socket().shutdown(tcp::socket::shutdown_send, ec);
        mStream.close();
    }

    Impl& mServer;
    beast::tcp_stream mStream;
    beast::flat_buffer mBuffer;
    std::optional<http::request_parser<http::string_body>> mParser;
    asio::steady_timer mReadTimer;
    std::string mPeer;
    // True from Read until OnRead, which is how Shutdown tells a waiting connection from one being
    // answered.
    bool mReading = false;
    bool mTimedOut = false;
    bool mCloseAfterWrite = false;
    std::array<char, 16384> mScratch;
};

// One accept is outstanding at a time, and its handler starts the next. With four loops,
// connections go to 0, 1, 2, 3 and then 0 again.
void HttpServer::Impl::Accept() {
    asio::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
        // Returning without a new Accept ends the chain, which lets the first loop run out of work
        // during Stop.
        if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
        if (!ec) {
            // Over the limit the socket is closed without an HTTP answer. Checking and counting
            // both happen on the strand, so two accepts cannot take the same last place.
            if (stopping || connections.load() >= options.maxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                ++connections;
                auto session = std::make_shared<Session>(*this, std::move(socket));
                bool late;
                {
                    // The sweep walks the whole set, so it waits until dead entries outweigh live
                    // ones: with 10 connections it starts above 2 * 10 + 64 = 84 entries.
                    std::lock_guard lock(sessionsMutex);
                    // Forget sessions that ended, now and then, so the set stays small.
                    if (sessions.size() > 2 * connections.load() + 64)
                        for (auto it = sessions.begin(); it != sessions.end();)
                            it = it->expired() ? sessions.erase(it) : std::next(it);
                    sessions.insert(session);
                    // Stop raises the flag before it walks the set: a session
                    // it did not see sees the flag here.
                    late = stopping;
                }
                session->Start();
                // Comes after Start, and both are dispatched to the same loop in this order, so
                // the read is already pending when Shutdown closes the socket.
                if (late) session->Shutdown();
            }
        } else if (ec == asio::error::no_descriptors) {
            // Out of file descriptors: back off briefly instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Also reached after an error or a turned-away connection, as otherwise the server would
        // stop accepting.
        Accept();
    });
}

HttpServer::HttpServer(HttpServerOptions options, HttpHandler handler, HttpLogger logger)
    : mImpl(std::make_unique<Impl>(std::move(options), std::move(handler), std::move(logger))) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::string& error) {
    Impl& s = *mImpl;
    beast::error_code ec;
    // Takes a numeric address only; a host name such as "localhost" is an error, as nothing is
    // resolved here.
    const auto address = asio::ip::make_address(s.options.host, ec);
    if (ec) {
        error = "bad address " + s.options.host + ": " + ec.message();
        return false;
    }
    const tcp::endpoint endpoint(address, s.options.port);
    s.acceptor->open(endpoint.protocol(), ec);
    // Each step runs only if the ones before it worked, so `ec` holds the first failure. The
    // acceptor is closed on failure, so Start can be tried again.
    if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = s.options.host + ":" + std::to_string(s.options.port) + ": " + ec.message();
        beast::error_code ignored;
        s.acceptor->close(ignored);
        return false;
    }
    // Read back from the socket because a configured port of 0 lets the system choose one.
    s.port = s.acceptor->local_endpoint().port();
    // The guards must exist before the threads start, or run() would return at once on a loop that
    // has nothing to do yet.
    for (auto& loop : s.loops) s.work.push_back(asio::make_work_guard(*loop));
    asio::post(s.acceptor->get_executor(), [&s] { s.Accept(); });
    for (auto& loop : s.loops) s.threads.emplace_back([&loop] { loop->run(); });
    s.running = true;
    return true;
}

uint16_t HttpServer::Port() const { return mImpl->port; }

// Must not be called from the handler, since it joins the threads the handler runs on. A second
// call, such as the destructor's, does nothing.
void HttpServer::Stop() {
    Impl& s = *mImpl;
    if (!s.running) return;
    s.running = false;
    s.stopping = true;
    // Posted to the strand because the acceptor may be in use there, and it must not be touched
    // from two threads at once.
    asio::post(s.acceptor->get_executor(), [&s] {
        beast::error_code ec;
        s.acceptor->close(ec);
    });
    {
        std::lock_guard lock(s.sessionsMutex);
        // Shutdown only queues work on the session's loop, so holding the lock here does not wait
        // for any answer to finish.
        for (const auto& weak : s.sessions)
            if (auto session = weak.lock()) session->Shutdown();
        s.sessions.clear();
    }
    // With the guards gone, run() returns once the last session on its loop has ended. The joins
    // therefore wait for answers still being made or written.
    s.work.clear();
    for (auto& thread : s.threads) thread.join();
    s.threads.clear();
}

}  // namespace kubrin::server
