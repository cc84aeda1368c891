#pragma once
// Shared pieces of the content server's tests: the fixture catalog, signed
// request targets as the game builds them, a raw socket client (so requests
// go out byte for byte as written), and a throwaway PostgreSQL cluster.
#include "engine/io/Base64.h"
#include "RequestCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kubrin::server::test {

inline std::filesystem::path FixtureContent() { return KUBRIN_SERVER_FIXTURES "/served"; }
inline std::filesystem::path GoldenDir() { return KUBRIN_SERVER_GOLDEN; }

inline std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("kubrin-server-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string Phead(const std::string& player, const std::string& time = "2027-01-04 12:00:00") {
    return "{\"deviceid\":\"" + player + "\",\"lang\":\"en\",\"requesttime\":\"" + time + "\"}";
}

// A common header whose "lang" and "country" members are given as JSON
// text (so a test can send a number or leave one out: "" omits it).
inline std::string PheadIn(const std::string& player, const std::string& langJson, const std::string& countryJson = "") {
    std::string text = "{\"deviceid\":\"" + player + "\"";
    if (!langJson.empty()) text += ",\"lang\":" + langJson;
    if (!countryJson.empty()) text += ",\"country\":" + countryJson;
    return text + ",\"requesttime\":\"2027-01-04 12:00:00\"}";
}

struct SignedRequest {
    std::string target;
    std::string signature;
};

// As the game sends a resource-server call: own arguments, then "phead" in
// Base64, nothing percent-encoded, signed over the raw query.
inline SignedRequest Signed(const std::string& path, const std::vector<std::pair<std::string, std::string>>& args,
                            const std::string& pheadJson) {
    std::string query;
    for (const auto& [k, v] : args) query += k + "=" + v + "&";
    query += "phead=" + Base64::Encode(pheadJson);
    return {path + "?" + query, RequestSignature("GET", path, query, "")};
}

struct Response {
    int status = 0;
    std::map<std::string, std::string> headers;   // names in lower case
    std::string body;
    bool closed = false;                          // the server closed after it
};

// A blocking client over one TCP connection to 127.0.0.1.
class RawClient {
public:
    explicit RawClient(uint16_t port) {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(mFd);
            mFd = -1;
        }
        int one = 1;
        if (mFd >= 0) ::setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawClient() {
        if (mFd >= 0) ::close(mFd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool Connected() const { return mFd >= 0; }

    bool Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(mFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    // Reads one answer (Content-Length framed); none on time-out or when the
    // connection ends first.
    std::optional<Response> Read(int timeoutMs = 10000, bool head = false) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        Response r;
        size_t headerEnd;
        while ((headerEnd = mBuffer.find("\r\n\r\n")) == std::string::npos)
            if (!Fill(deadline)) return std::nullopt;
        const std::string head_ = mBuffer.substr(0, headerEnd);
        mBuffer.erase(0, headerEnd + 4);
        if (std::sscanf(head_.c_str(), "HTTP/1.%*d %d", &r.status) != 1) return std::nullopt;
        size_t pos = head_.find("\r\n");
        while (pos != std::string::npos) {
            const size_t next = head_.find("\r\n", pos + 2);
            const std::string line = head_.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                r.headers[name] = value;
            }
            pos = next;
        }
        size_t length = 0;
        if (!head && r.headers.count("content-length")) length = std::stoul(r.headers["content-length"]);
        while (mBuffer.size() < length)
            if (!Fill(deadline)) return std::nullopt;
        r.body = mBuffer.substr(0, length);
        mBuffer.erase(0, length);
        r.closed = r.headers["connection"] == "close";
        return r;
    }

    std::optional<Response> Get(const std::string& target, const std::vector<std::string>& headers = {},
                                const std::string& method = "GET") {
        std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& h : headers) request += h + "\r\n";
        request += "\r\n";
        if (!Send(request)) return std::nullopt;
        return Read(10000, method == "HEAD");
    }

    std::optional<Response> GetSigned(const SignedRequest& s) { return Get(s.target, {"X-Signature: " + s.signature}); }

    // True when the server closes the connection within the time.
    bool WaitClosed(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Fill(deadline)) {
        }
        return mEof;
    }

private:
    bool Fill(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{mFd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::recv(mFd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            mEof = true;
            return false;
        }
        mBuffer.append(chunk, size_t(n));
        return true;
    }

    int mFd = -1;
    std::string mBuffer;
    bool mEof = false;
};

// A PostgreSQL cluster of its own for one test (tools/server/pg-throwaway);
// Address() is empty, with the reason in SkipReason(), when none can run.
class PgCluster {
public:
    PgCluster() {
        mDir = std::filesystem::temp_directory_path() / ("kubrin-pg-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(sCount++));
        const std::string command = std::string(KUBRIN_PG_THROWAWAY) + " start " + mDir.string() + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char line[4096];
        while (pipe && std::fgets(line, sizeof line, pipe)) out += line;
        const int status = pipe ? ::pclose(pipe) : -1;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        if (status == 0 && out.rfind("postgresql://", 0) == 0) mAddress = out;
        else mSkip = "no throwaway PostgreSQL cluster: " + out;
    }
    ~PgCluster() {
        const std::string command = std::string(KUBRIN_PG_THROWAWAY) + " stop " + mDir.string();
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "pg-throwaway stop failed\n");
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;
    const std::string& Address() const { return mAddress; }
    const std::string& SkipReason() const { return mSkip; }

private:
    static inline int sCount = 0;
    std::filesystem::path mDir;
    std::string mAddress;
    std::string mSkip;
};

// The favourite store a parameterised test runs on: "sqlite" (a file in
// `dir`) or "postgresql" (a throwaway cluster). Empty spec, with the
// reason in `skip`, when it cannot run here.
struct StoreUnderTest {
    StoreUnderTest(const std::string& kind, const std::filesystem::path& dir) {
        if (kind == "postgresql") {
            cluster = std::make_unique<PgCluster>();
            spec = cluster->Address();
            skip = cluster->SkipReason();
        } else {
            spec = (dir / "favourites.db").string();
        }
    }
    std::unique_ptr<PgCluster> cluster;
    std::string spec;
    std::string skip;
};

}  // namespace kubrin::server::test
