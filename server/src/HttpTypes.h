#pragma once
// One request and its answer as the content service sees them, free of any
// HTTP library, so the answers can be tested and replayed without sockets.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kubrin::server {

struct HttpQuery {
    std::string_view method;
    std::string_view target;        // the request target exactly as sent
    std::string_view signature;     // "X-Signature"
    std::string_view ifNoneMatch;   // "If-None-Match"
    std::string_view range;         // "Range"
    std::string_view body;
};

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool headOnly = false;          // a HEAD request: headers as for GET, no body
    size_t contentLength = 0;       // for headOnly answers
    std::string note;               // why a request was refused, for the log line
};

}  // namespace kubrin::server
