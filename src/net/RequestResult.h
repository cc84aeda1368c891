#pragma once
// RequestResult: how one HTTP request ended, as its callbacks see it.
//   statusCode 200   any successful (2xx) answer; `data` is its body
//   statusCode N     an error answer with a response (404, 500, ...); `data` is its body
//   statusCode -1    no answer: time-out, abort, name or connection failure; `data` empty
#include <cstdint>
#include <functional>
#include <string>

namespace kubrin {

struct RequestResult {
    static constexpr int32_t STATUS_SUCCESS = 200;
    int32_t statusCode = -1;
    std::string data;
    bool IsSuccess() const { return statusCode == STATUS_SUCCESS; }
};

using OnRequestCallBack = std::function<void(const RequestResult& result)>;

}  // namespace kubrin
