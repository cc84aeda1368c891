#pragma once
// The checks every resource-server request passes before it is answered:
// its query as sent, the "X-Signature" over it, and the common header
// "phead" with the player's install id.
//
// The signature is an integrity check (a proxy or a bug that rewrote the
// request shows as a mismatch), not authentication: anyone with the client
// can compute it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kubrin::server {

struct QueryArg {
    std::string key;
    std::string value;
};

// Splits a query on "&" and each pair at its first "=", without any
// decoding: the client places keys and values as they are, and standard
// Base64 in "phead" holds "+" and "/" that form decoding would spoil.
// Pairs with an empty key are dropped.
std::vector<QueryArg> ParseQuery(std::string_view query);

// MD5 (lower-case hex) of method, path, query and payload joined by line
// feeds, lower-cased first.
std::string RequestSignature(std::string_view method, std::string_view path, std::string_view query,
                             std::string_view payload);

struct RequestLimits {
    size_t maxPheadChars = 4096;   // the Base64 text as sent
    size_t maxPlayerChars = 128;
};

struct Refusal {
    int status = 400;
    std::string errorCode = "INVALID_PARAM";
    std::string message;
};

struct CheckedRequest {
    std::string path;
    std::string query;                // everything after the first "?"
    std::vector<QueryArg> args;       // in order, "phead" included
    std::string player;               // the install id from "phead"
    // The phead's "lang" and "country" as sent ("" when absent or not
    // text); they only choose the answer's language, so nothing refuses them.
    std::string language;
    std::string country;
    const std::string* Arg(std::string_view key) const;
};

struct CheckResult {
    std::optional<CheckedRequest> request;
    Refusal refusal;                  // when there is no request
};

CheckResult CheckResourceRequest(std::string_view method, std::string_view target, std::string_view signature,
                                 std::string_view payload, const RequestLimits& limits = {});

}  // namespace kubrin::server
