#pragma once
// ResAnswer: whether a resource-server answer is accepted, and its payload.
//
// Accepted when the HTTP result is 200 and the JSON answer either has an
// "errorResult" object whose "errorCode" is "SUCCESS", or has none and its
// top-level "errorCode" is absent, null or 0. The payload is the JSON text
// under "data" ("" when absent). The error message (for the log only) is
// "errorMsg", else "errorMsg" inside "errorResult".
#include <string>

#include "net/RequestResult.h"

namespace kubrin {

struct ResConstants {
    static constexpr const char* SUCCESS = "SUCCESS";
    static constexpr const char* FAIL = "FAIL";
    static constexpr const char* INVALID_PARAM = "INVALID_PARAM";
};

struct ResAnswer {
    bool accepted = false;
    std::string data;       // JSON text
    std::string errorMsg;

    // Logs "request failure : ..." for what it does not accept.
    static ResAnswer Judge(const RequestResult& result);
};

}  // namespace kubrin
